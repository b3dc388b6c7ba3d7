// How characters end a level, in the shipped game scene with the shipped character and piece
// templates: one small test level (tests/data/Outcomes/<row>/Level1) for each row of the outcome
// table, played through the levels controller, and ending with its window and its coin or heart
// change.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "economy/rewarded_video_controller.h"
#include "game/characters/character.h"
#include "game/characters/fire_gun.h"
#include "game/characters/mover.h"
#include "game/flow/game_over.h"
#include "game/flow/hearts.h"
#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/services/local_ad_network.h"
#include "tests/game/game_fixture.h"

namespace inkpaw::test {
namespace {

namespace fs = std::filesystem;
using State = QW_MainController_State;
using Type = QW_GameOver_GameOverType;

class OutcomeTest : public GameTest {
 protected:
  // The shipped resources with the test levels beside them under "Outcomes".
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("inkpaw_outcomes_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const fs::directory_entry& entry : fs::directory_iterator(AssetsRoot()))
      fs::create_directory_symlink(entry.path(), root_ / entry.path().filename());
    fs::create_directory_symlink(DataRoot() / "Outcomes", root_ / "Outcomes");
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  void SetUp() override {
    Open(root_);
    UseGameScene();
    traceFile_ =
        root_ /
        (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".trace");
    ink::Engine* e = engine.get();
    ASSERT_TRUE(engine->trace().Open(traceFile_, [e] { return e->time().frameCount(); }));
    mc = LoadGameScene();
    ASSERT_TRUE(mc && mc->gameOver && mc->heartsController && mc->levelsController);
    gameOver = mc->gameOver.get();
    hearts = mc->heartsController.get();
    Frame();
  }

  // Plays tests/data/Outcomes/<row>/Level1 as the current level of a mode of its own.
  void Play(const std::string& row) {
    ink::GameObject& holder = engine->CreateObject("Outcomes Mode " + row);
    QW_Mode& mode = holder.AddComponent<QW_Mode>();
    mode.levelPath = "Outcomes/" + row + "/Level";
    mode.countLevels = 1;
    mode.prefsPostfix = "_outcomes";
    mc->modes->modes.push_back(&mode);
    mc->modes->SetModeIndex(static_cast<int>(mc->modes->modes.size()) - 1);
    hearts->SetCountHearts(3);
    heartsBefore = 3;
    mc->SetState(State::LoadLevel);
    ASSERT_EQ(mc->state, State::Game) << row;
    coinsBefore = RewardedVideoController::Instance()->currency;
  }

  template <class T = QW_Character>
  T* InLevel(const std::string& name) const {
    QW_Level* level = mc->level();
    ink::GameObject* o = level ? level->gameObject().Find(name) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
  }
  bool Shown(std::string_view path) const {
    ink::GameObject* o = engine->Find(path);
    return o && o->activeInHierarchy();
  }
  // Seconds of frames until the game over accepted a report (at most `limit`).
  double UntilGameOver(double limit = 8) {
    int frames = 0;
    while (mc->state == State::Game && frames < limit / kStep) {
      Frame();
      ++frames;
    }
    return frames * kStep;
  }
  // The trace records of a kind written so far (the trace ends with this call).
  std::vector<ink::Json> Records(std::string_view kind) {
    engine->trace().Close();
    std::vector<ink::Json> out;
    std::ifstream in(traceFile_);
    for (std::string line; std::getline(in, line);) {
      ink::Json record = ink::Json::parse(line, nullptr, false);
      if (record.is_object() && record.value("kind", "") == kind) out.push_back(record);
    }
    return out;
  }

  // The report ends the level: the window waits for the report's delay, the level goes with it.
  void ExpectWindowAfter(double delay, const char* window) {
    Frame(static_cast<int>(delay / kStep) - 2);
    EXPECT_FALSE(Shown(window)) << "before " << delay << " s";
    Frame(4);
    EXPECT_TRUE(Shown(window)) << "after " << delay << " s";
    EXPECT_EQ(mc->level(), nullptr);
  }
  void ExpectLoss(Type type, double delay) {
    EXPECT_FALSE(gameOver->isWin);
    EXPECT_EQ(gameOver->type, type);
    EXPECT_EQ(hearts->countHearts(), heartsBefore - 1);
    ExpectWindowAfter(delay, "UI Root/Lose Window");
    EXPECT_FALSE(Shown("UI Root/Win Window"));
  }
  // A win shows its window after the delay; the plain continue then pays 50 coins 0.9 s later.
  void ExpectWin(Type type, double delay) {
    EXPECT_TRUE(gameOver->isWin);
    EXPECT_EQ(gameOver->type, type);
    EXPECT_EQ(hearts->countHearts(), heartsBefore);
    ExpectWindowAfter(delay, "UI Root/Win Window");
    EXPECT_EQ(gameOver->curReward, 50);
    Frame(20);  // the window's tweens
    Shot(std::string(ink::EnumName(type)) + "_window.png");
    gameOver->BtnResume();
    if (mc->isAdCovering()) {  // the continue's interstitial: the coins wait for its close
      Frame(static_cast<int>(3.2 / kStep));
      TapWidget("Ad Overlay/Card/Close");
    }
    Frame(static_cast<int>(1.0 / kStep) + 30);  // the fly-in, then the counter
    EXPECT_EQ(RewardedVideoController::Instance()->currency, coinsBefore + 50);
  }
  // With INK_OUTCOME_SHOTS naming a folder, the last frame is saved there as a PNG to look at.
  void Shot(const std::string& file) {
    const char* folder = std::getenv("INK_OUTCOME_SHOTS");
    if (!folder) return;
    EXPECT_TRUE(display->SaveScreenshot(fs::path(folder) / file));
  }
  // Leaves the lost level's window for the next test level (a retry would replay the lost one).
  void CloseLoseWindow() {
    if (ink::GameObject* window = engine->Find("UI Root/Lose Window")) window->SetActive(false);
  }
  // The one accepted report, as the trace has it.
  void ExpectReported(const char* type, double delay) {
    std::vector<ink::Json> accepted;
    for (const ink::Json& r : Records("game_over"))
      if (r.value("accepted", false)) accepted.push_back(r);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].value("type", ""), type);
    EXPECT_DOUBLE_EQ(accepted[0].value("delay", -1.0), delay);
  }

