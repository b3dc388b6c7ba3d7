#pragma once
// Shared by the core behaviour tests: an engine stepped at a fixed 1/30 s, and a component that
// writes every engine call it gets into a shared call log.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace ink::test {

using CallLog = std::vector<std::string>;

// Writes "<object name>.<call>" for each call; a hook set in `on` for that call then runs.
class Recorder : public Component {
  INK_COMPONENT(Recorder, Component)

 public:
  explicit Recorder(CallLog& log) : log_(log) {}

  std::map<std::string, std::function<void()>, std::less<>> on;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(std::string_view call) {
    log_.push_back(name() + "." + std::string(call));
    if (auto it = on.find(call); it != on.end()) {
      auto hook = it->second;  // the hook may change `on`
      hook();
    }
  }

  CallLog& log_;
};

class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 30;

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  Recorder& Record(GameObject& o) { return o.AddComponent<Recorder>(calls); }
  // The calls so far; the log starts empty again.
  CallLog Take() {
    CallLog out;
    out.swap(calls);
    return out;
  }

  CallLog calls;  // outlives the engine, whose teardown still writes OnDestroy lines
  Engine engine;
};

}  // namespace ink::test
