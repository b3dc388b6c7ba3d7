// The star rating and the channel reward in the shipped game scene. No mode has a hundred levels,
// so a fixture resource folder (the shipped resources, plus a mode folder whose levels 99 to 101
// are copies of a Draw level) lets a player continue past level 100.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/flow/game_over.h"
#include "game/flow/levels_controller.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/settings.h"
#include "retention/channel_reward.h"
#include "retention/star_rating.h"
#include "tests/game/game_fixture.h"
#include "tests/src/run_program.h"

namespace inkpaw::test {
namespace {

namespace fs = std::filesystem;
using GameOverType = QW_GameOver_GameOverType;

constexpr const char* kRate = "UI Root/Star Rate Window";
constexpr const char* kChannel = "UI Root/Start Window/Channel Button";

class RetentionSceneTest : public GameTest {
 protected:
  // The folder is emptied before MakeResources, because creating a link throws when its name is
  // already taken.
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("inkpaw-retention-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    MakeResources();
    StarsRateController::ResetStatics();
  }
  void TearDown() override {
    GameTest::TearDown();
    StarsRateController::ResetStatics();
    // remove_all deletes the links themselves and does not follow them, so the shipped resources
    // stay untouched.
    fs::remove_all(root);
  }

  // The shipped resources by links, and Levels/Long/Level99..101.
  void MakeResources() {
    const fs::path shipped = AssetsRoot();
    // Levels must be a real folder in the fixture. Were it a link like the other entries, adding
    // Long would write into the shipped resources; that is why the loop below leaves Levels out
    // and its subfolders are linked one by one.
    fs::create_directories(root / "resources" / "Levels" / "Long");
    for (const auto& entry : fs::directory_iterator(shipped))
      if (entry.path().filename() != "Levels")
        fs::create_directory_symlink(entry.path(), root / "resources" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(shipped / "Levels"))
      fs::create_directory_symlink(entry.path(),
                                   root / "resources" / "Levels" / entry.path().filename());
    // 99 and 100 are the levels that get won, 100 and 101 the ones continued to, so these three
    // files cover both sides of the limit.
    for (int n : {99, 100, 101})
      fs::create_symlink(
          shipped / "Levels" / "Draw" / "Level2.json",
          root / "resources" / "Levels" / "Long" / ("Level" + std::to_string(n) + ".json"));
  }

  // The game scene in `language`; a store page address for this run when given.
  void OpenScene(const std::string& language = "en", const std::string& storePage = "",
                 const std::function<void()>& beforeLoad = {}) {
    Open(root / "resources", 540, 960);
    device->SetLanguage(language);
    // The opener only reports success, so no browser starts; tests read the requested addresses
    // from the device.
    device->SetUrlOpener([](const std::string&) { return true; });
    UseGameScene();
    if (!storePage.empty()) {
      // The address has to be replaced before the scene loads, since loading is when the rating
      // decides whether it stays. With the default argument the shipped address is kept; a pair of
      // quotes is not an empty argument and does replace it.
      ASSERT_TRUE(ink::SettingsOf(*engine).Override("links.storePage", storePage, nullptr));
    }
    tracePath = root / "trace.jsonl";
    // The trace is opened before loading, so events sent during the load reach the file as well.
    // The fixed time source gives each record the same time.
    ASSERT_TRUE(engine->trace().Open(tracePath, [] { return 0; }));
    // This is the last moment to fill the new run's store: the engine exists, but no component of
    // the scene has read a preference yet.
    if (beforeLoad) beforeLoad();
    mc = LoadGameScene();
    ASSERT_NE(mc, nullptr);
    Frame();
    // Events sent by the load and the first frame are counted here so that Events can skip them.
    // Each OpenScene takes the count anew.
    startEvents = AllEvents().size();
  }
  // A new run whose store has `key` from an earlier one.
  void RestartWith(const std::string& language, const char* key) {
    OpenScene(language, "", [&] { ink::PrefsOf(*engine).SetInt(key, 1); });
  }

