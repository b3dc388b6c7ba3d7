#pragma once
// Shared by the tween and animator tests: an engine stepped at a fixed 1/30 s, stand-ins for the
// renderer and widget components that tweens and clips colour and fill, and a receiver of clip
// events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/tint_target.h"
#include "platform/core/engine.h"
#include "platform/data/engine_data.h"

namespace ink::test {

class AnTint : public Component, public TintTarget {
  INK_COMPONENT(AnTint, Component)

 public:
  explicit AnTint(Color c = Color()) : color(c) {}
  Color tint() const override { return color; }
  void SetTint(const Color& c) override { color = c; }
  Color color;
};

class AnFill : public Component, public FillTarget {
  INK_COMPONENT(AnFill, Component)

 public:
  float fillAmount() const override { return amount; }
  void SetFillAmount(float a) override { amount = a; }
  float amount = 0;
};

// Receives clip events (reflected in anim_fixture.cpp): writes each call into `calls`.
class AnSteps : public Component {
  INK_COMPONENT(AnSteps, Component)

 public:
  void Footstep(int foot) { calls.push_back("Footstep " + std::to_string(foot)); }
  void Land() { calls.push_back("Land"); }
  std::vector<std::string> calls;
};

class AnimTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 1.0 / 30;

  AnimTest() { engine.AddSystem<EngineData>(engine); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }

  Engine engine;
};

}  // namespace ink::test
