// The shipped character templates: their wiring, every animation trigger reaching a clip that
// moves the body, the dog's two death poses, clips that stand still with the level clock, and
// sight that sees past the character's own body.
//
// With INKPAW_CHARACTER_GALLERY set to a folder, the pose test also writes one picture per
// character (<Kind>.png) of all its poses side by side, for looking at them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/characters/animator.h"
#include "game/characters/character.h"
#include "game/characters/look.h"
#include "game/characters/mover.h"
#include "platform/anim/animator.h"
#include "platform/anim/tweens.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "tests/game/characters/character_fixture.h"

namespace inkpaw::test {
namespace {

using Anim = QW_Animator_Anim;
using Kind = QW_Character_Type;
using State = Characker_MoveState;

const char* const kKinds[] = {"Player", "GirlCat", "Dog", "Cat"};

// The local placement and activity of every object under the body, to tell poses apart.
struct Pose {
  std::vector<float> values;

  static Pose Of(const ink::GameObject& body) {
    Pose p;
    std::function<void(const ink::GameObject&)> add = [&](const ink::GameObject& o) {
      const ink::Transform& t = o.transform();
      for (float v : {t.localPosition().x, t.localPosition().y, t.localScale().x, t.localScale().y,
                      t.localEulerAngles().z, o.activeSelf() ? 1.0f : 0.0f})
        p.values.push_back(v);
      for (const auto& c : o.children()) add(*c);
    };
    add(body);
    return p;
  }
  // The largest difference of one value.
  float DistanceTo(const Pose& o) const {
    float d = 0;
    for (size_t i = 0; i < values.size() && i < o.values.size(); ++i) {
      float diff = std::abs(values[i] - o.values[i]);
      d = std::max(d, std::min(diff, 360 - diff));  // angles wrap
    }
    return d;
  }
};

class CharacterTemplatesTest : public CharacterTest {
 protected:
  static constexpr int kGalleryWidth = 1600;
  static constexpr int kGalleryHeight = 900;

  void SetUp() override {
    Open(AssetsRoot(), kGalleryWidth, kGalleryHeight);
    RunClock();
  }

  struct Spawned {
    ink::GameObject* root = nullptr;
    QW_Character* character = nullptr;
    QW_Mover* mover = nullptr;
    QW_Animator* animator = nullptr;
    QW_CharacterLook* look = nullptr;
    ink::Animator* engineAnimator = nullptr;
    ink::GameObject* body = nullptr;
    float yaw() const { return character->model->transform().localEulerAngles().y; }
  };

  Spawned SpawnCharacter(const std::string& kind, ink::Vector2 feet) {
    Spawned s;
    s.root = &Spawn("Characters/" + kind);
    s.root->transform().SetPosition({feet, 0});
    s.character = s.root->GetComponent<QW_Character>();
    if (!s.character) {
      ADD_FAILURE() << kind << " has no character";
      return s;
    }
    s.mover = s.character->mover.get();
    s.animator = s.character->animator.get();
    s.look = s.character->characterLook.get();
    s.engineAnimator = s.animator ? s.animator->anim.get() : nullptr;
    s.body = s.root->Find("Model/Turn/Body");
    return s;
  }
};

TEST_F(CharacterTemplatesTest, EachKindIsWiredAndSizedToPlay) {
  const Kind kinds[] = {Kind::Player, Kind::GirlCat, Kind::Dog, Kind::Cat};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kKinds[i]);
    Spawned s = SpawnCharacter(kKinds[i], {0, 0});
    ASSERT_TRUE(s.character && s.mover && s.animator && s.look && s.engineAnimator && s.body);
    EXPECT_EQ(s.character->type, kinds[i]);
    EXPECT_EQ(s.mover->animator.get(), s.animator);
    EXPECT_EQ(s.mover->character.get(), s.character);
    EXPECT_EQ(s.animator->mover.get(), s.mover);
    EXPECT_EQ(s.animator->character.get(), s.character);
    ASSERT_TRUE(s.mover->rb && s.mover->collider && s.mover->tweenRot && s.character->tweenPos);
    EXPECT_EQ(&s.mover->tweenRot->gameObject(), s.character->model.get());
    EXPECT_EQ(s.engineAnimator->controller->FindState("Walk"), 0) << "walkers start walking";
    // About half a unit tall: a box for the body over round feet that stand on the root (round
    // feet walk onto a stroke lying on the ground, a box's corner would stop at it).
    auto* box = dynamic_cast<ink::BoxCollider2D*>(s.mover->collider.get());
    auto* feet = s.root->GetComponent<ink::CircleCollider2D>();
    ASSERT_TRUE(box && feet);
    const float top = box->offset.y + box->size.y / 2;
    EXPECT_GE(top, 0.45f);
    EXPECT_LE(top, 0.6f);
    EXPECT_NEAR(feet->offset.y - feet->radius, 0, 0.03f);
    EXPECT_GT(box->offset.y - box->size.y / 2, 0.1f) << "the box clears a stroke on the ground";
    // Facing its start direction already, so it is never seen edge on.
    float yaw = s.yaw();
    EXPECT_NEAR(std::abs(yaw - 180), 91, 0.01f);
    engine->DestroyImmediate(*s.root);
  }
}