  // The analytics events since the scene opened.
  std::vector<std::string> Events() {
    std::vector<std::string> all = AllEvents();
    return std::vector<std::string>(all.begin() + static_cast<long>(startEvents), all.end());
  }
  std::vector<std::string> AllEvents() {
    // Records may still be buffered, so they are flushed before the file is read back.
    engine->trace().Flush();
    std::vector<std::string> events;
    // The defaults let records without these fields pass as empty text, so they are skipped
    // instead of throwing.
    for (const nlohmann::json& r : ReadTrace(tracePath))
      if (r.value("kind", "") == "analytics") events.push_back(r.value("event", ""));
    return events;
  }
  // Adding 0.5 rounds to the nearest frame. With a step of 1/30 s, 3.2 seconds make 96 frames,
  // where plain truncation could lose one if the division lands just below.
  void Seconds(double seconds) { Frame(static_cast<int>(seconds / kStep + 0.5)); }
  // Pictures are saved only when the environment names a folder; no check depends on them.
  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("INK_SHOT_DIR"))
      display->SaveScreenshot(fs::path(dir) / name);
  }
  void CloseAd() {
    // An ad may or may not follow the win, so having none to close is not a failure.
    if (!mc->isAdCovering()) return;
    Seconds(3.2);
    TapWidget("Ad Overlay/Card/Close");
  }
  // Wins level `from` of the long mode and continues to the next one.
  void WinAndContinue(int from) {
    // The mode behind the Draw button is pointed at the Long folder: the path is completed with
    // the level number, and the count of 101 makes level 101 the last. The current level is set
    // before the tap on Start, which opens it. The win is then declared directly, without playing
    // the level.
    QW_Mode* mode = mc->modes->GetMode(1);
    mode->levelPath = "Levels/Long/Level";
    mode->countLevels = 101;
    mode->SetCurrentLevel(from);
    TapWidget("UI Root/Start Window/Draw Mode/Start");
    mc->gameOver->GameOver(true, GameOverType::Win_Home, 1);
    Seconds(1.7);
    TapWidget("UI Root/Win Window/Card/Continue");
    CloseAd();
  }
  std::string Star(int n) const {
    return std::string(kRate) + "/Card/Stars/Star" + std::to_string(n);
  }
  bool StarLit(int n) const { return Active(Star(n) + "/Active"); }

  fs::path root;
  fs::path tracePath;
  size_t startEvents = 0;
  QW_MainController* mc = nullptr;
};

TEST_F(RetentionSceneTest, ContinuingToALevelAboveAHundredAsksOnceForARating) {
  OpenScene();
  WinAndContinue(99);
  EXPECT_EQ(mc->levelsController->currentLevel(), 100);
  // Reaching level 100 is not enough; only a level above it asks.
  EXPECT_FALSE(Active(kRate));
  // WinAndContinue begins with a button of the start window, so the game has to be back there
  // before the second win.
  mc->SetState(QW_MainController_State::StartMenu);
  Frame();
  WinAndContinue(100);
  EXPECT_EQ(mc->levelsController->lastLoadedLevelPath, "Levels/Long/Level101");
  ASSERT_TRUE(Active(kRate));
  // The key is stored as soon as the window opens, so a player who leaves without answering is not
  // asked again either.
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(StarsRateController::kShownKey), 1);
  Seconds(2);  // the coins of the win have flown in
  Shot("star_rating.png");
  TapWidget(std::string(kRate) + "/Card/Close");
  EXPECT_FALSE(Active(kRate));
  EXPECT_EQ(engine->Find(kRate), nullptr);  // destroyed
  EXPECT_EQ(Events().back(), "RateClose");
  // Asked once per installation: not again in this run, nor in the next.
  StarsRateController::Instance()->OpenRateWindow();
  EXPECT_EQ(engine->Find(kRate), nullptr);
  // The new run gets only the stored key, set before its scene loads, which shows that the key
  // alone is enough to keep the window shut.
  RestartWith("en", StarsRateController::kShownKey);
  StarsRateController::Instance()->OpenRateWindow();
  EXPECT_FALSE(Active(kRate));
}

TEST_F(RetentionSceneTest, StarsLightUpToTheChosenOneAndOnlyTheTopRatingOpensTheStore) {
  struct Case {
    int stars;
    bool store;
  };
  // Both cases can open the window, although it is asked once per installation, because each
  // OpenScene starts a run whose store does not have the key.
  for (Case c : {Case{3, false}, Case{5, true}}) {
    SCOPED_TRACE(c.stars);
    OpenScene("ru");
    StarsRateController::Instance()->OpenRateWindow();
    ASSERT_TRUE(Active(kRate));
    EXPECT_EQ(Text(std::string(kRate) + "/Card/Title"), "Нравится игра?");
    TapWidget(Star(c.stars));
    TapWidget(Star(1));  // a second star is ignored
    EXPECT_TRUE(Active(std::string(kRate) + "/Card/Thanks"));
    EXPECT_FALSE(Active(std::string(kRate) + "/Card/Question"));
    // Exactly one event, for the first tap: the tap on star 1 neither changes the rating nor is
    // reported.
    EXPECT_EQ(Events(), std::vector<std::string>{"RateStar_" + std::to_string(c.stars)});
    // One star every 0.2 s (the first at once; the second tap came a frame later).
    EXPECT_TRUE(StarLit(1));
    Seconds(0.2);
    EXPECT_TRUE(StarLit(2));
    if (c.stars == 3) {
      EXPECT_FALSE(StarLit(4));
      Shot("star_rating_thanks_ru.png");
    }
    // For three stars this waits 0.2 * 1 + 0.1 = 0.3 s, 0.5 s in all, and the third star lights at
    // 0.4. For five it is 0.7 s, 0.9 in all, and the fifth lights at 0.8.
    Seconds(0.2 * (c.stars - 2) + 0.1);
    EXPECT_TRUE(StarLit(c.stars));
    if (c.store) {
      // About a second after the tap the top rating has opened the store and removed its window,
      // with no long wait on the thanks.
      Seconds(0.15);
      EXPECT_EQ(device->openedUrls(), std::vector<std::string>{"https://inkpaw.example.org/store"});
      EXPECT_EQ(engine->Find(kRate), nullptr);
      continue;
    }
    EXPECT_TRUE(device->openedUrls().empty());
    // This reaches about 2.3 s after the tap, with the thanks still up; 0.4 s later the window is
    // gone. A lower rating thus keeps its thanks for around two seconds after the last star and
    // never opens the store.
    Seconds(1.8);
    EXPECT_TRUE(Active(kRate));
    Seconds(0.4);
    EXPECT_EQ(engine->Find(kRate), nullptr);
    EXPECT_TRUE(device->openedUrls().empty());
  }
}

