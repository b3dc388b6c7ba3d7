#pragma once
// The components scenes place to switch scenes (through the engine's SceneManager, behind the
// LoadingScreen when there is one). No code of the game calls them; scenes configure them.
//
//   SceneLoader            single instance kept across scene changes: unloads one scene and loads
//                          another on request, one request at a time (others are dropped)
//   LoadSceneGame          loads a scene on its first frame (or on LoadScene) and feeds the real
//                          progress to the loading screen
//   LoadSceneOnStart       loads a scene on its first frame, optionally additive, and can take
//                          the loading screen away once it is loaded
//   LoadLevelOnStartAsync  loads a scene on its first frame
//   LoadLevelOnClickAsync  loads a scene when its object is clicked, with a simulated progress
// Each does nothing when its scene name is empty.

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/ui/widget.h"

namespace ink {
class SceneManager;
}

namespace inkpaw {

class SceneLoader : public ink::Component {
  INK_COMPONENT(SceneLoader, ink::Component)

 public:
  bool isKeepAcrossScenes = true;

  static SceneLoader* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  // Ignored while a request runs. Unloading the only open scene opens an empty one, "Empty",
  // first. Data calls LoadNewLevel with a scene name: a single-mode load.
  void LoadNewLevel(const std::string& loadScene, bool isAdditive);
  void LoadNewLevel(const std::string& unloadScene, const std::string& loadScene, bool isAdditive);
  bool isLoadingNow() const { return isLoadingNow_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadNewLevelSingle(const std::string& loadScene) { LoadNewLevel(loadScene, false); }
  ink::Routine Load_Cor(std::string unloadScene, std::string loadScene, bool isAdditive);

  bool isLoadingNow_ = false;

  static ink::Ref<SceneLoader> instance_;
};

class LoadSceneGame : public ink::Component {
  INK_COMPONENT(LoadSceneGame, ink::Component)

 public:
  bool isLoadOnStart = true;
  std::string sceneName;

  void LoadScene();
  void Start() override;

 private:
  ink::Routine Load_Cor();
};

class LoadSceneOnStart : public ink::Component {
  INK_COMPONENT(LoadSceneOnStart, ink::Component)

 public:
  std::string levelName;
  bool isAdditive = false;
  bool isDestoyLoadingScreenAfterLoad = false;

  void Start() override;

 private:
  ink::Routine Load_Cor();
};

class LoadLevelOnStartAsync : public ink::Component {
  INK_COMPONENT(LoadLevelOnStartAsync, ink::Component)

 public:
  std::string levelName;

  void Start() override;

 private:
  ink::Routine Load_Cor();
};

class LoadLevelOnClickAsync : public ink::Component, public ink::UIPointerHandler {
  INK_COMPONENT(LoadLevelOnClickAsync, ink::Component)

 public:
  std::string levelName;
  bool isAdditive = false;

  void OnUIClick() override;

 private:
  ink::Routine Load_Cor();
};

}  // namespace inkpaw
