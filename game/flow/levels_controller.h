#pragma once
// QW_LevelsController builds the current level of the current mode from its template, tears it
// down and counts progress.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/level.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"

namespace ink {
class Label;
class Template;
}  // namespace ink

namespace inkpaw {

class QW_MainController;

// A level number in the words of the scene's LanguageTexts entry `textName` ("Level 7",
// "7 уровень"); the number alone, after an error line, without LanguageTexts.
std::string LevelNumberText(std::string_view textName, int number);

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
  // The scene's LanguageTexts entry for the level label, "{0}" the number.
  std::string levelText = "Level";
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

}  // namespace inkpaw
