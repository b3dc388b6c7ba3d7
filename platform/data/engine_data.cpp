#include "platform/data/engine_data.h"

#include <cstdio>
#include <cstdlib>

namespace ink {

EngineData::EngineData(const Engine& engine)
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
  if (prefs) prefs_ = std::move(prefs);
}

void EngineData::SetResources(std::unique_ptr<Resources> resources) {
  if (resources) resources_ = std::move(resources);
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
