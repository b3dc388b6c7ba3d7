#include "src/app.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/flow/levels_controller.h"
#include "game/flow/modes.h"
#include "game/level/level_services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/headless/headless_display.h"
#include "platform/services/local_notifications.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/sdl/window_display.h"
#include "platform/services/analytics_local.h"
#include "platform/services/crash_handler.h"
#include "platform/services/device.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/paths.h"
#include "platform/ui/ui_system.h"

namespace inkpaw {

namespace {
constexpr double kHeadlessStep = 1.0 / 30.0;

// Output files may name folders that do not exist yet.
void MakeParent(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
}

// Whether `file` can be written: its folder is made and the file opened for appending; a file
// made only for the check is removed again. Otherwise `why` says what stopped it.
bool CanWrite(const std::filesystem::path& file, std::string& why) {
  MakeParent(file);
  std::error_code ec;
  const bool existed = std::filesystem::exists(file, ec);
  errno = 0;
  std::FILE* f = std::fopen(file.c_str(), "ab");
  if (!f) {
    why = errno ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  std::fclose(f);
  if (!existed) std::filesystem::remove(file, ec);
  return true;
}
}  // namespace

App::App(std::filesystem::path programPath) : programPath_(std::move(programPath)) {}

App::~App() {
  Shutdown();
}

void App::Fail(const std::string& line) {
  std::fprintf(stderr, "inkpaw: %s\n", line.c_str());
}

int App::Run(const Options& options) {
  if (int status = Setup(options)) return status;
  Loop(options);
  Shutdown();
  return 0;
}

int App::Setup(const Options& options) {
  assets_ = ink::FindAssetsFolder(options.assetsDir, programPath_);
  if (assets_.empty()) {
    Fail(options.assetsDir.empty() ? "cannot find the assets folder (use --assets DIR)"
                                   : "assets folder " + options.assetsDir.string() + " not found");
    return 2;
  }
  engine_ = std::make_unique<ink::Engine>();
  engine_->AddSystem<ink::EngineData>(*engine_);  // first: the store is saved after the others go
  if (!options.trace.empty()) MakeParent(options.trace);
  if (!options.trace.empty() && !engine_->trace().Open(options.trace, [e = engine_.get()] {
        return e->time().frameCount();
      })) {
    Fail("cannot write the trace file " + options.trace.string());
    return 2;
  }
  if (!CheckOutputs(options) || !LoadSettings(options) || !OpenStore(options)) return 2;
  // From here on a crash leaves a report in the data folder (see crash_handler.h).
  ink::CrashHandler::Install(dataDir_);

  ink::Clock& clock = engine_->clock();
  if (options.now) {
    // Headless runs read the clock off the frame steps, so they see the same dates every time.
    if (options.headless)
      clock.SetElapsedSource([e = engine_.get()] { return e->time().unscaledTime(); });
    clock.StartAt(*options.now);
  }
  if (int status = OpenDisplay(options)) return status;
  if (!AddSystems(options)) return 2;
  if (!OpenScene(options)) return 2;
  return CheckStartLevel(options) ? 0 : 2;
}

// --level names a level of one of the scene's modes; anything else is a wrong option value.
bool App::CheckStartLevel(const Options& options) {
  if (options.level.empty()) return true;
  const auto controllers = engine_->FindObjectsOfType<QW_LevelsController>(true);
  if (controllers.empty()) {
    Fail("option --level: the scene has no levels to play (--level needs the game scene)");
    return false;
  }
  const QW_LevelsController& levels = *controllers.front();
  if (levels.FindLevelAtPath(options.level)) return true;
  Fail("option --level: no mode has the level \"" + options.level + "\" (the levels are " +
       levels.DescribeLevels() + ")");
  return false;
}

// The recording and the screenshots are written along the way or at the end; a place they cannot
// go is found now, before anything else is touched.
bool App::CheckOutputs(const Options& options) {
  std::string why;
  if (!options.record.empty() && !CanWrite(options.record, why)) {
    Fail("cannot write the input recording " + options.record.string() + " (" + why + ")");
    return false;
  }
  if (!options.screenshot.empty() && !CanWrite(options.screenshot, why)) {
    Fail("cannot write the screenshot file " + options.screenshot.string() + " (" + why + ")");
    return false;
  }
  if (options.screenshotEvery > 0 &&
      !CanWrite(options.screenshotDir / ".inkpaw-write-check", why)) {
    Fail("cannot write screenshots into " + options.screenshotDir.string() + " (" + why + ")");
    return false;
  }
  return true;
}

bool App::LoadSettings(const Options& options) {
  ink::Settings& settings = ink::SettingsOf(*engine_);
  std::string error;
  if (!settings.Load(assets_ / "settings.json", &error)) {
    Fail(error);
    return false;
  }
  // --level is read by the game scene's level loader as a setting.
  if (!options.level.empty() &&
      !settings.Override("start.level", nlohmann::json(options.level).dump(), &error)) {
    Fail(error);
    return false;
  }
  for (const auto& [key, value] : options.settings) {
    if (!settings.Override(key, value, &error)) {
      Fail(error);
      return false;
    }
  }
  return true;
}

bool App::OpenStore(const Options& options) {
  std::filesystem::path dir = options.dataDir.empty() ? ink::UserDataFolder() : options.dataDir;
  if (dir.empty()) {
    Fail("no per-user data folder on this system (use --data-dir DIR)");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    Fail("cannot create the data folder " + dir.string());
    return false;
  }
  dataDir_ = dir;
  auto store = std::make_unique<ink::PrefsStore>();
  // The level check's children keep their stores in its temporary folder: no need to sync them.
  store->SetSynced(ink::SettingsOf(*engine_).GetBool("store.synced", true));
  store->Open(dir / "prefs.db");  // a broken store is moved aside and the game starts empty
  ink::EngineData::Of(*engine_).SetPrefs(std::move(store));
  return true;
}

int App::OpenDisplay(const Options& options) {
  const ink::Settings& settings = ink::SettingsOf(*engine_);
  int width = options.width ? options.width : settings.GetInt("window.width", 540);
  int height = options.height ? options.height : settings.GetInt("window.height", 960);
  std::string error;
  if (options.headless) {
    // No sound card needed: sounds play on SDL's silent driver (SDL_AUDIODRIVER still wins).
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    display_ = ink::HeadlessDisplay::Create(width, height, &error);
    if (!display_) {
      Fail(error);
      return 2;
    }
    return 0;
  }
  // Touches are the pointer on a phone; on a desktop the mouse is the one finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  display_ = ink::WindowDisplay::Create(width, height, settings.GetString("window.title", "Inkpaw"),
                                        &error);
  if (!display_) {
    Fail(error + " (headless: build/inkpaw --headless --frames 300 --screenshot shot.png)");
    return 1;
  }
  display_->SetPauseHandler([e = engine_.get()](bool paused) { e->Pause(paused); });
  return 0;
}

bool App::AddSystems(const Options& options) {
  ink::Engine& e = *engine_;
  ink::InputScriptPlayer* player = nullptr;
  if (!options.input.empty()) {
    std::string error;
    auto script = ink::InputScript::Load(options.input, &error);
    if (!script) {
      Fail(error);
      return false;
    }
    // Before the input, so the events it queues are applied in the same frame.
    player = &e.AddSystem<ink::InputScriptPlayer>(e, std::move(*script));
  }
  ink::Input& input = e.AddSystem<ink::Input>();
  ink::Device& device =
      e.AddSystem<ink::Device>(e, ink::SettingsOf(e).GetString("device.language"));
  // Before the UI, so a scene built in a frame is laid out in that frame.
  e.AddSystem<ink::SceneManager>(e);
  // Headless runs draw the same random numbers every time; a window does not.
  if (!options.headless) device.Seed(std::random_device{}());
  device.SetScreenshotter([this](const std::filesystem::path& file) {
    MakeParent(file);
    return display_->SaveScreenshot(file);
  });
  e.AddSystem<ink::AudioSystem>(e);
  e.AddSystem<ink::Physics2D>(e);
  ink::RenderSystem& render = e.AddSystem<ink::RenderSystem>(e, *display_);
  // Headless, a frame is drawn only when its pixels are used: a screenshot is due.
  if (options.headless) render.SetDrawOnDemand(true);
  e.AddSystem<ink::UISystem>(e);  // after the input: it sees a press before the game field
  // The embedded ad network; after the UI, so a tap on an ad's close button is answered at once.
  e.AddSystem<ink::LocalAdNetwork>(e);
  // The embedded analytics service: its outbox and the crash reports are in the data folder.
  e.AddSystem<ink::LocalAnalytics>(e, dataDir_);
  // Reminders: kept in the data folder; a window run shows them on the desktop where it can.
  e.AddSystem<ink::LocalNotifications>(e, dataDir_,
                                       options.headless ? nullptr : ink::SessionDesktop::Detect());
  // Headless runs open no browser: the address asked for is only traced.
  if (options.headless) device.SetUrlOpener([](const std::string&) { return true; });
  if (player) {
    player->SetWidgetResolver([&e](const std::string& path) -> std::optional<ink::Vector2> {
      auto* ui = e.GetSystem<ink::UISystem>();
      return ui ? ui->WidgetScreenCenter(path) : std::nullopt;
    });
    player->SetWorldToScreen([&e](const ink::Vector3& world) {
      ink::Camera* camera = ink::Camera::Main(e);
      if (!camera) return ink::Vector2(0, 0);
      ink::Vector3 p = camera->WorldToScreenPoint(world);
      return ink::Vector2(p.x, p.y);
    });
  }
  if (!options.record.empty()) {
    MakeParent(options.record);
    std::string error;
    if (!e.AddSystem<ink::InputRecorder>(e, input).Open(options.record, &error)) {
      Fail(error);
      return false;
    }
  }
  return true;
}

bool App::OpenScene(const Options& options) {
  auto resources = std::make_unique<ink::Resources>(assets_ / "resources");
  resources->SetScenesRoot(assets_ / "scenes");
  ink::EngineData::Of(*engine_).SetResources(std::move(resources));
  // The start scene loads the game behind the loading screen; --level plays in the game scene at
  // once, as --scene opens its scene.
  const ink::Settings& settings = ink::SettingsOf(*engine_);
  std::string scene = !options.scene.empty()   ? options.scene
                      : !options.level.empty() ? settings.GetString("levelScene", "Game")
                                               : settings.GetString("startScene", "Demo");
  if (!ink::SceneManager::Of(*engine_)->Load(scene)) {
    Fail("cannot open the scene \"" + scene + "\" from " + (assets_ / "scenes").string());
    return false;
  }
  return true;
}

void App::Screenshots(const Options& options, int64_t frame, bool last) {
  if (options.screenshotEvery > 0 && frame % options.screenshotEvery == 0) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshotDir, ec);
    char name[64];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    display_->SaveScreenshot(options.screenshotDir / name);
  }
  if (last && !options.screenshot.empty()) {
    MakeParent(options.screenshot);
    display_->SaveScreenshot(options.screenshot);
  }
}

