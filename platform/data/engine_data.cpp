/*
 * Owns an engine's preferences store and resources, and ties saving to the engine's callbacks. The
 * end of a frame only lets the store write a batch that is due, while save points, pause and quit
 * save at once. The accessors dereference the owned pointers unchecked, so neither may become
 * null.
 */
#include "platform/data/engine_data.h"

#include <cstdio>
#include <cstdlib>

namespace ink {

EngineData::EngineData(Engine& engine)
    : engine_(engine),
      prefs_(std::make_unique<PrefsStore>()),
      resources_(std::make_unique<Resources>()) {}

EngineData::~EngineData() = default;  // the store saves what is pending as it goes

EngineData& EngineData::Of(const Engine& engine) {
  if (EngineData* data = Find(engine)) return *data;
  std::fputs(
      "inkpaw: the engine has no EngineData (add it first: "
      "engine.AddSystem<ink::EngineData>(engine))\n",
      stderr);
  std::abort();
}

void EngineData::SetPrefs(std::unique_ptr<PrefsStore> prefs) {
  // The old store is destroyed here, which closes it and writes its pending changes; references
  // taken earlier through prefs() end with it.
  if (prefs) prefs_ = std::move(prefs);
}

void EngineData::SetResources(std::unique_ptr<Resources> resources) {
  if (resources) resources_ = std::move(resources);
}

bool EngineData::SavePoint(std::string_view what, std::initializer_list<std::string_view> keys) {
  const bool ok = prefs_->Save();
  Trace& trace = engine_.trace();
  // Checked after the save, so saving never depends on tracing.
  if (!trace.enabled()) return ok;
  if (keys.size() == 0) trace.Write("saved", {{"what", std::string(what)}, {"ok", ok}});
  for (std::string_view key : keys) {
    // The value is read from memory, so a record with ok false shows what was meant to be saved.
    trace.Write("saved", {{"what", std::string(what)},
                          {"ok", ok},
                          {"key", std::string(key)},
                          {"value", int64_t{prefs_->GetInt(key)}}});
  }
  // A run killed right after a save point still has the record of it.
  trace.Flush();
  return ok;
}

void EngineData::EndFrame() {
  prefs_->Tick(engine_.time().unscaledTime());
}

void EngineData::OnApplicationPause(bool paused) {
  if (paused) prefs_->Save();
}

void EngineData::OnApplicationQuit() {
  prefs_->Save();
}

}  // namespace ink
