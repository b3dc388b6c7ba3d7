#pragma once
// Characters built in code on a small headless stage: a floor, walls and bare walkers (a body, a
// box collider, a mover turning a "Model" child with a rotation tween, and a character of the
// asked kind), with the level clock running at the fixed frame step unless a test freezes it.

#include <memory>
#include <string>

#include "game/characters/animator.h"
#include "game/characters/character.h"
#include "game/characters/mover.h"
#include "game/level/level_delta_time.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/tweens.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {

class CharacterTest : public GameTest {
 protected:
  // Height and width of a bare walker's collider.
  static constexpr float kHeight = 0.5f;
  static constexpr float kWidth = 0.4f;

  void SetUp() override {
    GameTest::SetUp();
    RunClock();
  }

  // The level clock as QW_LevelDeltaTime sets it while a level runs, or stands still.
  void RunClock() {
    QW_LevelDeltaTime::timeScale_st = 1;
    QW_LevelDeltaTime::deltaTime_st = static_cast<float>(kStep);
    physics->SetGravity({0, -9.81f});
    QW_LevelDeltaTime::OnTimeScaleChanged_Static.Invoke();
  }
  void FreezeClock() {
    QW_LevelDeltaTime::timeScale_st = 0;
    QW_LevelDeltaTime::deltaTime_st = 0;
    physics->SetGravity({0, 0});
    QW_LevelDeltaTime::OnTimeScaleChanged_Static.Invoke();
  }

  // A static block centred at `center`.
  ink::GameObject& Block(const std::string& name, ink::Vector2 center, ink::Vector2 size) {
    ink::GameObject& o = engine->CreateObject(name);
    o.transform().SetPosition({center, 0});
    o.AddComponent<ink::BoxCollider2D>().size = size;
    return o;
  }
  // A floor whose top is at y = 0, from x -5 to 5.
  ink::GameObject& Floor() { return Block("Floor", {0, -0.5f}, {10, 1}); }

  struct Walker {
    ink::GameObject* root = nullptr;
    ink::GameObject* model = nullptr;
    ink::Rigidbody2D* rb = nullptr;
    ink::BoxCollider2D* collider = nullptr;
    ink::TweenRotation* tween = nullptr;
    ink::TweenPosition* tweenPos = nullptr;
    QW_Mover* mover = nullptr;
    QW_Character* character = nullptr;
    float x() const { return root->transform().position().x; }
    float yaw() const { return model->transform().localEulerAngles().y; }
  };

  // A walker standing with its feet at `feet`, of character class C (QW_Character for none of
  // the kinds), starting in `start`. The turn takes `turnSeconds` of engine time.
  template <class C = QW_Character>
  Walker MakeWalker(const std::string& name, ink::Vector2 feet,
                    Characker_MoveState start = Characker_MoveState::Stay,
                    float turnSeconds = 0.2f) {
    Walker w;
    ink::GameObject& root = engine->CreateStaged(name);
    root.transform().SetPosition({feet, 0});
    w.root = &root;
    w.model = &engine->CreateObject("Model", &root);
    w.rb = &root.AddComponent<ink::Rigidbody2D>();
    w.rb->constraints = ink::RigidbodyConstraints2D::FreezeRotation;
    w.collider = &root.AddComponent<ink::BoxCollider2D>();
    w.collider->size = {kWidth, kHeight};
    w.collider->offset = {0, kHeight / 2};
    w.tween = &w.model->AddComponent<ink::TweenRotation>();
    w.tween->duration = turnSeconds;
    w.tween->ignoreTimeScale = false;
    w.tween->SetEnabled(false);
    w.tweenPos = &root.AddComponent<ink::TweenPosition>();
    w.tweenPos->duration = 0.5f;
    w.tweenPos->SetEnabled(false);
    w.mover = &root.AddComponent<QW_Mover>();
    w.character = &root.AddComponent<C>();
    w.mover->character = w.character;
    w.mover->rb = w.rb;
    w.mover->collider = w.collider;
    w.mover->tweenRot = w.tween;
    w.mover->state = start;
    w.character->mover = w.mover;
    w.character->model = w.model;
    w.character->tweenPos = w.tweenPos;
    root.SetParent(nullptr);
    return w;
  }

  // Frames until `done` holds (at most `limit`); the number of frames run.
  template <class F>
  int FramesUntil(F&& done, int limit = 300) {
    int frames = 0;
    while (!done() && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }
  // Gives the walker an animator front end over an engine animator with one trigger and one
  // state per animation and no clips (with `fromAnyState`, each state is entered from any other
  // by its trigger), so the requested animations can be read back. Returns the front end.
  QW_Animator& AddTriggerAnimator(Walker& w, bool fromAnyState) {
    auto controller = std::make_shared<ink::AnimatorController>();
    controller->name = "Triggers";
    for (const auto& [name, value] : ink::EnumTableOf<QW_Animator_Anim>().values()) {
      controller->AddTrigger(name);
      controller->AddState(name);
      if (fromAnyState) controller->AddAnyStateTransition(name).When(name);
    }
    auto& engineAnimator = w.root->AddComponent<ink::Animator>();
    engineAnimator.SetController(controller);
    auto& animator = w.root->AddComponent<QW_Animator>();
    animator.anim = &engineAnimator;
    animator.mover = w.mover;
    animator.character = w.character;
    w.mover->animator = &animator;
    w.character->animator = &animator;
    return animator;
  }
};

}  // namespace inkpaw::test