TEST_F(RetentionSceneTest, NoStoreAddressRemovesTheRating) {
  OpenScene("en", "\"\"");
  Frame();
  EXPECT_EQ(StarsRateController::Instance(), nullptr);
  EXPECT_EQ(engine->Find("Main Controller/Stars Rate"), nullptr);
  // The same win that asks for a rating elsewhere must pass quietly here, with no controller to
  // call.
  WinAndContinue(100);
  EXPECT_FALSE(Active(kRate));
}

TEST_F(RetentionSceneTest, ChannelButtonPaysFiveHundredOnceASecondAfterTheFirstPress) {
  OpenScene();
  EXPECT_EQ(Text(std::string(kChannel) + "/Caption"), "Subscribe to receive a reward");
  EXPECT_EQ(Text(std::string(kChannel) + "/Reward/Amount"), "+500");
  Shot("channel_button.png");
  TapWidget(kChannel);
  TapWidget(kChannel);  // during the second: ignored
  EXPECT_EQ(device->openedUrls(), std::vector<std::string>{"https://inkpaw.example.org/channel"});
  EXPECT_EQ(Events(), std::vector<std::string>{"TelegramReward_EN"});
  // The reward is due one second after the press: at 0.8 s nothing is stored yet, and 0.3 s later
  // the key and both texts have changed.
  Seconds(0.8);
  EXPECT_FALSE(ink::PrefsOf(*engine).HasKey(TelegramButton::kRewardKey));
  Seconds(0.3);
  EXPECT_EQ(ink::PrefsOf(*engine).GetInt(TelegramButton::kRewardKey), 1);
  EXPECT_EQ(Text(std::string(kChannel) + "/Caption"), "Go to channel");
  EXPECT_EQ(Text(std::string(kChannel) + "/Reward/Amount"), "Reward received!");
  Seconds(2);  // the coins fly in
  // The balance is read only after the coins have had time to arrive, because the key is stored at
  // the payment's start.
  EXPECT_EQ(RewardedVideoController::Instance()->currency, 500);
  // After the reward: the channel opens and the event is sent, nothing more is paid.
  TapWidget(kChannel);
  // 2.5 s covers the one-second delay and the coins' flight, so a second payment would show in the
  // balance by now.
  Seconds(2.5);
  EXPECT_EQ(device->openedUrls().size(), 2u);
  EXPECT_EQ(Events(), (std::vector<std::string>{"TelegramReward_EN", "TelegramReward_EN"}));
  EXPECT_EQ(RewardedVideoController::Instance()->currency, 500);
}

TEST_F(RetentionSceneTest, ChannelButtonAfterARestartShowsTheRewardTakenInRussian) {
  OpenScene("ru");
  EXPECT_EQ(Text(std::string(kChannel) + "/Caption"), "Подпишись, чтобы получить награду");
  RestartWith("ru", TelegramButton::kRewardKey);
  EXPECT_EQ(Text(std::string(kChannel) + "/Caption"), "Перейти на канал");
  EXPECT_EQ(Text(std::string(kChannel) + "/Reward/Amount"), "Награда получена!");
  TapWidget(kChannel);
  Seconds(2);
  // The address and the event's ending both follow the language: the Russian player gets a channel
  // and an event name of their own. The list holds one entry because the first run pressed
  // nothing.
  EXPECT_EQ(device->openedUrls(),
            std::vector<std::string>{"https://inkpaw.example.org/channel-ru"});
  EXPECT_EQ(Events(), std::vector<std::string>{"TelegramReward_RU"});
  // Only the key was carried into this run, not the coins, so any balance above zero would be a
  // second payment.
  EXPECT_EQ(RewardedVideoController::Instance()->currency, 0);
}

}  // namespace
}  // namespace inkpaw::test