TEST_F(CharacterTemplatesTest, EveryTriggerExistsAndPlaysAClipThatMovesTheBody) {
  // Walk, Idle and the rest are all requested from standing, each on its own copy, and compared
  // with a copy that keeps standing for the same time.
  Spawned standing = SpawnCharacter("Cat", {-3, 0});
  ASSERT_TRUE(standing.engineAnimator);
  for (const auto& [name, value] : ink::EnumTableOf<Anim>().values())
    EXPECT_GE(standing.engineAnimator->controller->FindParameter(name), 0) << name;

  const Anim played[] = {Anim::Walk,
                         Anim::Rotate,
                         Anim::Death,
                         Anim::Death2,
                         Anim::Loving,
                         Anim::Attack,
                         Anim::OnRope,
                         Anim::Falliing,
                         Anim::MoveHome_FromLeft,
                         Anim::MoveHome_FromRight};
  for (Anim anim : played) {
    SCOPED_TRACE(std::string(ink::EnumName(anim)));
    Spawned s = SpawnCharacter("Cat", {0, 0});
    s.look->isLookActive = false;
    standing.mover->SetState(State::Stay);
    s.mover->SetState(State::Stay);
    Frame(3);
    s.animator->PlayAnimation(anim, false);
    Frame(9);
    EXPECT_GT(Pose::Of(*s.body).DistanceTo(Pose::Of(*standing.body)), 0.01f);
    engine->DestroyImmediate(*s.root);
  }

  // Landing squashes the body after a fall and then goes on as before the fall.
  Spawned s = SpawnCharacter("Cat", {0, 0});
  s.mover->SetState(State::Stay);
  s.animator->PlayAnimation(Anim::Falliing, false);
  Frame(6);
  s.animator->PlayAnimation(Anim::Landing, false);
  Frame(2);
  EXPECT_LT(s.body->transform().localScale().y, 0.95f);
  Frame(15);
  EXPECT_EQ(s.engineAnimator->currentState(), "Idle");
}

TEST_F(CharacterTemplatesTest, TheDogFallsIntoItsSecondDeathPoseWhenFacingRight) {
  for (bool facingRight : {false, true}) {
    Spawned dog = SpawnCharacter("Dog", {0, 0});
    dog.mover->SetState(facingRight ? State::MoveRight : State::MoveLeft);
    dog.mover->Rotate({0, facingRight ? QW_Mover::kYawRight : QW_Mover::kYawLeft, 0}, true);
    Frame();
    dog.character->Death();
    Frame();
    EXPECT_EQ(dog.engineAnimator->currentState(), facingRight ? "Death2" : "Death");
    Frame(15);
    EXPECT_TRUE(dog.body->Find("Head/A/Dead")->activeSelf());
    EXPECT_TRUE(dog.body->Find("Head/B/Dead")->activeSelf());
    engine->DestroyImmediate(*dog.root);
  }
}

TEST_F(CharacterTemplatesTest, ClipsStandStillWhileTheLevelClockIsFrozen) {
  Spawned s = SpawnCharacter("Player", {0, 0});
  Frame(3);
  FreezeClock();
  Frame();
  Pose frozen = Pose::Of(*s.body);
  Frame(10);
  EXPECT_EQ(Pose::Of(*s.body).DistanceTo(frozen), 0);
  // A request while frozen still changes the state, holding its first pose.
  s.animator->PlayAnimation(Anim::Idle, false);
  Frame();
  EXPECT_EQ(s.engineAnimator->currentState(), "Idle");
  Pose idle = Pose::Of(*s.body);
  Frame(10);
  EXPECT_EQ(Pose::Of(*s.body).DistanceTo(idle), 0);
  RunClock();
  Frame(10);
  EXPECT_GT(Pose::Of(*s.body).DistanceTo(idle), 0.001f);
}