  static inline fs::path root_;
  fs::path traceFile_;
  QW_MainController* mc = nullptr;
  QW_GameOver* gameOver = nullptr;
  QW_HeartsController* hearts = nullptr;
  int heartsBefore = 0;
  int coinsBefore = 0;
};

TEST_F(OutcomeTest, TheHeroWalkingIntoItsHomeWins) {
  Play("Home");
  Frame(15);
  Shot("Home_walking.png");
  QW_Player* hero = InLevel<QW_Player>("Hero");
  ASSERT_NE(hero, nullptr);
  UntilGameOver();
  EXPECT_FALSE(hero->isDeath);
  EXPECT_EQ(hero->mover->state, Characker_MoveState::InActive);
  ExpectWin(Type::Win_Home, 3);
  ExpectReported("Win_Home", 3);
}

TEST_F(OutcomeTest, TheHeroMeetingTheLovedOneWins) {
  Play("Love");
  QW_Character* girl = InLevel("Loved One");
  ASSERT_NE(girl, nullptr);
  UntilGameOver();
  EXPECT_EQ(girl->mover->state, Characker_MoveState::InActive);  // the love scene
  EXPECT_FALSE(girl->isDeath);
  ExpectWin(Type::Win_Love, 2);
  ExpectReported("Win_Love", 2);
}

TEST_F(OutcomeTest, AfterALossTheLoveSceneStillPlaysButWinsNothing) {
  Play("Love");
  QW_Character* girl = InLevel("Loved One");
  QW_Character* hero = InLevel("Hero");
  ASSERT_TRUE(girl && hero);
  auto gap = [&] { return girl->transform().position().x - hero->transform().position().x; };
  for (int i = 0; i < 90 && gap() > 0.8f; ++i) Frame();
  gameOver->GameOver(false, Type::Lose_Death, 2);  // lost just before they meet
  for (int i = 0; i < 30 && girl->mover->state != Characker_MoveState::InActive; ++i) Frame();
  EXPECT_EQ(girl->mover->state, Characker_MoveState::InActive);  // they met
  EXPECT_FALSE(gameOver->isWin);
  EXPECT_EQ(gameOver->type, Type::Lose_Death);
  bool ignoredWin = false;
  for (const ink::Json& r : Records("game_over"))
    ignoredWin |= r.value("type", "") == "Win_Love" && !r.value("accepted", true);
  EXPECT_TRUE(ignoredWin);
}

TEST_F(OutcomeTest, TheHeroDyingLosesTheLevelAndAHeart) {
  for (const char* row : {"Spike", "Lava", "Weight", "Field"}) {
    SCOPED_TRACE(row);
    Play(row);
    QW_Player* hero = InLevel<QW_Player>("Hero");
    ASSERT_NE(hero, nullptr);
    UntilGameOver();
    EXPECT_TRUE(hero->isDeath);
    ExpectLoss(Type::Lose_Death, 2);
    CloseLoseWindow();
  }
  std::vector<ink::Json> deaths = Records("character");
  ASSERT_EQ(deaths.size(), 4u);
  for (const ink::Json& d : deaths) {
    EXPECT_EQ(d.value("event", ""), "death");
    EXPECT_EQ(d.value("type", ""), "Player");
  }
}

TEST_F(OutcomeTest, TheLovedOneMeetingTheBadCatLoses) {
  Play("BadCat");
  UntilGameOver();
  ExpectLoss(Type::Lose_Love, 2);
  ExpectReported("Lose_Love", 2);
}

TEST_F(OutcomeTest, ADogKillsABadCatWithoutEndingTheLevel) {
  Play("DogCat");
  QW_Character* cat = InLevel("Bad Cat");
  QW_Character* dog = InLevel("Dog");
  ASSERT_TRUE(cat && dog);
  ink::GameObject& catObject = cat->gameObject();
  int frames = 0;
  while (!cat->isDeath && frames++ < 300) Frame();
  ASSERT_TRUE(cat->isDeath);
  EXPECT_FALSE(dog->isDeath);
  Frame(static_cast<int>(1.1 / kStep));
  EXPECT_TRUE(catObject.activeSelf());
  Frame(6);
  EXPECT_FALSE(catObject.activeSelf());  // gone 1.2 s after dying
  Frame(60);
  EXPECT_EQ(mc->state, State::Game);
  EXPECT_EQ(hearts->countHearts(), heartsBefore);
  EXPECT_TRUE(Records("game_over").empty());
}

TEST_F(OutcomeTest, AFireGunShootsTheFirstCharacterItSees) {
  Play("FireGun");
  QW_Player* hero = InLevel<QW_Player>("Hero");
  ASSERT_NE(hero, nullptr);
  UntilGameOver(2);
  EXPECT_TRUE(hero->isDeath);
  ExpectLoss(Type::Lose_Death, 2);
  CloseLoseWindow();

  // A dog in front of the hero takes the only shot; the level goes on.
  Play("FireGunFirst");
  QW_Character* dog = InLevel("Dog");
  hero = InLevel<QW_Player>("Hero");
  QW_FireGun* gun = InLevel<QW_FireGun>("Fire Gun");
  ASSERT_TRUE(dog && hero && gun);
  Frame(60);
  EXPECT_TRUE(dog->isDeath);
  EXPECT_FALSE(hero->isDeath);
  EXPECT_TRUE(gun->isAlreadyShoot);

  EXPECT_FALSE(gun->gameObject().activeSelf());
  EXPECT_EQ(mc->state, State::Game);
}

}  // namespace
}  // namespace inkpaw::test
