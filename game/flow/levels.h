#pragma once
// Levels, modes and level loading. A mode names the resource folder prefix of its levels, how many
// it has and the postfix that keeps its progress apart in the store. QW_LevelsController builds
// the current level of the current mode from its template, tears it down and counts progress.
// QW_Level is the base component on the root of every level template.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"
#include "platform/data/resources.h"

namespace ink {
class Engine;
class Label;
class Template;
}  // namespace ink

namespace inkpaw {

class QW_MainController;
class QW_Player;

// Loads templates, materials and sprites by resource path from the engine's packaged resources.
// Each call is one lookup; the resources keep what they loaded.
class ResourcesLoader {
 public:
  // nullptr, with the resources' error line, when there is none.
  static std::shared_ptr<const ink::Template> LoadTemplate(ink::Engine& engine,
                                                           std::string_view path);
  static std::shared_ptr<const ink::Material> LoadMaterial(ink::Engine& engine,
                                                           std::string_view path);
  static std::shared_ptr<const ink::Sprite> LoadSprite(ink::Engine& engine, std::string_view path);
  // The template with the reason when it is missing, for callers that report it themselves.
  static ink::Resources::TemplateLookup FindTemplate(ink::Engine& engine, std::string_view path);
};

// One game mode: its levels' resource prefix, their count and its store postfix.
class QW_Mode : public ink::Component {
  INK_COMPONENT(QW_Mode, ink::Component)

 public:
  std::string prefsPostfix;
  std::string levelPath;
  int countLevels = 0;

  // Stored under "QW_LevelsController_currentLevel" + prefsPostfix; 1 when absent. Writes are
  // clamped to [1, countLevels].
  int currentLevel() const;
  void SetCurrentLevel(int value);
  // Whether level `number` of this mode was won without skipping.
  bool IsCompletedWithoutSkip(int number) const;
  // How many of levels 1..countLevels were won without skipping.
  int CountCompletedWithoutSkip() const;
};

// The modes of the game and the current one.
class QW_Modes : public ink::Component {
  INK_COMPONENT(QW_Modes, ink::Component)

 public:
  ink::Ref<QW_MainController> mc;
  std::vector<ink::Ref<QW_Mode>> modes;
  ink::Ref<QW_Mode> curMode;
  int curModeIndex = 0;

  // The current mode's postfix; empty without a current mode.
  std::string curModePostfix() const;
  int GetModeIndex() const { return curModeIndex; }
  // The mode at `index`; nullptr after the error "Wrong Mode Index" when out of range.
  QW_Mode* GetMode(int index) const;
  // Makes the mode at `index` current; a bad index empties curMode and keeps curModeIndex.
  void SetModeIndex(int index);
};

// The base of every level root. Its first frame switches touch routing on.
class QW_Level : public ink::Component {
  INK_COMPONENT(QW_Level, ink::Component)

 public:
  // Called by game over when the level ends.
  virtual void OnGameOver() {}
  // The first QW_Player among the active objects of the level's tree, or nullptr.
  QW_Player* GetPlayer() const;
  // Whether an active liquid is in the level's tree.
  bool IsHaveLiquids() const;

 protected:
  virtual void Func_Start();

 private:
  void Start() final { Func_Start(); }
};

// Builds, removes and advances the levels of the current mode.
class QW_LevelsController : public ink::Component {
  INK_COMPONENT(QW_LevelsController, ink::Component)

 public:
  // The setting naming a level to play at once instead of the start menu (--level).
  static constexpr const char* kStartLevelSetting = "start.level";

  ink::Ref<QW_MainController> mc;
  int loadedLevel = 0;
  // The current level's template, kept for quick rebuilds.
  std::shared_ptr<const ink::Template> levelTemplate;
  ink::Ref<QW_Level> level;
  std::string lastLoadedLevelPath;
  std::vector<ink::Ref<ink::GameObject>> objectsForLiquid;
  // The background's shared material; its main texture changes per level.
  std::shared_ptr<const ink::Material> backgroundMaterial;
  std::vector<std::shared_ptr<const ink::Sprite>> backgroundSprites;
  ink::Ref<ink::Label> curLevelLabelUI;
  ink::Ref<ink::GameObject> btnSkipLevel;
  bool _debug_FirstCheck = true;

