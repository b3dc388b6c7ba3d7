#pragma once
// The reward fly-in: a window over the UI that shows the amount ("+50") and sends reward icons
// flying to the counter of that currency, then closes.
//
// SimpleAnimationAdder builds the window from the template at `templatePath` under
// `templateParent` on first use (anchored to cover it) and keeps it, hidden between fly-ins.
// SimpleAnimationAdderUI sits on the window: PlayAnimation restarts every tween of
// `giveRewardTweens`; the template binds the end of its last tween to AllAnimationEnd. A new
// reward cuts a running fly-in short (one OnEndAnimation for it) and plays from the start.
//
// The icons fly to `rewardIcons_moveTarget`, which SetRewardIconsMoveTarget places on the end
// point of the reward kind (0 coins, 1 crystals, 2 hints); every position tween on an icon's
// object is given that point as its end.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"

namespace ink {
class Label;
class Tweener;
class UISprite;
}  // namespace ink

namespace inkpaw {

class SimpleAnimationAdderUI;

class SimpleAnimationAdder : public ink::Component {
  INK_COMPONENT(SimpleAnimationAdder, ink::Component)

 public:
  using SpriteRef = std::shared_ptr<const ink::Sprite>;

  // The end points of SimpleAnimationAdderUI::rewardIcons_MoveTargets.
  static constexpr int kTargetMoney = 0;
  static constexpr int kTargetCrystals = 1;
  static constexpr int kTargetHints = 2;

  ink::Ref<ink::GameObject> templateParent;  // the window is created under it and covers it
  std::string templatePath;                  // resource path of the window template
  ink::Ref<SimpleAnimationAdderUI> saaUI;    // the window's controller, once created
  ink::Ref<ink::GameObject> window;          // the created window
  SpriteRef rewardIconMoney;
  SpriteRef rewardIconCrystals;
  SpriteRef rewardIconHint;
  ink::Event<> OnEndAnimation;  // a fly-in ended

  void PlayAnimation_RewardMoney(int countMoney);
  void PlayAnimation_RewardCrystals(int countCrystals);
  void PlayAnimation_RewardHints(int countHints);

  // Creates the window when there is none, then shows it.
  void OpenWindow();
  void CloseWindow();
  // Hides and destroys the window; the next OpenWindow creates a new one.
  void DestroyWindow();
  // Raises OnEndAnimation, then hides the window.
  void AllAnimationEnd();

 private:
  void PlayReward(int targetIndex, const SpriteRef& icon, int count);
  bool CreateWindow();
};

class SimpleAnimationAdderUI : public ink::Component {
  INK_COMPONENT(SimpleAnimationAdderUI, ink::Component)

 public:
  std::vector<ink::Ref<ink::Tweener>> giveRewardTweens;  // the tweens that make up the fly-in
  std::vector<ink::Ref<ink::UISprite>> rewardIconsUI;    // the flying icons
  ink::Ref<ink::Label> rewardLabelUI;                    // the amount text (optional)
  ink::Ref<SimpleAnimationAdder> saaController;          // set when the window is created
  ink::Ref<ink::GameObject> rewardIcons_moveTarget;      // where the icons fly to
  // One end point per reward kind: 0 coins, 1 crystals, 2 hints.
  std::vector<ink::Ref<ink::GameObject>> rewardIcons_MoveTargets;
  bool isAnimationPlaying = false;

  void Init(SimpleAnimationAdder* controller);
  void SetRewardIconsMoveTarget(int index);
  // Plays the fly-in with this icon (kept when empty) and amount text.
  void PlayAnimation(const SimpleAnimationAdder::SpriteRef& rewardIcon,
                     const std::string& rewardText);
  // Bound by the template to the end of its fly-in.
  void AllAnimationEnd();
  // Bound by the template to the end of each icon's flight: the icon's landing cue.
  void IconLanded();

 private:
  void AimIconTweens(const ink::GameObject& target);
};

}  // namespace inkpaw
