// Liquids, spikes, solid items, walls and jumpers, on the shipped piece templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/characters/character.h"
#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "game/mechanisms/home.h"
#include "game/mechanisms/liquid.h"
#include "game/mechanisms/solid_item.h"
#include "game/mechanisms/spike.h"
#include "game/mechanisms/wall.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"
#include "platform/data/callback_list.h"
#include "platform/data/template.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/physics/shape_colliders2d.h"
#include "platform/render/particle_system.h"
#include "tests/game/mechanisms/piece_fixture.h"

namespace inkpaw::test {
namespace {

// The shipped pieces under a level root that the main controller knows as its current level.
class HazardsTest : public PieceTest {
 protected:
  // Replaces the base set-up instead of extending it, because the resource root has to be the
  // shipped assets and not tests/data. Open also creates the camera that is moved here, so it must
  // come first.
  void SetUp() override {
    Open(AssetsRoot());
    // The game camera: 40 units back, a narrow field of view.
    camera->transform().SetPosition({0, 0, -40});
    camera->fieldOfView = 13.75f;
    ink::GameObject& hub = engine->CreateObject("MainController");
    mc = &hub.AddComponent<QW_MainController>();
    levels = &engine->CreateObject("Levels").AddComponent<QW_LevelsController>();
    // The controller and the level list refer to each other, and both links are made by hand
    // because no scene is loaded. `levels->level` matters to the liquids: its object becomes the
    // parent of the effect that removed lava leaves behind.
    mc->levelsController = levels;
    levels->mc = mc;
    levelRoot = &engine->CreateObject("Level");
    levels->level = &levelRoot->AddComponent<QW_Level>();
  }

  // A bare dog: a body whose death the hazards decide.
  QW_Dog& Dog(ink::Vector2 at) { return BareCharacter<QW_Dog>(at, "Dog"); }

  QW_MainController* mc = nullptr;
  QW_LevelsController* levels = nullptr;
};

// ---- the templates ---------------------------------------------------------------------------

TEST_F(HazardsTest, EveryTemplateCarriesItsPieceWiredToItsOwnParts) {
  // No frame is stepped in this test, so the pieces neither fall nor touch and the checks see them
  // as the templates built them.
  ink::GameObject& water = Piece("Pieces/Hazards/WaterDrop", {0, 0});
  QW_Liquid* w = water.GetComponent<QW_Liquid>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->type, QW_Liquid_Type::Water);
  EXPECT_FALSE(w->isCanKillCharacter());
  EXPECT_FALSE(w->isCanDestroyKey());

  ink::GameObject& lava = Piece("Pieces/Hazards/LavaDrop", {1, 0});
  QW_Liquid* l = lava.GetComponent<QW_Liquid>();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->type, QW_Liquid_Type::Lava);
  EXPECT_TRUE(l->isCanKillCharacter());
  EXPECT_TRUE(l->isCanDestroyKey());
  ASSERT_TRUE(l->lavaDestroyEffect);
  EXPECT_FALSE(l->lavaDestroyEffect->activeSelf()) << "the effect waits until the lava goes";
  EXPECT_EQ(l->lavaDestroyEffect->parent(), &lava);

  // Pools are many drops, each its own liquid body.
  for (const char* pool : {"Pieces/Hazards/Water", "Pieces/Hazards/Lava"}) {
    // Both pools are put at the same spot, which is harmless only because physics does not run
    // here; in a stepped test the lava and water would remove each other.
    ink::GameObject& p = Piece(pool, {0, 2});
    EXPECT_GE(p.GetComponentsInChildren<QW_Liquid>().size(), 20u) << pool;
    EXPECT_FALSE(p.GetComponent<QW_Liquid>()) << pool;
  }

