/*
 * Runs scene changes as coroutines on five components, each asking the engine's SceneManager for
 * an asynchronous operation and then following it. Shared helpers find the manager, start the
 * loading screen's dots and turn an operation into something to await. Requests arrive through
 * Start, a click or a method registered for data. A missing manager ends the routine with an error
 * line, while a missing loading screen costs only the display, since the load has been requested
 * by then.
 */
#include "shell/scene_loader.h"

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/data/scene_loader.h"
#include "shell/loading_screen.h"

namespace inkpaw {
namespace {

using Operation = std::shared_ptr<const ink::SceneOperation>;

ink::LoadSceneMode ModeOf(bool isAdditive) {
  return isAdditive ? ink::LoadSceneMode::Additive : ink::LoadSceneMode::Single;
}

// The engine's scene manager, or nullptr after an error line naming who asked.
ink::SceneManager* Scenes(const ink::Component& asker) {
  ink::SceneManager* scenes = ink::SceneManager::Of(asker.engine());
  if (!scenes)
    ink::Log::Error(std::string(asker.TypeName()) + " on \"" + asker.gameObject().Path() +
                    "\": the engine has no SceneManager, so no scene is loaded");
  return scenes;
}

// Starts the loading screen's dots; the screen, or nullptr when there is none.
LoadingScreen* StartDots() {
  LoadingScreen* screen = LoadingScreen::Instance();
  if (screen) screen->StartLabelAnimation();
  return screen;
}

// The lambda copies the shared pointer, so the operation stays alive for as long as the wait polls
// it.
ink::WaitUntil Finished(const Operation& op) {
  return ink::WaitUntil([op] { return op->isDone(); });
}

}  // namespace

// ---- SceneLoader ------------------------------------------------------------------------------

ink::Ref<SceneLoader> SceneLoader::instance_;

INK_REFLECT(SceneLoader) {
  type.Field("isKeepAcrossScenes", &SceneLoader::isKeepAcrossScenes);
  // The public overloads take a bool as well, so data gets the one-string LoadNewLevelSingle under
  // the name LoadNewLevel.
  type.Method("LoadNewLevel", &SceneLoader::LoadNewLevelSingle);
}

// The first instance wins: a later one, for example from a scene loaded again, destroys its own
// game object and returns before it touches instance_.
void SceneLoader::Awake() {
  if (instance_ && instance_ != this) {
    engine().Destroy(gameObject());
    return;
  }
  instance_ = this;
  if (isKeepAcrossScenes) {
    gameObject().SetParent(nullptr);
    gameObject().SetDontDestroyOnLoad(true);
  }
}

void SceneLoader::OnDestroy() {
  // A duplicate destroyed by Awake must not clear the reference to the surviving instance, hence
  // the comparison.
  if (instance_ == this) instance_.Reset();
}

void SceneLoader::LoadNewLevel(const std::string& loadScene, bool isAdditive) {
  LoadNewLevel("", loadScene, isAdditive);
}

void SceneLoader::LoadNewLevel(const std::string& unloadScene, const std::string& loadScene,
                               bool isAdditive) {
  if (isLoadingNow_) return;
  StartCoroutine(Load_Cor(unloadScene, loadScene, isAdditive));
}

// Takes the names by value because the routine outlives the call that started it, and references
// to the caller's strings could dangle across a co_await. Unload and load run one after the other:
// with "A", "B" and additive mode, B is requested only once A's unload is done. An empty name
// skips its half.
ink::Routine SceneLoader::Load_Cor(std::string unloadScene, std::string loadScene,
                                   bool isAdditive) {
  ink::SceneManager* scenes = Scenes(*this);
  if (!scenes) co_return;
  // Set after the manager check, so a request that ends there leaves the loader free for the next
  // one. It stays set across both waits.
  isLoadingNow_ = true;
  if (!unloadScene.empty()) {
    if (scenes->sceneCount() == 1) scenes->CreateScene("Empty");  // the last cannot go
    Operation unload = scenes->UnloadAsync(unloadScene);
    StartDots();
    co_await Finished(unload);
  }
  if (!loadScene.empty()) {
    Operation load = scenes->LoadAsync(loadScene, ModeOf(isAdditive));
    StartDots();
    co_await Finished(load);
  }
  isLoadingNow_ = false;
}

// ---- LoadSceneGame ----------------------------------------------------------------------------

INK_REFLECT(LoadSceneGame) {
  type.Field("isLoadOnStart", &LoadSceneGame::isLoadOnStart);
  type.Field("sceneName", &LoadSceneGame::sceneName);
  type.Method("LoadScene", &LoadSceneGame::LoadScene);
}

void LoadSceneGame::Start() {
  if (isLoadOnStart) LoadScene();
}

void LoadSceneGame::LoadScene() {
  if (!sceneName.empty()) StartCoroutine(Load_Cor());
}

// The bar follows the real progress (up to 90% while the scene is read and its assets load).
ink::Routine LoadSceneGame::Load_Cor() {
  co_await ink::EndOfFrame();
  ink::SceneManager* scenes = Scenes(*this);
  if (!scenes) co_return;
  Operation load = scenes->LoadAsync(sceneName);
  LoadingScreen* screen = StartDots();
  if (!screen) co_return;
  // The screen may be destroyed while the load runs, so the loop holds a Ref and tests it again
  // after each frame.
  ink::Ref<LoadingScreen> shown(screen);
  while (shown) {
    if (load->isDone()) {
      shown->oldValue = 0;
      co_return;
    }
    shown->UpdateProgress(load->progress());
    co_await ink::NextFrame();
  }
}

// ---- LoadSceneOnStart -------------------------------------------------------------------------

INK_REFLECT(LoadSceneOnStart) {
  type.Field("levelName", &LoadSceneOnStart::levelName);
  type.Field("isAdditive", &LoadSceneOnStart::isAdditive);
  type.Field("isDestoyLoadingScreenAfterLoad", &LoadSceneOnStart::isDestoyLoadingScreenAfterLoad);
}

void LoadSceneOnStart::Start() {
  if (!levelName.empty()) StartCoroutine(Load_Cor());
}

ink::Routine LoadSceneOnStart::Load_Cor() {
  ink::SceneManager* scenes = Scenes(*this);
  if (!scenes) co_return;
  Operation load = scenes->LoadAsync(levelName, ModeOf(isAdditive));
  if (!StartDots()) co_return;
  co_await Finished(load);
  if (!isDestoyLoadingScreenAfterLoad) co_return;
  // Looked up again, since the screen may have changed or gone during the wait.
  if (LoadingScreen* screen = LoadingScreen::Instance()) engine().Destroy(screen->gameObject());
}

// ---- LoadLevelOnStartAsync --------------------------------------------------------------------

INK_REFLECT(LoadLevelOnStartAsync) {
  type.Field("levelName", &LoadLevelOnStartAsync::levelName);
}

void LoadLevelOnStartAsync::Start() {
  if (!levelName.empty()) StartCoroutine(Load_Cor());
}

ink::Routine LoadLevelOnStartAsync::Load_Cor() {
  ink::SceneManager* scenes = Scenes(*this);
  if (!scenes) co_return;
  Operation load = scenes->LoadAsync(levelName);
  if (StartDots()) co_await Finished(load);
}

// ---- LoadLevelOnClickAsync --------------------------------------------------------------------

INK_REFLECT(LoadLevelOnClickAsync) {
  type.Field("levelName", &LoadLevelOnClickAsync::levelName);
  type.Field("isAdditive", &LoadLevelOnClickAsync::isAdditive);
}

void LoadLevelOnClickAsync::OnUIClick() {
  if (!levelName.empty()) StartCoroutine(Load_Cor());
}

ink::Routine LoadLevelOnClickAsync::Load_Cor() {
  ink::SceneManager* scenes = Scenes(*this);
  if (!scenes) co_return;
  Operation load = scenes->LoadAsync(levelName, ModeOf(isAdditive));
  LoadingScreen* screen = StartDots();
  if (!screen) co_return;
  ink::Ref<LoadingScreen> shown(screen);
  // Runs beside this routine: one coroutine moves the bar while this one waits for the real
  // operation and then resets oldValue if the screen still exists.
  StartCoroutine(LoadingScreen::SimpleProgressUpdate(shown));
  co_await Finished(load);
  if (shown) shown->oldValue = 0;
}

}  // namespace inkpaw
