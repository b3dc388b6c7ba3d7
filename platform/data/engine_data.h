#pragma once
// EngineData: the data layer's part of an engine — the player's store, the resource files and the
// settings. The program, and every test fixture that loads data, adds it to its engine before
// anything else:
//   engine.AddSystem<EngineData>(engine);
// It flushes the store's batch after each frame when one is due, saves the store when the app
// pauses or quits, and saves what is pending when the engine goes (it goes last, being first).
// Components reach it through PrefsOf, ResourcesOf and SettingsOf.

#include <memory>

#include "platform/core/engine.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/data/settings.h"

namespace ink {

class EngineData final : public EngineSystem {
 public:
  // An in-memory store, no resource root and empty settings.
  explicit EngineData(const Engine& engine);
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

  void EndFrame() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  const Engine& engine_;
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

}  // namespace ink
