/*
 * Turns a mode's current level number into a live level and moves the player through the numbers.
 * The LoadLevel state leads to LoadLevel(), which removes the old level, finds the template by
 * prefix plus number, instantiates it, sets the background and switches the state to Game. The
 * template is kept together with lastLoadedLevelPath, so a replay of the same level skips the
 * lookup. Winning advances the stored number, while a reset and the start setting request the
 * LoadLevel state.
 */
#include "game/flow/levels_controller.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "ads/ads_manager.h"
#include "ads/disable_ads.h"
#include "game/drawing/draw_helper.h"
#include "game/flow/game_over.h"
#include "game/flow/levels_list.h"
#include "game/flow/main_controller.h"
#include "game/flow/modes.h"
#include "game/level/level.h"
#include "game/mechanisms/liquid.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/settings.h"
#include "platform/data/template.h"
#include "platform/render/renderer.h"
#include "platform/ui/label.h"
#include "shell/localization.h"
#include "shell/resources_loader.h"

namespace inkpaw {
namespace {

using State = QW_MainController_State;

}  // namespace

std::string LevelNumberText(std::string_view textName, int number) {
  const LanguageTexts* texts = LanguageTexts::Require();
  return texts ? texts->Format(textName, {std::to_string(number)}) : std::to_string(number);
}

// ---- QW_LevelsController --------------------------------------------------------------------

QW_MainController* QW_LevelsController::Controller() const {
  QW_MainController* main = mc.get();
  if (!main) ink::Log::Error("mc == null");
  return main;
}

// Gives nullptr, without a log line, at the first empty link from controller to current mode. The
// getters below then fall back to "", 0 and 1.
static QW_Mode* CurrentModeOf(const ink::Ref<QW_MainController>& mc) {
  QW_MainController* main = mc.get();
  QW_Modes* modes = main ? main->modes.get() : nullptr;
  return modes ? modes->curMode.get() : nullptr;
}

std::string QW_LevelsController::levelPath() const {
  const QW_Mode* mode = CurrentModeOf(mc);
  return mode ? mode->levelPath : std::string();
}

int QW_LevelsController::countLevels() const {
  const QW_Mode* mode = CurrentModeOf(mc);
  return mode ? mode->countLevels : 0;
}

int QW_LevelsController::currentLevel() const {
  const QW_Mode* mode = CurrentModeOf(mc);
  return mode ? mode->currentLevel() : 1;
}

void QW_LevelsController::SetCurrentLevel(int value) {
  QW_Mode* mode = CurrentModeOf(mc);
  if (!mode) {
    ink::Log::Error("curMode == null");
    return;
  }
  mode->SetCurrentLevel(value);
  // The label reads the number back from the mode, which may have clamped it: with 10 levels,
  // setting 11 stores and shows 10.
  if (ink::Label* label = curLevelLabelUI.get())
    label->SetText(LevelNumberText(levelText, mode->currentLevel()));
}

std::string QW_LevelsController::PathOf(int number) const {
  return levelPath() + std::to_string(number);
}

void QW_LevelsController::LoadLevel() {
  QW_MainController* main = Controller();
  if (!main) return;
  // When a placed level is found, DevelopmentFirstCheck has already chosen StartMenu, so the load
  // ends here.
  if (_debug_FirstCheck && DevelopmentFirstCheck()) return;
  if (!CurrentModeOf(mc)) {
    ink::Log::Error("curMode == null");
    return;
  }
  // Writing the number back to itself clamps a stored value that is out of range, say 12 in a mode
  // of 10, and refreshes the label before the number is used.
  SetCurrentLevel(currentLevel());
  // Runs before the template lookup overwrites lastLoadedLevelPath, so that the removal record
  // still names the outgoing level.
  UnLoadCurrentLevel();
  // Catches a mode without levels: countLevels 0 is below the default level 1.
  if (countLevels() < currentLevel()) {
    ink::Log::Error("Wrong Level !!!");
    return;
  }
  // LoadLevelTemplate builds its path from loadedLevel and ignores its argument, so this must be
  // set first.
  loadedLevel = currentLevel();
  UpdateSkipButton();
  const std::string path = PathOf(loadedLevel);
  // The path test replaces a template kept from another level. The null test repeats a lookup that
  // failed earlier, when the path was recorded but no template came back.
  if (!levelTemplate || lastLoadedLevelPath != path) levelTemplate = LoadLevelTemplate(path);
  if (!BuildLevel(path)) return;
  ObjectsForLiquid_SetActive(QW_Liquid::IsHaveLiquids(*level));
  ApplyBackground();
  if (QW_DrawHelper* draw = main->drawHelper.get())
    draw->Init(dynamic_cast<QW_LevelWithDraw*>(level.get()));
  // Comes last, so that the Game state begins with the level, its liquid objects, the background
  // and the drawing helper set up.
  main->SetState(State::Game);
}

// Only on the first load: a level placed in the scene while authoring is taken as the current
// level, and a switched-off copy of it as the template.
bool QW_LevelsController::DevelopmentFirstCheck() {
  _debug_FirstCheck = false;
  QW_Level* placed = engine().FindObjectOfType<QW_Level>();
  if (!placed) return false;
  level = placed;
  ink::Json copy = ink::Serialize(placed->gameObject());
  // Objects made from this copy start switched off, and BuildLevel switches them on.
  copy["active"] = false;
  levelTemplate = std::make_shared<const ink::Template>(placed->gameObject().name(), copy);
  mc->SetState(State::StartMenu);
  return true;
}

// The early return leaves the button as it was. Otherwise it shows on every level but the last:
// with 10 levels, on 1 to 9.
void QW_LevelsController::UpdateSkipButton() {
  // With the ad configuration holder the button follows the level only while rewarded videos
  // are in use; without the holder it always does.
  const DisableAds_Main* ads = DisableAds_Main::Instance();
  if (ads && !ads->isVideo) return;
  if (ink::GameObject* button = btnSkipLevel.get())
    button->SetActive(currentLevel() != countLevels());
}

std::shared_ptr<const ink::Template> QW_LevelsController::LoadLevelTemplate(
    const std::string& /*fullPath: always levelPath + loadedLevel*/) {
  lastLoadedLevelPath = PathOf(loadedLevel);
  ink::Resources::TemplateLookup found =
      ResourcesLoader::FindTemplate(engine(), lastLoadedLevelPath);
  if (found.tmpl) return found.tmpl;
  const std::string name = "Level template " + ink::Quote(lastLoadedLevelPath);
  if (found.status == ink::Resources::Status::Missing) {
    ink::Log::Error(name + " not found");
  } else {
    ink::Log::Error(name + ": " + found.error.text());
  }
  return nullptr;
}

// Creates the level from the kept template; false (with an error naming the path) when there is
// no template or its root carries no QW_Level. The trace's "level built" record carries the
// time the build took ("ms": the objects made, woken and enabled), the one field of a trace that
// differs from run to run.
bool QW_LevelsController::BuildLevel(const std::string& path) {
  if (!levelTemplate) return false;  // LoadLevelTemplate has said why
  const auto start = std::chrono::steady_clock::now();
  ink::GameObject* root = ink::Instantiate(engine(), *levelTemplate);
  if (!root) {
    ink::Log::Error("Level template " + ink::Quote(path) + " is not an object");
    return false;
  }
  // The template taken by DevelopmentFirstCheck is stored switched off, so the root has to be
  // turned on here.
  root->SetActive(true);
  QW_Level* built = root->GetComponent<QW_Level>();
  if (!built) {
    ink::Log::Error("Level template " + ink::Quote(path) + " has no QW_Level on its root");
    // The rejected object is destroyed at once, because level does not refer to it and
    // UnLoadCurrentLevel would not find it.
    engine().DestroyImmediate(*root);
    return false;
  }
  level = built;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  engine().trace().Write(
      "level",
      {{"event", std::string("built")}, {"path", path}, {"ms", std::round(ms * 1000) / 1000}});
  return true;
}

// The background renderers share backgroundMaterial. The first change gives them one copy of it
// to share instead, and every change sets that copy's main texture, so they all draw the new one.
void QW_LevelsController::ApplyBackground() {
  if (!backgroundMaterial || backgroundSprites.empty()) return;
  // The remainder wraps the list: with 4 sprites, level 3 uses index 3, level 4 index 0 and level
  // 5 index 1.
  const size_t index = static_cast<size_t>(currentLevel()) % backgroundSprites.size();
  const std::shared_ptr<const ink::Sprite>& texture = backgroundSprites[index];
  if (!texture) return;
  if (!_background) _background = std::make_shared<ink::Material>(*backgroundMaterial);
  // Repeated for each level, since a new level may bring renderers that still hold the original
  // material. Those already switched fail the comparison, and those with a material instance of
  // their own are left alone.
  for (ink::Renderer* r : engine().FindObjectsOfType<ink::Renderer>(true))
    if (r->sharedMaterial() == backgroundMaterial && !r->hasMaterialInstance())
      r->SetSharedMaterial(_background);
  _background->textures["_MainTex"].texture = texture->path;
}

void QW_LevelsController::Start() {
  const std::string path = ink::SettingsOf(engine()).GetString(kStartLevelSetting);
  if (!path.empty()) PlayLevelAtPath(path);
}

std::optional<QW_LevelsController::LevelAtPath> QW_LevelsController::FindLevelAtPath(
    const std::string& path) const {
  const QW_MainController* main = mc.get();
  const QW_Modes* modes = main ? main->modes.get() : nullptr;
  if (!modes) return std::nullopt;
  for (size_t i = 0; i < modes->modes.size(); ++i) {
    const QW_Mode* mode = modes->modes[i].get();
    if (!mode || mode->levelPath.empty() || !path.starts_with(mode->levelPath)) continue;
    const std::string rest = path.substr(mode->levelPath.size());
    int number = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // The whole tail must be a number the mode has: with 10 levels "3" passes, while "", "3x", "0"
    // and "11" send the search on to the next mode.
    if (ec != std::errc() || end != rest.data() + rest.size() || number < 1 ||
        number > mode->countLevels)
      continue;
    return LevelAtPath{static_cast<int>(i), number};
  }
  return std::nullopt;
}

std::string QW_LevelsController::DescribeLevels() const {
  const QW_MainController* main = mc.get();
  const QW_Modes* modes = main ? main->modes.get() : nullptr;
  std::string out;
  for (const auto& ref : modes ? modes->modes : std::vector<ink::Ref<QW_Mode>>{}) {
    const QW_Mode* mode = ref.get();
    if (!mode || mode->levelPath.empty() || mode->countLevels < 1) continue;
    if (!out.empty()) out += ", ";
    out += mode->levelPath + "1.." + std::to_string(mode->countLevels);
  }
  return out.empty() ? "no mode has levels" : out;
}

bool QW_LevelsController::PlayLevelAtPath(const std::string& path) {
  QW_MainController* main = Controller();
  const std::optional<LevelAtPath> found = main ? FindLevelAtPath(path) : std::nullopt;
  if (!found) {
    if (main) ink::Log::Error("No mode has the level " + ink::Quote(path));
    return false;
  }
  // The mode comes first, because SetCurrentLevel writes to whichever mode is current. A found
  // level implies that main->modes is set.
  main->modes->SetModeIndex(found->mode);
  SetCurrentLevel(found->number);
  main->SetState(QW_MainController_State::LoadLevel);
  return true;
}

// With no level up this just clears the reference, so callers need no check. The template is kept
// for a rebuild.
void QW_LevelsController::UnLoadCurrentLevel() {
  if (QW_Level* current = level.get()) {
    engine().trace().Write("level",
                           {{"event", std::string("removed")}, {"path", lastLoadedLevelPath}});
    engine().DestroyImmediate(current->gameObject());
  }
  level.Reset();
}

void QW_LevelsController::ObjectsForLiquid_SetActive(bool active) {
  for (const auto& o : objectsForLiquid)
    if (ink::GameObject* object = o.get()) object->SetActive(active);
}

void QW_LevelsController::LevelCompleted() {
  QW_MainController* main = Controller();
  // The record and the last-level test below both need the number just won, so they come before
  // the advance.
  if (QW_ListOfLevels* list = main ? main->listOfLevels.get() : nullptr) {
    list->SetLastPassedLevel(currentLevel());
  } else if (main) {
    ink::Log::Error("listOfLevels == null");
  }
  if (currentLevel() == countLevels() && main)
    if (QW_GameOver* over = main->gameOver.get()) over->isNeedOpenWindowWithLevels = true;
  // On the last level the mode clamps this back, 11 to 10 in a mode of 10, so that level stays
  // current. Dropping the template makes the next load look it up afresh.
  SetCurrentLevel(currentLevel() + 1);
  levelTemplate.reset();
}

void QW_LevelsController::SkipLevel() {
  QW_MainController* main = Controller();
  QW_GameOver* over = main ? main->gameOver.get() : nullptr;
  if (!over) {
    ink::Log::Error("gameOver == null");
    return;
  }
  over->GameOver(true, QW_GameOver_GameOverType::Win_Skip, 2);
}

void QW_LevelsController::ResetLevel() {
  QW_MainController* main = Controller();
  if (!main) return;
  // LoadLevel() runs within this call, so the state read next tells whether a level was built. The
  // kept template saves the lookup.
  main->SetState(State::LoadLevel);
  // A level that could not be built leaves the state at LoadLevel: there is nothing to play.
  if (main->state == State::LoadLevel) return;
  main->SetState(State::Game);
}

void QW_LevelsController::BtnBackFromLevel() {
  QW_MainController* main = Controller();
  if (!main) return;
  AdsManager::ShowInterstitial(false);
  // levelTemplate survives this, so returning to the same level rebuilds it without a lookup.
  UnLoadCurrentLevel();
  main->SetState(State::StartMenu);
}

INK_REFLECT(QW_LevelsController) {
  type.Field("mc", &QW_LevelsController::mc)
      .Field("loadedLevel", &QW_LevelsController::loadedLevel)
      .Field("level", &QW_LevelsController::level)
      .Field("lastLoadedLevelPath", &QW_LevelsController::lastLoadedLevelPath)
      .Field("objectsForLiquid", &QW_LevelsController::objectsForLiquid)
      .Field("backgroundMaterial", &QW_LevelsController::backgroundMaterial)
      .Field("backgroundSprites", &QW_LevelsController::backgroundSprites)
      .Field("curLevelLabelUI", &QW_LevelsController::curLevelLabelUI)
      .Field("levelText", &QW_LevelsController::levelText)
      .Field("btnSkipLevel", &QW_LevelsController::btnSkipLevel)
      .Field("_debug_FirstCheck", &QW_LevelsController::_debug_FirstCheck);
  type.Method("UnLoadCurrentLevel", &QW_LevelsController::UnLoadCurrentLevel)
      .Method("ObjectsForLiquid_SetActive", &QW_LevelsController::ObjectsForLiquid_SetActive)
      .Method("LevelCompleted", &QW_LevelsController::LevelCompleted)
      .Method("ResetLevel", &QW_LevelsController::ResetLevel)
      .Method("SkipLevel", &QW_LevelsController::SkipLevel)
      .Method("BtnBackFromLevel", &QW_LevelsController::BtnBackFromLevel);
}

}  // namespace inkpaw
