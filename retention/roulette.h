#pragma once
// The prize wheel of the bonus panel: one free spin each time a cooldown has run out, then a few
// more spins, each for a rewarded video.
//
// - RouletteManager builds the wheel's sectors once from its prize definitions (`items`), and
//   opens and closes the roulette window (never while the wheel turns).
// - Roulette spins the wheel: a weighted draw picks the prize, the wheel's rotation tween turns
//   it four full turns plus the way to that prize (the tween's duration and easing are data), and
//   the prize is paid through RewardManager when it stops. A wheel switched off mid-turn (its
//   window closed, the scene left) or paused with the game stops where it would have and pays the
//   prize then, so every spin pays once, also when the paused game is killed.
// - RoulettePrize is one sector: its kind, weight, angle and amount, with the amount and picture
//   on its widgets.
// - CustomTimeBasedItem is the spin button, a TimeBasedItem whose cooldown governs the free spin.
//   The spins left in a period are stored under "timebaseditem_<itemIndex>_video_shown" (the
//   free one included) and decide the button's look: free, video, or, with none left, the time
//   until the next free spin.
//
// The draw: r is uniform in 0 .. (sum of the chances - 1); walking the sectors in order, the
// first whose running sum of chances exceeds r is the prize. Each sector is won with the
// probability of its chance over the sum.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/time_based_item.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"
#include "platform/data/codecs.h"
#include "retention/reward_manager.h"

namespace ink {
class Button;
class Label;
class TweenRotation;
class UISprite;
}  // namespace ink

namespace inkpaw {

class Roulette;
class RoulettePrize;

class RouletteManager : public ink::Component {
  INK_COMPONENT(RouletteManager, ink::Component)

 public:
  using SpriteRef = std::shared_ptr<const ink::Sprite>;

  // One prize definition.
  struct RouletteItem {
    RewardManager::RewardType type = RewardManager::RewardType::money;
    int chance = 10;  // weight of the prize
    SpriteRef sprite;
    int quantity = 5;
    int randomMultiplier = 10;           // factor of a random amount
    ink::Vector2 randomValues{10, 200};  // range of the random amount before the factor
  };

  static RouletteManager* Instance() { return instance_.get(); }
  static void ResetStatics() { instance_.Reset(); }

  std::string prizeTemplate;  // resource path of a sector's template
  ink::Ref<Roulette> roulette;
  bool useHalfOffset = true;    // sector i's middle at (i + 0.5) / n of the turn, else its edge
  bool useRandomValues = true;  // equal chances of 100 / n and random amounts
  std::vector<RouletteItem> items;
  ink::Ref<ink::GameObject> rouletteWindow;

  // Builds the sectors, once; later calls do nothing.
  void Init();
  void BtnOpenWindow();
  // Hides the window unless the wheel is turning.
  void BtnCloseWindow();
  bool IsInit() const { return isInit; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The sector of definition i of n, as a child of the wheel; nullptr when it cannot be made.
  RoulettePrize* CreatePrize(const RouletteItem& item, int i, int n);

  bool isInit = false;
  std::shared_ptr<const ink::Template> _template;
  static ink::Ref<RouletteManager> instance_;
};

class RoulettePrize : public ink::Component {
  INK_COMPONENT(RoulettePrize, ink::Component)

 public:
  RewardManager::RewardType type = RewardManager::RewardType::money;
  int chance = 10;
  float angle = 0;  // degrees
  RouletteManager::SpriteRef sprite;
  int num = 0;  // the amount
  ink::Ref<ink::UISprite> portrait;
  ink::Ref<ink::Label> text;

  void ItemInit(RewardManager::RewardType type, int chance, float angle,
                const RouletteManager::SpriteRef& sprite, int num);

  void Awake() override { Show(); }

 private:
  // `num` on the text, `sprite` on the portrait (which keeps its own look without one).
  void Show();
};

class Roulette : public ink::Component {
  INK_COMPONENT(Roulette, ink::Component)

 public:
  // Full turns of every spin, in degrees.
  static constexpr float kTurns = 1440;

  static Roulette* Instance() { return instance_.get(); }
  // Forgets the instance and every handler of OnRouletteStopped (tests start clean).
  static void ResetStatics();

  // Raised after a prize is paid.
  static ink::Event<> OnRouletteStopped;

  int crystalPrice = 7;
  int maxCoins = 4;                 // spins per cooldown period, the free one included
  int coins = 4;                    // spins left
  bool isToGive = false;            // the wheel is turning and a prize is pending
  ink::Ref<ink::Button> theButton;  // the spin button's touch area
  ink::Ref<ink::Label> crystalsPriceLabel;
  std::vector<ink::Ref<RoulettePrize>> roulettePrizes;  // the sectors, in creation order
  ink::Ref<ink::TweenRotation> tweenRotation;           // found on this object when not set

  // Starts a spin (an error line, and no spin, when the wheel has no sectors).
  void ApplyRotation();
  void AddCoin(int val);
  // Stands the wheel still with sector `index` under the pointer (not while it turns).
  void RestOn(int index);
  // Index of the prize of the current or last spin.
  int Destination() const { return destination; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  // Mid-turn: the wheel stands where the spin ends and the prize is paid now.
  void FinishSpinNow();
  // The weighted draw described above.
  int DrawDestination();
  // The wheel has stopped: pays the pending prize once and raises OnRouletteStopped.
  void Stop();
  void SetButtonEnabled(bool on);

  int destination = 0;
  static ink::Ref<Roulette> instance_;
};

// What the next press of the spin button does.
enum class RouletteState : int32_t { Free = 0, Video = 1, Crystals = 2 };
INK_ENUM(RouletteState, Free, Video, Crystals)

class CustomTimeBasedItem : public TimeBasedItem {
  INK_COMPONENT(CustomTimeBasedItem, TimeBasedItem)

 public:
  ink::Ref<Roulette> rouletteScript;
  // The button's three looks; the crystals look shows only when `useCrystals`.
  ink::Ref<ink::GameObject> freeButton;
  ink::Ref<ink::GameObject> videoButton;
  ink::Ref<ink::GameObject> crystalsButton;
  int rouletteVideoShown = 0;  // spins left, as last read from the store
  RouletteState state = RouletteState::Free;
  bool useCrystals = true;

  // "timebaseditem_<itemIndex>_video_shown".
  std::string SpinsKey() const;

  // The button's click: a free spin at once, a video spin through the coin broker's video.
  void OnClick();
  void OnVideoShown() override;
  void UpdateEffect() override;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void StoreSpins(int spins);
  void ShowTimer(bool on);
  static void SetShown(const ink::Ref<ink::GameObject>& object, bool on);
  static void TintLook(ink::Button* button, ink::GameObject* look);

  bool lastUseRead_ = false;  // the stored last use has been read (the look is known)
  ink::Subscription stopped_;
};

}  // namespace inkpaw

template <>
struct ink::FieldCodec<inkpaw::RouletteManager::RouletteItem> {
  static bool Read(const Json& j, inkpaw::RouletteManager::RouletteItem& out, ReadContext& ctx);
  static Json Write(const inkpaw::RouletteManager::RouletteItem& item, WriteContext& ctx);
};