// One frame: events, the engine's frame (which draws), screenshots, then the frame is shown.
void App::Loop(const Options& options) {
  using Clock = std::chrono::steady_clock;
  const bool headless = options.headless;
  const double fixed = options.fixedDt.value_or(
      headless ? ink::SettingsOf(*engine_).GetDouble("headlessFrameStep", kHeadlessStep) : 0.0);
  ink::Input* input = engine_->GetSystem<ink::Input>();
  ink::Device* device = ink::Device::Of(*engine_);
  const ink::InputScriptPlayer* script = engine_->GetSystem<ink::InputScriptPlayer>();
  bool levelOver = false;
  double overAt = 0;  // unscaled time at which the level was over
  auto previous = Clock::now();
  for (int64_t frame = 1;; ++frame) {
    if (!display_->PumpEvents(input)) engine_->RequestQuit();
    auto now = Clock::now();
    double real = std::chrono::duration<double>(now - previous).count();
    previous = now;
    // Debug pause (a development aid in a window): frames run with no time passing until the
    // game releases it.
    bool still = device && device->debugPaused() && !headless;
    engine_->Step(still ? 0.0 : (fixed > 0 ? fixed : real));
    if (!options.crash.empty()) ink::CrashHandler::CrashForTest(options.crash);
    if (options.untilGameOver && !levelOver) {
      const QW_LevelServices* services = QW_LevelServices::Instance();
      levelOver = services && services->state == QW_LevelServices::State::GameOver;
      overAt = engine_->time().unscaledTime();
    }
    const bool overLongEnough =
        levelOver && engine_->time().unscaledTime() - overAt >= options.afterGameOver - 1e-9;
    bool last = engine_->quitRequested() || (options.frames && frame >= *options.frames) ||
                (overLongEnough && (!script || script->finished()));
    Screenshots(options, frame, last);
    display_->Present();
    if (last) break;
    int fps = engine_->time().targetFrameRate();
    if (!headless && fps > 0) {  // pace the window to the frame rate the game asks for
      auto due = now + std::chrono::duration<double>(1.0 / fps);
      std::this_thread::sleep_until(due);
    }
  }
}

void App::Shutdown() {
  if (!engine_) return;
  engine_->Quit();
  engine_.reset();
  display_.reset();
  ink::CrashHandler::Uninstall();
}

}  // namespace inkpaw