  auto* box = Piece("Pieces/Hazards/SpikeBox", {0, -1}).GetComponent<QW_Spike_Box>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->coll2D && box->spikeModel);

  ink::GameObject& diskRoot = Piece("Pieces/Hazards/SpikeCircle", {0, -2});
  auto* disk = diskRoot.GetComponent<QW_SpikedDisk>();
  ASSERT_TRUE(disk && disk->spikeCircle && disk->pos1 && disk->pos2);
  EXPECT_TRUE(disk->spikeCircle->tweenPos && disk->spikeCircle->coll2D);

  auto* weight = Piece("Pieces/Hazards/Weight", {0, 3}).GetComponent<QW_SolidItem>();
  ASSERT_TRUE(weight && weight->rb && weight->coll2D);
  EXPECT_GT(weight->speedToKill, 0);

  auto* wall = Piece("Pieces/Blocks/Wall", {1, 3}).GetComponent<QW_Wall>();
  ASSERT_TRUE(wall && wall->coll2D && wall->wallModel);

  auto* jumper = Piece("Pieces/Blocks/Jumper", {-1, 3}).GetComponent<QW_Jumper>();
  ASSERT_TRUE(jumper && jumper->tweenJump && jumper->coll2D);
  EXPECT_EQ(jumper->force, 200);
  EXPECT_FALSE(jumper->tweenJump->enabled()) << "the pad rests until something jumps";
  // Read from a jumper constructed on its own, so 0.5 is the default set in code and not a value
  // from the template.
  EXPECT_EQ(QW_Jumper().SIZE_X, 0.5f);
}

// ---- liquids -------------------------------------------------------------------------------

struct LiquidPair {
  // Template paths of the left and the right drop. `removed` is the fate expected of both, as a
  // pair either goes together or stays together.
  const char* first;
  const char* second;
  bool removed;
};

class LiquidPairTest : public HazardsTest, public ::testing::WithParamInterface<LiquidPair> {};

