/*
 * Plays the reward fly-in with two cooperating components. The controller opens the window,
 * creating it if needed, then has the window's component aim the icons and restart the tweens. The
 * end travels back the other way: the template's last tween calls the UI's AllAnimationEnd, which
 * clears the playing flag and calls the controller, and that raises OnEndAnimation and hides the
 * window. The link back is set by Init during creation, so it must exist before the first fly-in
 * ends.
 */
#include "shell/reward_animation.h"

#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/data/template.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widget.h"
#include "shell/resources_loader.h"
#include "shell/sounds.h"

namespace inkpaw {

// ---- SimpleAnimationAdder ------------------------------------------------------------------

void SimpleAnimationAdder::PlayAnimation_RewardMoney(int countMoney) {
  PlayReward(kTargetMoney, rewardIconMoney, countMoney);
}

void SimpleAnimationAdder::PlayAnimation_RewardCrystals(int countCrystals) {
  PlayReward(kTargetCrystals, rewardIconCrystals, countCrystals);
}

void SimpleAnimationAdder::PlayAnimation_RewardHints(int countHints) {
  PlayReward(kTargetHints, rewardIconHint, countHints);
}

// The order matters: opening the window is what fills saaUI, and the end point must be set before
// the tweens restart so that they head for the right counter. A count of 50 is shown as "+50".
void SimpleAnimationAdder::PlayReward(int targetIndex, const SpriteRef& icon, int count) {
  OpenWindow();
  SimpleAnimationAdderUI* ui = saaUI.get();
  if (!ui) return;  // OpenWindow said why
  ui->SetRewardIconsMoveTarget(targetIndex);
  ui->PlayAnimation(icon, "+" + std::to_string(count));
}

// True means that a window now exists, not that it can play. A window without
// SimpleAnimationAdderUI is kept and shown, and PlayReward stops at its null check.
bool SimpleAnimationAdder::CreateWindow() {
  const std::string where = "SimpleAnimationAdder on " + gameObject().Path();
  ink::GameObject* parent = templateParent.get();
  if (!parent) {
    ink::Log::Error(where + ": templateParent is not set");
    return false;
  }
  ink::Resources::TemplateLookup found = ResourcesLoader::FindTemplate(engine(), templatePath);
  if (!found.tmpl) {
    ink::Log::Error(where + ": no window template at \"" + templatePath + "\"");
    return false;
  }
  ink::GameObject* created = ink::Instantiate(engine(), *found.tmpl, parent);
  if (!created) {
    ink::Log::Error(where + ": the template \"" + templatePath + "\" is not an object");
    return false;
  }
  // Stored before the UI component is looked up, so OpenWindow finds this window next time and
  // does not create another.
  window.Reset(created);
  if (ink::Widget* panel = created->GetComponent<ink::Widget>()) {
    panel->leftAnchor = ink::SideAnchor::At(0);
    panel->rightAnchor = ink::SideAnchor::At(0);
    panel->bottomAnchor = ink::SideAnchor::At(0);
    panel->topAnchor = ink::SideAnchor::At(0);
  }
  saaUI.Reset(created->GetComponentInChildren<SimpleAnimationAdderUI>(true));
  if (!saaUI) {
    ink::Log::Error(where + ": the window \"" + templatePath + "\" has no SimpleAnimationAdderUI");
    return true;
  }
  // Without this link the end of the fly-in would not reach the controller, and the window would
  // stay open.
  saaUI->Init(this);
  return true;
}

void SimpleAnimationAdder::OpenWindow() {
  if (!window && !CreateWindow()) return;
  window->SetActive(true);
}

void SimpleAnimationAdder::CloseWindow() {
  if (ink::GameObject* w = window.get()) w->SetActive(false);
}

void SimpleAnimationAdder::DestroyWindow() {
  ink::GameObject* w = window.get();
  if (!w) return;
  w->SetActive(false);
  engine().Destroy(*w);
  // saaUI belongs to the destroyed window, so both references are cleared together. An empty
  // window reference is what makes OpenWindow create again.
  window.Reset();
  saaUI.Reset();
}

void SimpleAnimationAdder::AllAnimationEnd() {
  OnEndAnimation.Invoke();
  CloseWindow();
}

// ---- SimpleAnimationAdderUI ----------------------------------------------------------------

void SimpleAnimationAdderUI::Init(SimpleAnimationAdder* controller) {
  saaController.Reset(controller);
}

void SimpleAnimationAdderUI::SetRewardIconsMoveTarget(int index) {
  // With two end points, index 2 is refused. The move target then stays where it was, and
  // PlayReward still plays the fly-in towards it.
  if (index < 0 || index >= static_cast<int>(rewardIcons_MoveTargets.size())) {
    ink::Log::Error("SimpleAnimationAdderUI on " + gameObject().Path() + ": no end point " +
                    std::to_string(index));
    return;
  }
  ink::GameObject* point = rewardIcons_MoveTargets[index].get();
  ink::GameObject* target = rewardIcons_moveTarget.get();
  if (!point || !target) return;
  // Anchored end points follow the screen: lay out first so they stand where they are drawn.
  if (auto* ui = engine().GetSystem<ink::UISystem>()) ui->Layout();
  // Copies the world position, because the end point and the move target may have different
  // parents.
  target->transform().SetPosition(point->transform().position());
  AimIconTweens(*target);
}

// Gives the new end point to the position tweens that carry an icon. Null entries and other kinds
// of tween fail the cast and are skipped.
void SimpleAnimationAdderUI::AimIconTweens(const ink::GameObject& target) {
  const ink::Vector3 world = target.transform().position();
  for (const auto& t : giveRewardTweens) {
    auto* move = dynamic_cast<ink::TweenPosition*>(t.get());
    if (!move) continue;
    ink::GameObject& mover = move->gameObject();
    bool carriesIcon = false;
    // One related icon is enough. A position tween that moves something else, such as a panel,
    // keeps the end set in the template.
    for (const auto& icon : rewardIconsUI)
      if (icon && icon->gameObject().IsChildOf(mover)) carriesIcon = true;
    if (!carriesIcon) continue;
    ink::GameObject* parent = mover.parent();
    // A tween in local space needs the point in its parent's coordinates. With an unrotated,
    // unscaled parent at (100, 0, 0), the world point (300, 50, 0) becomes (200, 50, 0).
    move->to =
        (move->worldSpace || !parent) ? world : parent->transform().InverseTransformPoint(world);
  }
}

void SimpleAnimationAdderUI::PlayAnimation(const SimpleAnimationAdder::SpriteRef& rewardIcon,
                                           const std::string& rewardText) {
  // Ending the running fly-in also hides the window that PlayReward has just opened, so it is
  // opened again before the new one starts.
  if (isAnimationPlaying) {
    AllAnimationEnd();
    if (SimpleAnimationAdder* c = saaController.get()) c->OpenWindow();
  }
  // Set after the block above, since AllAnimationEnd clears it.
  isAnimationPlaying = true;
  if (rewardIcon)
    for (const auto& icon : rewardIconsUI)
      if (ink::UISprite* sprite = icon.get()) sprite->sprite = rewardIcon;
  for (const auto& t : giveRewardTweens) {
    if (ink::Tweener* tween = t.get()) {
      // Rewinding first makes finished and half-played tweens alike start from their beginning.
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  }
  if (ink::Label* label = rewardLabelUI.get()) label->SetText(rewardText);
}

void SimpleAnimationAdderUI::AllAnimationEnd() {
  // Cleared before the controller is told, so OnEndAnimation listeners already see this fly-in as
  // finished.
  isAnimationPlaying = false;
  if (SimpleAnimationAdder* c = saaController.get()) c->AllAnimationEnd();
}

void SimpleAnimationAdderUI::IconLanded() {
  // With no sound controller the icon lands silently.
  if (QW_SoundController* sounds = QW_SoundController::Instance()) sounds->PlayCoinLand();
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(SimpleAnimationAdder) {
  type.Field("templateParent", &SimpleAnimationAdder::templateParent);
  type.Field("templatePath", &SimpleAnimationAdder::templatePath);
  type.Field("rewardIconMoney", &SimpleAnimationAdder::rewardIconMoney);
  type.Field("rewardIconCrystals", &SimpleAnimationAdder::rewardIconCrystals);
  type.Field("rewardIconHint", &SimpleAnimationAdder::rewardIconHint);
  type.Method("PlayAnimation_RewardMoney", &SimpleAnimationAdder::PlayAnimation_RewardMoney);
  type.Method("PlayAnimation_RewardCrystals", &SimpleAnimationAdder::PlayAnimation_RewardCrystals);
  type.Method("PlayAnimation_RewardHints", &SimpleAnimationAdder::PlayAnimation_RewardHints);
  type.Method("OpenWindow", &SimpleAnimationAdder::OpenWindow);
  type.Method("CloseWindow", &SimpleAnimationAdder::CloseWindow);
  type.Method("DestroyWindow", &SimpleAnimationAdder::DestroyWindow);
  type.Method("AllAnimationEnd", &SimpleAnimationAdder::AllAnimationEnd);
}

INK_REFLECT(SimpleAnimationAdderUI) {
  type.Field("giveRewardTweens", &SimpleAnimationAdderUI::giveRewardTweens);
  type.Field("rewardIconsUI", &SimpleAnimationAdderUI::rewardIconsUI);
  type.Field("rewardLabelUI", &SimpleAnimationAdderUI::rewardLabelUI);
  type.Field("rewardIcons_moveTarget", &SimpleAnimationAdderUI::rewardIcons_moveTarget);
  type.Field("rewardIcons_MoveTargets", &SimpleAnimationAdderUI::rewardIcons_MoveTargets);
  type.Method("SetRewardIconsMoveTarget", &SimpleAnimationAdderUI::SetRewardIconsMoveTarget);
  // The template binds its tween ends to these two methods, so they need to stay registered under
  // the names it uses.
  type.Method("AllAnimationEnd", &SimpleAnimationAdderUI::AllAnimationEnd)
      .Method("IconLanded", &SimpleAnimationAdderUI::IconLanded);
}

}  // namespace inkpaw