  // The current mode's resource prefix and level count ("" and 0 without a current mode).
  std::string levelPath() const;
  int countLevels() const;
  // The current mode's current level; setting it clamps, stores and refreshes the label.
  int currentLevel() const;
  void SetCurrentLevel(int value);

  // Builds the current level; called from QW_MainController::SetState(LoadLevel).
  void LoadLevel();
  std::shared_ptr<const ink::Template> LoadLevelTemplate(const std::string& fullPath);
  void UnLoadCurrentLevel();
  void ObjectsForLiquid_SetActive(bool active);
  // Records the won level and advances to the next one.
  void LevelCompleted();
  // Reports a won level of type Win_Skip, 2 s delay (the skip-level bonus after its video).
  void SkipLevel();
  void ResetLevel();
  void BtnBackFromLevel();

  // Plays the level at a resource path ("Levels/Draw/Level3") at once: the mode whose levelPath
  // prefixes it becomes current, its current level is set, and the level is built. False, with
  // an error line, when no mode has such a level. The program's --level option uses it.
  bool PlayLevelAtPath(const std::string& path);
  // The mode (its index) and the level number a resource path names, when a mode has it.
  struct LevelAtPath {
    int mode = 0;
    int number = 0;
  };
  std::optional<LevelAtPath> FindLevelAtPath(const std::string& path) const;
  // The levels the modes have, for messages: "Levels/Puzzle/Level1..3, Levels/Draw/Level1..10".
  std::string DescribeLevels() const;

  // First frame: plays the level named by the start.level setting, when there is one.
  void Start() override;

  // The material the background renderers draw with once a level set its texture.
  const ink::Material* backgroundMaterialInUse() const { return _background.get(); }

 private:
  QW_MainController* Controller() const;
  bool DevelopmentFirstCheck();
  std::string PathOf(int number) const;
  bool BuildLevel(const std::string& path);
  void ApplyBackground();
  void UpdateSkipButton();

  std::shared_ptr<ink::Material> _background;  // the copy the background renderers share
};

// Shows a one-time tutorial object.
class QW_TutorialController : public ink::Component {
  INK_COMPONENT(QW_TutorialController, ink::Component)

 public:
  ink::Ref<ink::GameObject> tutorialObj;

  // Stored as 1 or 0 under "QW_TutorialController_isWasShown".
  bool isWasShown() const;
  void SetIsWasShown(bool shown);
  // Removes the tutorial when it was shown, else shows it.
  void Init();
};

// Level-authoring aid: named groups of piece templates and the template of an empty level, all
// by resource path.
struct QW_ItemSpawnerGroup {
  std::string arrayName;
  std::vector<std::string> items;
};

class QW_ItemSpawnerHelper : public ink::Component {
  INK_COMPONENT(QW_ItemSpawnerHelper, ink::Component)

 public:
  std::vector<QW_ItemSpawnerGroup> arrays;
  std::string emptySceneTemplate;

  // Creates an object from emptySceneTemplate named "Level_"; nullptr without a template.
  ink::GameObject* SpawnScene();
  void BtnSpawnScene() { SpawnScene(); }
};

// The button group of one mode in the start menu.
class QW_ModeSelectUI : public ink::Component {
  INK_COMPONENT(QW_ModeSelectUI, ink::Component)

 public:
  ink::Ref<QW_MainController> mc;
  int modeIndex = 0;
  ink::Ref<ink::Label> curLevelLabelUI;
  ink::Ref<ink::Label> maxLevelLabelUI;
  std::string text_level_rus;
  std::string text_level_eng;
  ink::Ref<QW_Mode> mode;

  void InitUI();
  void BtnStart();
  void BtnOpenLevelsList();

  void OnEnable() override;
  void Start() override;

 private:
  bool Resolve();
};

}  // namespace inkpaw