// Lava with water is listed in both orders, so the outcome may not depend on which drop was
// created first or which side receives the contact.
TEST_P(LiquidPairTest, OnlyLavaMeetingWaterRemovesBoth) {
  const LiquidPair& c = GetParam();
  Floor(0, 4);
  // Held through Ref because it turns null once the object is destroyed, which is what the checks
  // below test; a plain pointer would be left dangling. The drops sit 0.15 apart, just above the
  // floor, so they meet at once.
  ink::Ref<ink::GameObject> a(&Piece(c.first, {-0.075f, 0.07f}));
  ink::Ref<ink::GameObject> b(&Piece(c.second, {0.075f, 0.07f}));
  std::vector<ink::Ref<ink::GameObject>> effects;
  // The effects are collected before any frame runs, since the lava that points to them may be
  // gone afterwards. A mixed pair gives exactly one entry, from its lava, as water carries no
  // effect.
  for (auto* o : {a.get(), b.get()})
    if (auto* l = o->GetComponent<QW_Liquid>(); l->lavaDestroyEffect)
      effects.emplace_back(l->lavaDestroyEffect.get());

  Frame(3);  // the meeting in the first step, the removal on the next frame
  EXPECT_EQ(!a, c.removed);
  EXPECT_EQ(!b, c.removed);
  if (!c.removed) {
    // Ten more frames give a late removal the chance to show, so a pair that merely reacts slowly
    // does not pass as one that stays.
    Frame(10);
    EXPECT_TRUE(a && b);
    return;
  }
  ASSERT_EQ(effects.size(), 1u);
  ink::GameObject* effect = effects[0].get();
  ASSERT_TRUE(effect) << "the effect outlives the lava";
  EXPECT_EQ(effect->parent(), levelRoot);
  EXPECT_TRUE(effect->activeInHierarchy());
  EXPECT_TRUE(effect->GetComponent<ink::ParticleSystem>()->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, LiquidPairTest,
    ::testing::Values(LiquidPair{"Pieces/Hazards/LavaDrop", "Pieces/Hazards/WaterDrop", true},
                      LiquidPair{"Pieces/Hazards/WaterDrop", "Pieces/Hazards/LavaDrop", true},
                      LiquidPair{"Pieces/Hazards/WaterDrop", "Pieces/Hazards/WaterDrop", false},
                      LiquidPair{"Pieces/Hazards/LavaDrop", "Pieces/Hazards/LavaDrop", false}),
    // "LavaDropOnWaterDrop"
    [](const ::testing::TestParamInfo<LiquidPair>& info) {
      // Test names may not contain a slash, so only the last part of the path is kept:
      // "Pieces/Hazards/LavaDrop" gives "LavaDrop". A path without a slash is kept whole, because
      // npos + 1 wraps to 0.
      auto name = [](std::string path) { return path.substr(path.rfind('/') + 1); };
      return name(info.param.first) + "On" + name(info.param.second);
    });

TEST_F(HazardsTest, ALavaWaterPairIsRemovedOnce) {
  // Two lava drops touch one water drop in the same step: the first pair takes the water, the
  // second lava finds it already marked and stays.
  Floor(0, 4);
  ink::Ref<ink::GameObject> left(&Piece("Pieces/Hazards/LavaDrop", {-0.15f, 0.07f}));
  ink::Ref<ink::GameObject> water(&Piece("Pieces/Hazards/WaterDrop", {0, 0.07f}));
  ink::Ref<ink::GameObject> right(&Piece("Pieces/Hazards/LavaDrop", {0.15f, 0.07f}));
  Frame(3);
  EXPECT_FALSE(water);
  // Exactly one lava drop is left, but which one depends on the order in which the contacts are
  // handled, so neither side is named.
  EXPECT_EQ(int(bool(left)) + int(bool(right)), 1);
}

TEST_F(HazardsTest, LavaEffectWithoutALevelStaysInTheLavasTree) {
  // With no current level there is no level root to take the effect, so it has to go to whatever
  // held the lava: the pool for the first drop, the scene root for the second.
  levels->level.Reset();
  ink::GameObject& pool = engine->CreateObject("Pool");
  Floor(0, 8);
  Piece("Pieces/Hazards/LavaDrop", {-0.075f, 0.07f}, &pool);
  ink::GameObject& lonely = Piece("Pieces/Hazards/LavaDrop", {3, 0.07f}, &pool);
  lonely.SetParent(nullptr);  // a scene root of its own
  // Taken while the lava still exists, because its own reference can't be followed after the
  // removal.
  ink::Ref<ink::GameObject> lonelyEffect(lonely.GetComponent<QW_Liquid>()->lavaDestroyEffect.get());
  Piece("Pieces/Hazards/WaterDrop", {0.075f, 0.07f}, &pool);
  Piece("Pieces/Hazards/WaterDrop", {3.15f, 0.07f}, &pool);
  Frame(3);
  EXPECT_EQ(pool.GetComponentsInChildren<QW_Liquid>().size(), 0u);
  // Once the lonely drop has left, the pool holds three children: one lava and two water drops.
  // All three are removed and one effect is handed up, which leaves 1.
  ASSERT_EQ(pool.children().size(), 1u) << "the pool keeps the effect of its lava";
  EXPECT_TRUE(pool.children()[0]->activeSelf());
  ASSERT_TRUE(lonelyEffect);
  EXPECT_EQ(lonelyEffect->parent(), nullptr);
  EXPECT_TRUE(lonelyEffect->activeSelf());
}

TEST_F(HazardsTest, LavaKillsACharacterAndWaterDoesNot) {
  // The pools are 3.2 units apart, so the two liquids stay clear of each other and each dog falls
  // into one kind only.
  Floor(0, 8);
  Piece("Pieces/Hazards/Water", {-1.6f, 0});
  Piece("Pieces/Hazards/Lava", {1.6f, 0});
  QW_Dog& swimmer = Dog({-1.6f, 1});
  QW_Dog& burnt = Dog({1.6f, 1});
  Seconds(1.5);
  EXPECT_FALSE(swimmer.isDeath);
  EXPECT_TRUE(burnt.isDeath);
}

// ---- spikes --------------------------------------------------------------------------------

TEST_F(HazardsTest, ABeamHitSpikeKillsForOneSecondThenVanishesAndASecondHitChangesNothing) {
  // The waits round to 15, 13 and 3 frames. The spike is still there after 28 frames (0.93 s) and
  // gone after 31 (1.03 s). Had the second hit at 0.5 s restarted the second, it would last until
  // about 1.5 s and the final check would fail.
  Floor(0, 4);
  ink::GameObject& spikeObject = Piece("Pieces/Hazards/SpikeBox", {0, 0.25f});
  QW_Spike* spike = spikeObject.GetComponent<QW_Spike>();
  Frame();
  spike->Explosion();
  EXPECT_TRUE(spike->isDestroy);
  QW_Dog& victim = Dog({0, 0.9f});  // lands within the second
  Seconds(0.5);
  spike->Explosion();  // does not start the second over
  Seconds(0.43);
  EXPECT_TRUE(spikeObject.activeSelf());
  EXPECT_TRUE(victim.isDeath) << "a vanishing spike still kills";
  Seconds(0.1);
  EXPECT_FALSE(spikeObject.activeSelf());
}

TEST_F(HazardsTest, DestroyByBombBoundInDataRemovesTheSpikeAtOnce) {
  ink::GameObject& spikeObject = Piece("Pieces/Hazards/SpikeBox", {0, 0});
  // A bomb target's callbacks name the base type and the operation, as level data does.
  ink::CallbackList onBombDestroy;
  onBombDestroy.AddEntry({&spikeObject, "QW_Spike", "DestroyByBomb", {}});
  ink::LogCapture log;
  // No frame follows the call, so the spike has to vanish within it, unlike the beam hit, which
  // takes a second. The log is captured from just before, so a complaint about resolving the base
  // type name on a box spike would fail the test.
  onBombDestroy.Invoke();
  EXPECT_FALSE(spikeObject.activeSelf());
  EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.Texts());
}