TEST_F(CharacterTemplatesTest, SightLooksPastItsOwnBodyAndMeetsTheOthers) {
  Floor();
  Spawned hero = SpawnCharacter("Player", {-1, 0});
  Spawned girl = SpawnCharacter("GirlCat", {1, 0});
  hero.mover->SetState(State::Stay);
  girl.mover->SetState(State::Stay);
  Frame(2);
  EXPECT_EQ(hero.look->rightCharacter.get(), girl.character);
  EXPECT_EQ(hero.look->leftCharacter.get(), nullptr);
  EXPECT_EQ(girl.look->leftCharacter.get(), hero.character);
  // Both turn toward each other and meet.
  FramesUntil([&] { return hero.character->isDeath || hero.mover->state == State::InActive; }, 150);
  EXPECT_EQ(hero.mover->state, State::InActive) << "the love scene ends their walk";
}

// ---- the gallery ----------------------------------------------------------------------------

using Action = std::function<void(QW_Mover&, QW_Animator&)>;
struct GalleryStep {
  float seconds;  // this long before the picture
  Action play;
};
using GalleryPose = std::vector<GalleryStep>;

TEST_F(CharacterTemplatesTest, PosesForTheGallery) {
  const char* folder = std::getenv("INKPAW_CHARACTER_GALLERY");
  if (!folder || !*folder) GTEST_SKIP() << "set INKPAW_CHARACTER_GALLERY to a folder";
  std::filesystem::create_directories(folder);
  auto anim = [](Anim a, bool final = false) -> Action {
    return [a, final](QW_Mover&, QW_Animator& an) { an.PlayAnimation(a, final); };
  };
  // Left to right, top to bottom.
  const std::vector<GalleryPose> poses = {
      {{0.5f, anim(Anim::Idle)}},
      {{0.1f, anim(Anim::Walk)}},
      {{0.14f, [](QW_Mover& m, QW_Animator&) { m.SetState(State::RotateLeft); }}},
      {{0.2f, anim(Anim::Falliing)}},
      {{0.5f, anim(Anim::Falliing)}, {0.05f, anim(Anim::Landing)}},
      {{0.8f, anim(Anim::Death, true)}},
      {{0.8f, anim(Anim::Death2, true)}},
      {{0.5f, anim(Anim::MoveHome_FromLeft, true)}},
      {{1.37f, anim(Anim::MoveHome_FromRight, true)}},
      {{0.9f, anim(Anim::Loving, true)}},
      {{0.3f, anim(Anim::Attack)}},
      {{0.5f, anim(Anim::OnRope)}},
  };
  camera->gameObject().transform().SetPosition({0, 0.1f, -10});
  camera->fieldOfView = 16.5f;
  const float dx = 1.25f, dy = 0.95f;
  for (const char* kind : kKinds) {
    std::vector<ink::GameObject*> made;
    std::vector<Spawned> cast;
    for (size_t i = 0; i < poses.size(); ++i) {
      ink::Vector2 feet{(static_cast<float>(i % 4) - 1.5f) * dx, 0.75f - (i / 4) * dy};
      made.push_back(&Block("Floor", {feet.x, feet.y - 0.1f}, {0.8f, 0.2f}));
      Spawned s = SpawnCharacter(kind, feet);
      s.mover->SetState(State::Stay);
      s.mover->Rotate({0, QW_Mover::kYawRight, 0}, true);
      s.look->isLookActive = false;
      cast.push_back(s);
      made.push_back(s.root);
    }
    const int total = 60;
    for (int f = 0; f <= total; ++f) {
      for (size_t i = 0; i < poses.size(); ++i)
        for (const GalleryStep& step : poses[i])
          if (f == total - static_cast<int>(std::lround(step.seconds / kStep)))
            step.play(*cast[i].mover, *cast[i].animator);
      Frame();
    }
    EXPECT_TRUE(
        display->SaveScreenshot(std::filesystem::path(folder) / (std::string(kind) + ".png")));
    for (ink::GameObject* o : made) engine->DestroyImmediate(*o);
  }
}

}  // namespace
}  // namespace inkpaw::test
