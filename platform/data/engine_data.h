#pragma once
// EngineData: the data layer's part of an engine — the player's store, the resource files and the
// settings. The program, and every test fixture that loads data, adds it to its engine before
// anything else:
//   engine.AddSystem<EngineData>(engine);
// It flushes the store's batch after each frame when one is due, saves the store when the app
// pauses or quits, and saves what is pending when the engine goes (it goes last, being first).
// Components reach it through PrefsOf, ResourcesOf and SettingsOf.
//
// The game's save points (a level won, coins added or spent, a setting switched, a lock item
// unlocked or a video counted toward it) go through SavePoint: the store is saved and synced to
// the disk at once, and the trace tells what was saved:
//   {"frame":310,"kind":"saved","what":"coins","ok":true,"key":"QW_Currency","value":150}

#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/data/settings.h"

namespace ink {

class EngineData final : public EngineSystem {
 public:
  // An in-memory store, no resource root and empty settings.
  explicit EngineData(Engine& engine);
  ~EngineData() override;
  EngineData(const EngineData&) = delete;
  EngineData& operator=(const EngineData&) = delete;

  // The engine's data; null when it has none.
  static EngineData* Find(const Engine& engine) { return engine.GetSystem<EngineData>(); }
  // The engine's data. An engine without it is a fault of the program that built the engine: it
  // is reported naming the fix, and the program stops.
  static EngineData& Of(const Engine& engine);

  PrefsStore& prefs() { return *prefs_; }
  // Another store in place of this one (saved as it goes); null keeps the current one.
  void SetPrefs(std::unique_ptr<PrefsStore> prefs);
  Resources& resources() { return *resources_; }
  // Other resources in place of these; null keeps the current ones.
  void SetResources(std::unique_ptr<Resources> resources);
  Settings& settings() { return settings_; }

  // Saves the store now, synced to the disk (PrefsStore::Save), and traces one "saved" record for
  // each of `keys` (int keys: the record carries the value saved), or one without a key. True
  // when the store is on the disk.
  bool SavePoint(std::string_view what, std::initializer_list<std::string_view> keys = {});

  void EndFrame() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  Engine& engine_;
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<Resources> resources_;
  Settings settings_;
};

inline PrefsStore& PrefsOf(const Engine& engine) {
  return EngineData::Of(engine).prefs();
}
inline Resources& ResourcesOf(const Engine& engine) {
  return EngineData::Of(engine).resources();
}
inline Settings& SettingsOf(const Engine& engine) {
  return EngineData::Of(engine).settings();
}
inline bool SavePoint(const Engine& engine, std::string_view what,
                      std::initializer_list<std::string_view> keys = {}) {
  return EngineData::Of(engine).SavePoint(what, keys);
}

}  // namespace ink