TEST_F(HazardsTest, CircleSpikeStartsAtItsFactorAndTravelsOnceIn1OverSpeedSeconds) {
  ink::GameObject& root = Piece("Pieces/Hazards/SpikeCircle", {0, 0});
  QW_Spike_Circle* spike = root.GetComponent<QW_SpikedDisk>()->spikeCircle.get();
  ink::TweenPosition* tween = spike->tweenPos.get();
  // Linear makes position follow the factor directly, so a factor of 0.25 means a quarter of the
  // way. These values are set before the first frame because the spike applies them when it
  // starts: a speed of 0.5 gives a duration of 1 / 0.5 = 2 s.
  tween->method = ink::TweenMethod::Linear;
  spike->speedMove = 0.5f;
  spike->startTweenFactor = 0.25f;
  const ink::Vector3 from = tween->from, to = tween->to;
  Frame();
  EXPECT_FLOAT_EQ(tween->duration, 2);
  // The tolerance is one frame's progress, (1/30) / 2 = 0.017, because the tween may or may not
  // have advanced in the frame that started it.
  EXPECT_NEAR(tween->tweenFactor(), 0.25f, kStep / 2 + 1e-4);
  const ink::Vector3 start = spike->transform().localPosition();
  EXPECT_NEAR(start.x, from.x + (to.x - from.x) * 0.25f,
              std::abs(to.x - from.x) * kStep / 2 + 1e-3);
  // Starting at 0.25 leaves 0.75 * 2 = 1.5 s to the far end. One frame has already run, so it is
  // taken off: 44 frames here and 1 before make 45, or 1.5 s.
  Seconds(1.5 - kStep);  // three quarters of a two-second travel
  EXPECT_NEAR(spike->transform().localPosition().x, to.x, 1e-3);
  Seconds(2);
  EXPECT_NEAR(spike->transform().localPosition().x, from.x, 1e-3) << "and back";
}

