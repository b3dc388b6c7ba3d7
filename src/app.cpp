#include "src/app.h"

#include <cstdio>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefs_store.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings.h"
#include "platform/services/paths.h"

namespace inkpaw {

namespace {
constexpr double kHeadlessStep = 1.0 / 30.0;
}

App::App(std::filesystem::path programPath) : programPath_(std::move(programPath)) {}

App::~App() = default;

void App::Fail(const std::string& line) {
  std::fprintf(stderr, "inkpaw: %s\n", line.c_str());
}

int App::Run(const Options& options) {
  if (!Setup(options)) return 2;
  if (options.headless) {
    RunHeadless(options);
  } else {
    // The window back end takes over here once it is in; until then the game runs headless.
    RunHeadless(options);
  }
  Shutdown();
  return 0;
}

bool App::Setup(const Options& options) {
  assets_ = ink::FindAssetsFolder(options.assetsDir, programPath_);
  if (assets_.empty()) {
    Fail(options.assetsDir.empty() ? "cannot find the assets folder (use --assets DIR)"
                                   : "assets folder " + options.assetsDir.string() + " not found");
    return false;
  }
  engine_ = std::make_unique<ink::Engine>();
  if (!options.trace.empty() && !engine_->trace().Open(options.trace, [e = engine_.get()] {
        return e->time().frameCount();
      })) {
    Fail("cannot write the trace file " + options.trace.string());
    return false;
  }
  if (!LoadSettings(options) || !OpenStore(options)) return false;

  ink::Clock& clock = engine_->clock();
  if (options.now) {
    // Headless runs read the clock off the frame steps, so they see the same dates every time.
    if (options.headless)
      clock.SetElapsedSource([e = engine_.get()] { return e->time().unscaledTime(); });
    clock.StartAt(*options.now);
  }
  return OpenScene(options);
}

bool App::LoadSettings(const Options& options) {
  ink::Settings& settings = engine_->settings();
  std::string error;
  if (!settings.Load(assets_ / "settings.json", &error)) {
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
  auto store = std::make_unique<ink::PrefsStore>();
  store->Open(dir / "prefs.db");  // a broken store is moved aside and the game starts empty
  engine_->SetPrefs(std::move(store));
  return true;
}

bool App::OpenScene(const Options& options) {
  auto resources = std::make_unique<ink::Resources>(assets_ / "resources");
  resources->SetScenesRoot(assets_ / "scenes");
  engine_->SetResources(std::move(resources));
  std::string scene =
      options.scene.empty() ? engine_->settings().GetString("startScene", "Game") : options.scene;
  if (!ink::LoadScene(*engine_, scene)) {
    Fail("cannot open the scene \"" + scene + "\" from " + (assets_ / "scenes").string());
    return false;
  }
  return true;
}

void App::RunHeadless(const Options& options) {
  double step =
      options.fixedDt.value_or(engine_->settings().GetDouble("headlessFrameStep", kHeadlessStep));
  for (int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
    engine_->Step(step);
    if (engine_->quitRequested()) break;
  }
}

void App::Shutdown() {
  if (!engine_) return;
  engine_->Quit();
  engine_.reset();
}

}  // namespace inkpaw
