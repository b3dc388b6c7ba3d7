#pragma once
// Shared by the shell tests: a headless engine (device services "en", silent audio, resources
// under tests/data/Shell) stepped at a fixed 1/30 s, with the settings and sound statics clean
// in every test, a log capture, and helpers for audio sources.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/services/device.h"
#include "shell/settings.h"
#include "shell/sounds.h"

namespace inkpaw::test {

class ShellTest : public ::testing::Test {
 public:
  static constexpr double kStep = 1.0 / 30;

 protected:
  void SetUp() override { Open(); }
  void TearDown() override {
    engine.reset();
    ResetStatics();
  }

  static std::filesystem::path DataRoot() { return INK_SOURCE_DIR "/tests/data/Shell"; }
  static void ResetStatics() {
    GameSettings::ResetStatics();
    AudioPlayer::ResetStatics();
  }

  // A fresh engine; `prefs` replaces its store when given.
  void Open(std::unique_ptr<ink::PrefsStore> prefs = nullptr,
            const std::filesystem::path& resources = DataRoot()) {
    engine.reset();
    ResetStatics();
    engine = std::make_unique<ink::Engine>();
    ink::EngineData& data = engine->AddSystem<ink::EngineData>(*engine);
    data.SetPrefs(std::move(prefs));
    data.SetResources(std::make_unique<ink::Resources>(resources));
    device = &engine->AddSystem<ink::Device>(*engine, "en");
    audio = &engine->AddSystem<ink::AudioSystem>(*engine, ink::AudioSystem::Options{false});
  }

  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(kStep);
  }

  // A silent clip of `seconds` (the mixer plays it on the game clock all the same).
  static std::shared_ptr<const ink::AudioClip> Clip(double seconds, const std::string& name) {
    auto clip = std::make_shared<ink::AudioClip>();
    clip->path = "Sounds/" + name;
    clip->name = name;
    clip->channels = 1;
    clip->frequency = 8000;
    clip->samples = static_cast<int>(seconds * clip->frequency);
    clip->data.assign(static_cast<size_t>(clip->samples), 0.0f);
    return clip;
  }

  // An enabled source on its own object, not playing.
  ink::AudioSource& Source(const std::string& name, double seconds = 2, bool loop = false) {
    ink::GameObject& o = engine->CreateObject(name);
    auto& source = o.AddComponent<ink::AudioSource>();
    source.playOnAwake = false;
    source.clip = Clip(seconds, name);
    source.loop = loop;
    return source;
  }

  std::unique_ptr<ink::Engine> engine;
  ink::Device* device = nullptr;
  ink::AudioSystem* audio = nullptr;
  ink::LogCapture log;
};

}  // namespace inkpaw::test