TEST_F(HazardsTest, CircleSpikeWithoutSpeedStaysAtItsStart) {
  ink::GameObject& root = Piece("Pieces/Hazards/SpikeCircle", {0, 0});
  QW_Spike_Circle* spike = root.GetComponent<QW_SpikedDisk>()->spikeCircle.get();
  spike->tweenPos->method = ink::TweenMethod::Linear;
  // One over a speed of 0 is no usable duration, so the spike must report it and hold its start
  // position. A factor of 0.5 puts that halfway between `from` and `to`.
  spike->speedMove = 0;
  spike->startTweenFactor = 0.5f;
  ink::LogCapture log;
  Seconds(1);
  const ink::TweenPosition& tween = *spike->tweenPos;
  const float middle = (tween.from.x + tween.to.x) / 2;
  EXPECT_NEAR(spike->transform().localPosition().x, middle, 1e-4);
  EXPECT_TRUE(log.ContainsPart("speedMove 0")) << ::testing::PrintToString(log.Texts());
}

// ---- solid items ---------------------------------------------------------------------------

class WeightSpeedTest : public HazardsTest, public ::testing::WithParamInterface<float> {};

TEST_P(WeightSpeedTest, AWeightKillsFromSpeedToKillUp) {
  // Negative means slower than the threshold, 0 exactly at it and positive faster, as in the three
  // values listed below.
  const float belowOrAt = GetParam();  // the weight's speed minus speedToKill
  Floor(0, 4);
  QW_Dog& dog = Dog({0, 0.2f});
  ink::GameObject& weightObject = Piece("Pieces/Hazards/Weight", {0, 1.2f});
  QW_SolidItem* weight = weightObject.GetComponent<QW_SolidItem>();
  weight->rb->gravityScale = 0;  // a steady fall at the speed under test
  weight->rb->drag = 0;
  const float speed = weight->speedToKill + belowOrAt;
  weight->rb->SetVelocity({0, -speed});
  Frame();
  // The body moves along -y but the expected value is positive, so the weight records the size of
  // its velocity and not a signed component.
  EXPECT_FLOAT_EQ(weight->currentSpeed, speed);
  Seconds(1);
  // The threshold counts as deadly: an offset of 0 kills, while -0.01 leaves the dog alive.
  EXPECT_EQ(dog.isDeath, belowOrAt >= 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WeightSpeedTest, ::testing::Values(-0.01f, 0.0f, 1.0f),
                         [](const ::testing::TestParamInfo<float>& info) -> std::string {
                           if (info.param < 0) return "JustBelowSpeedToKill";
                           return info.param == 0 ? "AtSpeedToKill" : "AboveSpeedToKill";
                         });

// ---- jumpers -------------------------------------------------------------------------------

TEST_F(HazardsTest, OnJumpReplaysThePadBounceFromItsStart) {
  QW_Jumper* jumper = Piece("Pieces/Blocks/Jumper", {0, 0}).GetComponent<QW_Jumper>();
  ink::TweenPosition* pad = jumper->tweenJump.get();
  // The rest position is read before the jump, since the tween moves the pad itself and both later
  // heights are measured against it.
  const ink::Vector3 rest = pad->transform().localPosition();
  jumper->OnJump();
  Frame(3);
  EXPECT_TRUE(pad->enabled());
  EXPECT_GT(pad->transform().localPosition().y, rest.y + 0.02f) << "the pad springs up";
  // Called again while the first bounce is still running. The factor is read before another frame
  // can advance it, so it must be exactly 0.
  jumper->OnJump();
  EXPECT_EQ(pad->tweenFactor(), 0) << "a new jump starts the bounce over";
  Seconds(pad->duration + 0.1);
  EXPECT_FALSE(pad->enabled());
  EXPECT_NEAR(pad->transform().localPosition().y, rest.y, 1e-4) << "and rests again";
}

TEST_F(HazardsTest, ACharacterLandingOnAJumperBouncesThePad) {
  QW_Jumper* jumper = Piece("Pieces/Blocks/Jumper", {0, 0}).GetComponent<QW_Jumper>();
  Dog({0, 0.6f});
  Seconds(0.5);
  // Either state shows that a bounce took place: still running, or finished with the factor at its
  // end. Both are accepted because the moment of landing within the half second depends on the
  // fall.
  EXPECT_TRUE(jumper->tweenJump->enabled() || jumper->tweenJump->tweenFactor() == 1);
}

TEST_F(HazardsTest, TheHeroLandingOnATiltedJumperIsThrownUpAlongThePad) {
  // The level clock runs, as in a level being played.
  LevelClock(true);
  QW_LevelDeltaTime::OnTimeScaleChanged_Static.Invoke();
  Floor(-1, 8);
  ink::GameObject& pad = Piece("Pieces/Blocks/Jumper", {0, -0.75f});
  // Turning the up axis by 20 degrees gives about (-0.34, 0.94), so the throw is mostly upward
  // with a smaller push to the left.
  pad.transform().SetEulerAngles({0, 0, 20});  // up axis leans left
  ink::GameObject& hero = Piece("Characters/Player", {0, 0});
  // Starts below any height the hero can reach, so the first frame replaces it. The peak is
  // tracked frame by frame because the hero may be falling again by the end of the 40 frames.
  float highest = -10;
  for (int i = 0; i < 40; ++i) {
    Frame();
    highest = std::max(highest, hero.transform().position().y);
  }
  EXPECT_GT(highest, 0.8f) << "thrown well above where it fell from";
  EXPECT_LT(hero.transform().position().x, -0.3f) << "and to the left, where the pad points";
}

// ---- all pieces in one level -----------------------------------------------------------------

TEST_F(HazardsTest, ShowcaseLevelPlaysEveryPiece) {
  std::ifstream in(INK_SOURCE_DIR "/tests/data/Hazards/Showcase.json");
  std::stringstream text;
  text << in.rdbuf();
  ink::DataErrors errors;
  auto tmpl = ink::Template::Parse(text.str(), "Hazards/Showcase", &errors);
  ASSERT_TRUE(tmpl);
  ink::InstantiateOptions options;
  options.errors = &errors;
  ink::GameObject* level = ink::Instantiate(*engine, *tmpl, nullptr, options);
  ASSERT_TRUE(level);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors.Texts());
  // Points the level list at the level just built. Otherwise the effects would be moved under the
  // fixture's own level root and the count further down would find none.
  levels->level = level->GetComponent<QW_Level>();
  ink::GameObject* meetLava = level->Find("MeetLava");
  ink::GameObject* meetWater = level->Find("MeetWater");
  // Both counts are taken before the first frame, as drops begin to disappear as soon as the
  // liquids meet.
  const size_t lavaBefore = meetLava->children().size();
  const size_t waterBefore = meetWater->children().size();

  Seconds(1.1);
  // The picture is optional: it is saved only when the variable names a folder, and the checks do
  // not depend on it.
  if (const char* dir = std::getenv("INK_SHOT_DIR"))
    display->SaveScreenshot(std::filesystem::path(dir) / "hazards_showcase.png");

  EXPECT_LT(meetLava->children().size(), lavaBefore) << "lava fell into the water";
  EXPECT_LT(meetWater->children().size(), waterBefore);
  int effects = 0;
  // Only direct children are looked at, because a removed lava drop hands its effect to the level
  // itself. If three lava drops went, three active effects must be found here.
  for (const auto& child : level->children())
    if (child->name() == "Steam" && child->activeSelf()) ++effects;
  EXPECT_EQ(effects, int(lavaBefore - meetLava->children().size()))
      << "each removed lava drop left its effect under the level";
  // The comparison pool is spawned after the last frame, so it has not been simulated and still
  // holds the template's full number of drops. Counting it avoids fixing that number in the test.
  EXPECT_EQ(level->Find("Water")->GetComponentsInChildren<QW_Liquid>().size(),
            Piece("Pieces/Hazards/Water", {0, 9}).GetComponentsInChildren<QW_Liquid>().size())
      << "a pool at rest keeps every drop";
}

}  // namespace
}  // namespace inkpaw::test
