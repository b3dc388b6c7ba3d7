/*
 * Runs a prize wheel from building it to paying out. RouletteManager makes one prize object per
 * item and hands them to Roulette, which draws a prize by weight first and then turns the wheel to
 * that prize's angle. When the turn ends, or is cut short, Stop pays through RewardManager and
 * raises OnRouletteStopped, on which CustomTimeBasedItem works out its button again from the
 * stored spins. `isToGive` ties these together: it is true from the start of a spin until its
 * payout, and meanwhile the window cannot be closed, the wheel cannot be reset and no second spin
 * starts from the button.
 */
#include "retention/roulette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ads/ads_manager.h"
#include "economy/rewarded_video_controller.h"
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/engine_data.h"
#include "platform/data/prefs_store.h"
#include "platform/data/reflect.h"
#include "platform/data/template.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "shell/analytics.h"
#include "shell/resources_loader.h"
#include "shell/sounds.h"

namespace inkpaw {

ink::Ref<RouletteManager> RouletteManager::instance_;
ink::Ref<Roulette> Roulette::instance_;
// The event is shared by all wheels, so a button is refreshed when any of them stops.
ink::Event<> Roulette::OnRouletteStopped;

namespace {

// `multiplier` times the whole part of `amount`, kept within the range of an int (data may hold
// any numbers).
int RandomQuantity(int multiplier, float amount) {
  constexpr double kMax = std::numeric_limits<int>::max();
  // A multiplier of 10 with 3.7 gives 3 * 10 = 30, and NaN or infinity counts as 0. The product is
  // clamped as a double because converting an out-of-range double to int is undefined.
  const double whole = std::isfinite(amount) ? std::trunc(static_cast<double>(amount)) : 0.0;
  return static_cast<int>(std::clamp(whole * multiplier, -kMax, kMax));
}

int SaturatedAdd(int a, int b) {
  // The sum is made in 64 bits, since signed int overflow is undefined; the largest int plus 1
  // stays the largest int.
  const int64_t sum = int64_t{a} + b;
  return static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// ---- RouletteManager -----------------------------------------------------------------------

void RouletteManager::Awake() {
  instance_.Reset(this);
}

// The window works on its own too: the wheel is built on its first frame if nothing opened it.
void RouletteManager::Start() {
  Init();
}

void RouletteManager::OnDestroy() {
  if (instance_.get() == this) instance_.Reset();
}

void RouletteManager::Init() {
  if (isInit) return;
  Roulette* wheel = roulette.get();
  // `isInit` is still false when the wheel is missing, so a later call can try again.
  if (!wheel) {
    ink::Log::Error("RouletteManager on \"" + gameObject().Path() + "\": roulette is not set");
    return;
  }
  isInit = true;
  const int n = static_cast<int>(items.size());
  ink::Device* device = ink::Device::Of(engine());
  for (int i = 0; i < n; ++i) {
    RouletteItem& item = items[static_cast<size_t>(i)];
    // Random mode overwrites the chance and quantity held in `items`. Chances are equal and
    // truncated: 8 items get 12 each, 96 together, which is fine because the draw uses the real
    // total and not 100. Without a device the lower bound of the range is used.
    if (useRandomValues) {
      item.chance = static_cast<int>(100.0f / static_cast<float>(n));
      const float amount = device ? device->RandomRange(item.randomValues.x, item.randomValues.y)
                                  : item.randomValues.x;
      item.quantity = RandomQuantity(item.randomMultiplier, amount);
    }
    // An item whose prize could not be made is left out, so an index into `roulettePrizes` may
    // differ from the one in `items`. The remaining prizes keep the angles of their own sectors,
    // leaving a gap.
    if (RoulettePrize* prize = CreatePrize(item, i, n)) wheel->roulettePrizes.emplace_back(prize);
  }
  wheel->RestOn(0);
}

RoulettePrize* RouletteManager::CreatePrize(const RouletteItem& item, int i, int n) {
  const std::string where = "RouletteManager on \"" + gameObject().Path() + "\": ";
  // The template is looked up once and kept. A failed lookup is not remembered, so the next item
  // tries and logs again.
  if (!_template) {
    ink::Resources::TemplateLookup lookup = ResourcesLoader::FindTemplate(engine(), prizeTemplate);
    if (!lookup.tmpl) {
      ink::Log::Error(where + "cannot load the prize template \"" + prizeTemplate +
                      "\": " + lookup.error.text());
      return nullptr;
    }
    _template = lookup.tmpl;
  }
  // `n` is at least 1 here, as the call comes from the loop over the items. With 8 items a sector
  // is 45 degrees; item 2 lies at 90, or at 112.5 with the half offset.
  const float sector = 360.0f / static_cast<float>(n);
  float angle = static_cast<float>(i) * sector;
  if (useHalfOffset) angle += sector * 0.5f;

  ink::InstantiateOptions placement;
  placement.position = ink::Vector3(0, 0, 0);
  // The prize is turned by -angle within the wheel, so turning the wheel by +angle cancels it out
  // and brings the prize upright. RestOn and ApplyRotation both count on these opposite signs.
  placement.rotation = ink::EulerToQuaternion(ink::Vector3(0, 0, -angle));
  placement.worldSpace = false;
  ink::GameObject* object =
      ink::Instantiate(engine(), *_template, &roulette->gameObject(), placement);
  RoulettePrize* prize = object ? object->GetComponent<RoulettePrize>() : nullptr;
  if (!prize) {
    ink::Log::Error(where + "the prize template \"" + prizeTemplate + "\" holds no RoulettePrize");
    // An object made from a template without a RoulettePrize is destroyed, or it would stay on the
    // wheel with no prize behind it.
    if (object) engine().Destroy(*object);
    return nullptr;
  }
  object->SetName("Prize" + std::to_string(i + 1));
  prize->ItemInit(item.type, item.chance, angle, item.sprite, item.quantity);
  return prize;
}

void RouletteManager::BtnOpenWindow() {
  if (ink::GameObject* window = rouletteWindow.get()) window->SetActive(true);
  Init();
}

void RouletteManager::BtnCloseWindow() {
  // Closing is refused while a spin has yet to be paid.
  if (Roulette* wheel = Roulette::Instance(); wheel && wheel->isToGive) return;
  if (ink::GameObject* window = rouletteWindow.get()) window->SetActive(false);
}

// ---- RoulettePrize -------------------------------------------------------------------------

void RoulettePrize::ItemInit(RewardManager::RewardType type_, int chance_, float angle_,
                             const RouletteManager::SpriteRef& sprite_, int num_) {
  type = type_;
  chance = chance_;
  angle = angle_;
  sprite = sprite_;
  num = num_;
  Show();
}

void RoulettePrize::Show() {
  if (ink::Label* label = text.get()) label->SetText(std::to_string(num));
  // An item without a sprite leaves the picture that the template already has.
  if (ink::UISprite* picture = portrait.get(); picture && sprite) picture->sprite = sprite;
}

// ---- Roulette ------------------------------------------------------------------------------

void Roulette::ResetStatics() {
  // Clearing the event as well drops the subscribers, which would otherwise outlast the instance
  // they belonged to.
  instance_.Reset();
  OnRouletteStopped.Clear();
}

void Roulette::Awake() {
  instance_.Reset(this);
  // A tween set in data wins; otherwise the one on the wheel's own object is used.
  if (!tweenRotation) tweenRotation.Reset(gameObject().GetComponent<ink::TweenRotation>());
}

void Roulette::Start() {
  // The next spin turns from where the wheel stands.
  if (ink::TweenRotation* tween = tweenRotation.get()) {
    // This sets up a rule the spins rely on: `to.z` minus kTurns is the angle at which the wheel
    // stands.
    const float z = transform().localEulerAngles().z;
    tween->from = ink::Vector3(0, 0, z);
    tween->to = ink::Vector3(0, 0, z + kTurns);
  }
  if (ink::Label* label = crystalsPriceLabel.get()) label->SetText(std::to_string(crystalPrice));
}

void Roulette::OnDestroy() {
  if (instance_.get() == this) instance_.Reset();
}

void Roulette::ApplyRotation() {
  if (roulettePrizes.empty()) {
    ink::Log::Error("Roulette on \"" + gameObject().Path() + "\": the wheel has no prizes");
    return;
  }
  if (QW_SoundController* sounds = QW_SoundController::Instance())
    sounds->Play(sounds->roulette, false);
  // The prize is settled before the wheel moves; the turn only shows the result.
  destination = DrawDestination();
  if (ink::TweenRotation* tween = tweenRotation.get()) {
    const RoulettePrize* prize = roulettePrizes[static_cast<size_t>(destination)].get();
    // `from` has to be worked out before `to` is overwritten, because the old target holds the
    // resting angle. After a prize at 45 the old target is 45 + kTurns, so the wheel starts at 45;
    // for a prize at 90 it then runs to 90 + kTurns.
    tween->from = ink::Vector3(0, 0, tween->to.z - kTurns);
    tween->to = ink::Vector3(0, 0, (prize ? prize->angle : 0) + kTurns);
    tween->ResetToBeginning();
    tween->PlayForward();
  } else {
    ink::Log::Error("Roulette on \"" + gameObject().Path() + "\": no rotation tween");
  }
  // The spin counts as started even without a tween; Update then finds nothing running and pays on
  // its next call. An empty wheel has returned earlier with the flag untouched, which is how
  // OnVideoShown recognises a spin that did not start.
  isToGive = true;
  coins = SaturatedAdd(coins, -1);
  SetButtonEnabled(false);
}

void Roulette::RestOn(int index) {
  // During a spin the tween holds the drawn target, so moving the wheel then would part what is
  // shown from what is paid.
  if (isToGive || index < 0 || index >= static_cast<int>(roulettePrizes.size())) return;
  const RoulettePrize* prize = roulettePrizes[static_cast<size_t>(index)].get();
  if (!prize) return;
  transform().SetLocalEulerAngles(ink::Vector3(0, 0, prize->angle));
  if (ink::TweenRotation* tween = tweenRotation.get()) {
    // Both ends of the tween are moved along with the wheel, so that the next spin starts from
    // this prize and not from the old angle.
    tween->from = ink::Vector3(0, 0, prize->angle);
    tween->to = ink::Vector3(0, 0, prize->angle + kTurns);
  }
}

int Roulette::DrawDestination() {
  // Missing prizes and negative chances weigh nothing. The sum is kept in 64 bits and capped at
  // the largest int before it becomes the bound of the draw.
  int64_t sum64 = 0;
  for (const ink::Ref<RoulettePrize>& prize : roulettePrizes)
    if (prize) sum64 += std::max(prize->chance, 0);
  const int total = static_cast<int>(std::min<int64_t>(sum64, std::numeric_limits<int>::max()));
  if (total <= 0) {
    ink::Log::Error("Roulette on \"" + gameObject().Path() +
                    "\": the prizes' chances add up to 0; the first prize is given");
    return 0;
  }
  ink::Device* device = ink::Device::Of(engine());
  const int r = device ? device->RandomRange(0, total) : 0;
  int64_t sum = 0;
  // Walks the running sum until it passes `r`. Chances 50, 30 and 20 with r = 60: 50 is not above
  // 60, 80 is, so index 1 wins. The comparison is strict so that a prize with chance 0 is not
  // picked, even when r is 0. Both loops must weigh the prizes alike, or the odds would shift.
  for (size_t i = 0; i < roulettePrizes.size(); ++i) {
    if (roulettePrizes[i]) sum += std::max(roulettePrizes[i]->chance, 0);
    if (sum > r) return static_cast<int>(i);
  }
  return 0;
}

void Roulette::AddCoin(int val) {
  coins = SaturatedAdd(coins, val);
  // This only ever enables the button; switching it off is left to ApplyRotation.
  if (coins > 0) SetButtonEnabled(true);
}

void Roulette::Update() {
  if (!isToGive) return;
  const ink::TweenRotation* tween = tweenRotation.get();
  // The end of the turn is noticed by polling: a tween that is no longer enabled has finished, and
  // a missing one counts as finished.
  if (tween && tween->enabled()) return;
  Stop();
}

void Roulette::OnDisable() {
  // Update may not run again once the wheel is disabled, so the prize is paid now.
  FinishSpinNow();
}

// A paused game may be killed in the background before the wheel stops.
void Roulette::OnApplicationPause(bool paused) {
  if (paused) FinishSpinNow();
}

void Roulette::FinishSpinNow() {
  if (!isToGive) return;
  if (ink::TweenRotation* tween = tweenRotation.get(); tween && tween->enabled()) {
    // Puts the wheel at the end of its turn before the tween is switched off, so it rests on the
    // prize that is paid and not at some angle on the way.
    tween->Sample(1, true);
    tween->SetEnabled(false);
  }
  Stop();
}

void Roulette::Stop() {
  // Cleared before the payout and the event, so that a spin is paid once and the listeners already
  // see an idle wheel; UpdateEffect would otherwise leave the button disabled.
  isToGive = false;
  const RoulettePrize* prize = destination < static_cast<int>(roulettePrizes.size())
                                   ? roulettePrizes[static_cast<size_t>(destination)].get()
                                   : nullptr;
  if (!prize) {
    ink::Log::Error("Roulette on \"" + gameObject().Path() + "\": the prize is gone");
  } else if (RewardManager* rewards = RewardManager::Instance()) {
    rewards->AddCurrency(prize->type, prize->num);
  } else {
    ink::Log::Error("RewardManager.Instance == null");
  }
  // Raised even when no prize could be paid, so the button becomes usable again in that case too.
  OnRouletteStopped.Invoke();
}

void Roulette::SetButtonEnabled(bool on) {
  if (ink::Button* button = theButton.get()) button->isEnabled = on;
}

// ---- CustomTimeBasedItem -------------------------------------------------------------------

std::string CustomTimeBasedItem::SpinsKey() const {
  // Despite the key's wording, the value stored under it is the number of spins left. Item 2 uses
  // "timebaseditem_2_video_shown"; changing the format would lose the counts players have stored.
  return "timebaseditem_" + std::to_string(itemIndex) + "_video_shown";
}

void CustomTimeBasedItem::Start() {
  // Set before the base Start, so that a call of UpdateEffect from there is not turned away.
  lastUseRead_ = true;
  TimeBasedItem::Start();
}

void CustomTimeBasedItem::OnEnable() {
  // The handler holds a Ref and tests it, so a call that comes after the item is gone does
  // nothing.
  ink::Ref<CustomTimeBasedItem> self(this);
  stopped_ = Roulette::OnRouletteStopped.Subscribe(*this, [self] {
    if (CustomTimeBasedItem* item = self.get()) item->UpdateEffect();
  });
  // The wheel may have stopped while the button was hidden.
  UpdateEffect();
}

void CustomTimeBasedItem::OnDisable() {
  Roulette::OnRouletteStopped.Unsubscribe(stopped_);
}

// Before the stored last use is read the look is not known (the scene's `available` is that of
// an item never used), so nothing is shown or stored before then.
void CustomTimeBasedItem::UpdateEffect() {
  if (!lastUseRead_) return;
  Roulette* wheel = rouletteScript.get();
  const int maxCoins = wheel ? wheel->maxCoins : 0;
  // With nothing stored yet the count starts at the full maxCoins, or at 0 without a wheel.
  rouletteVideoShown = ink::PrefsOf(engine()).GetInt(SpinsKey(), maxCoins);
  ink::Button* button = wheel ? wheel->theButton.get() : nullptr;
  const bool turning = wheel && wheel->isToGive;

  // A free use refills the count. With maxCoins at 3 the free spin stores 2, two video spins bring
  // that to 1 and then 0, and the state becomes Crystals until the item is available again.
  if (available) {
    state = RouletteState::Free;
    ShowTimer(false);
    SetShown(freeButton, true);
    SetShown(videoButton, false);
    SetShown(crystalsButton, false);
    TintLook(button, freeButton.get());
    if (wheel) {
      wheel->coins = maxCoins;
      StoreSpins(wheel->coins);
    }
  } else {
    ShowTimer(true);
    SetShown(freeButton, false);
    // A stored count above maxCoins, as after that setting was lowered, is treated as no spins
    // left.
    const bool spinsLeft = rouletteVideoShown > 0 && rouletteVideoShown <= maxCoins;
    state = spinsLeft ? RouletteState::Video : RouletteState::Crystals;
    SetShown(videoButton, spinsLeft);
    SetShown(crystalsButton, !spinsLeft && useCrystals);
    TintLook(button, spinsLeft ? videoButton.get() : crystalsButton.get());
    // The wheel counts on from the stored spins, so a restart gives none back.
    if (wheel) wheel->coins = spinsLeft ? rouletteVideoShown : 0;
  }
  if (button) button->isEnabled = !turning;
}

void CustomTimeBasedItem::OnClick() {
  switch (state) {
    case RouletteState::Free:
      OnVideoShown();
      return;
    case RouletteState::Video:
      // No spin is made here: the item hands itself to the video controller and OnVideoShown does
      // the turning.
      if (RewardedVideoController* rvc = RewardedVideoController::Instance()) {
        rvc->SetTimeBasedItem(this);
        rvc->RewardDialogYes(false);
      }
      return;
    case RouletteState::Crystals:
      return;
  }
}

void CustomTimeBasedItem::OnVideoShown() {
  Roulette* wheel = rouletteScript.get();
  // A hidden wheel or one still turning takes no spin, and nothing is charged.
  if (!wheel || !wheel->gameObject().activeInHierarchy() || wheel->isToGive) return;
  wheel->ApplyRotation();
  if (!wheel->isToGive) return;  // the wheel could not turn
  // `state` still describes the spin just started, since UpdateEffect runs again only once the
  // wheel stops. The count is stored after ApplyRotation, which has already taken one coin off, so
  // quitting during the turn does not give the spin back.
  switch (state) {
    case RouletteState::Free:
      StoreSpins(wheel->coins);
      available = false;
      UpdateLastTime();
      AnalyticsEventer::AddLog("Free_Spin");
      break;
    case RouletteState::Video:
      StoreSpins(wheel->coins);
      AnalyticsEventer::AddLog("AD_Spin");
      break;
    case RouletteState::Crystals:
      AnalyticsEventer::AddLog("Crystal_Spin");
      break;
  }
  // Taken off once the spin has started, so that a video shown later does not reach this item
  // through the same handler.
  AdsManager::OnRewardedVideoShown.Remove(*this, kVideoShownHandler);
}

void CustomTimeBasedItem::StoreSpins(int spins) {
  ink::PrefsOf(engine()).SetInt(SpinsKey(), spins);
}

void CustomTimeBasedItem::ShowTimer(bool on) {
  if (ink::Label* label = timerLabel.get()) label->gameObject().SetActive(on);
}

// The button greys the look it shows while the wheel turns.
void CustomTimeBasedItem::TintLook(ink::Button* button, ink::GameObject* look) {
  ink::Widget* plate = look ? look->GetComponent<ink::Widget>() : nullptr;
  if (!button || !plate || button->target.get() == plate) return;
  // The old look gets its plain white tint back before the button lets go of it; otherwise it
  // could keep the grey of a disabled button.
  if (ink::Widget* old = button->target.get()) old->SetStateTint({1, 1, 1, 1});
  button->target.Reset(plate);
}

void CustomTimeBasedItem::SetShown(const ink::Ref<ink::GameObject>& object, bool on) {
  // Looks that are not set in data are skipped.
  if (ink::GameObject* o = object.get()) o->SetActive(on);
}

// ---- reflection ----------------------------------------------------------------------------

INK_REFLECT(RouletteManager) {
  type.Field("prizeTemplate", &RouletteManager::prizeTemplate);
  type.Field("roulette", &RouletteManager::roulette);
  type.Field("useHalfOffset", &RouletteManager::useHalfOffset);
  type.Field("useRandomValues", &RouletteManager::useRandomValues);
  type.Field("items", &RouletteManager::items);
  type.Field("rouletteWindow", &RouletteManager::rouletteWindow);
  type.Method("Init", &RouletteManager::Init);
  type.Method("BtnOpenWindow", &RouletteManager::BtnOpenWindow);
  type.Method("BtnCloseWindow", &RouletteManager::BtnCloseWindow);
}

INK_REFLECT(RoulettePrize) {
  // In data "prizeType": a component node's "type" key names the component itself.
  type.Field("prizeType", &RoulettePrize::type);
  type.Field("chance", &RoulettePrize::chance);
  type.Field("angle", &RoulettePrize::angle);
  type.Field("sprite", &RoulettePrize::sprite);
  type.Field("num", &RoulettePrize::num);
  type.Field("portrait", &RoulettePrize::portrait);
  type.Field("text", &RoulettePrize::text);
}

INK_REFLECT(Roulette) {
  type.Field("crystalPrice", &Roulette::crystalPrice);
  type.Field("maxCoins", &Roulette::maxCoins);
  type.Field("coins", &Roulette::coins);
  type.Field("theButton", &Roulette::theButton);
  type.Field("crystalsPriceLabel", &Roulette::crystalsPriceLabel);
  type.Field("tweenRotation", &Roulette::tweenRotation);
  type.Method("ApplyRotation", &Roulette::ApplyRotation);
  type.Method("AddCoin", &Roulette::AddCoin);
}

INK_REFLECT(CustomTimeBasedItem) {
  type.Field("rouletteScript", &CustomTimeBasedItem::rouletteScript);
  type.Field("freeButton", &CustomTimeBasedItem::freeButton);
  type.Field("videoButton", &CustomTimeBasedItem::videoButton);
  type.Field("crystalsButton", &CustomTimeBasedItem::crystalsButton);
  type.Field("state", &CustomTimeBasedItem::state);
  type.Field("useCrystals", &CustomTimeBasedItem::useCrystals);
  type.Method("OnClick", &CustomTimeBasedItem::OnClick);
  type.Method("UpdateEffect", &CustomTimeBasedItem::UpdateEffect);
}

}  // namespace inkpaw

// ---- prize definitions in data -------------------------------------------------------------

namespace {

using inkpaw::RouletteManager;

// One table serves both reading and writing, so the two cannot drift apart. The strings are the
// keys used in data: renaming one means changing the existing data too, and a new member of
// RouletteItem is not loaded or saved until it is listed here.
constexpr auto kItemMembers = std::tuple{
    ink::RecordMember("type", &RouletteManager::RouletteItem::type),
    ink::RecordMember("chance", &RouletteManager::RouletteItem::chance),
    ink::RecordMember("sprite", &RouletteManager::RouletteItem::sprite),
    ink::RecordMember("quantity", &RouletteManager::RouletteItem::quantity),
    ink::RecordMember("randomMultiplier", &RouletteManager::RouletteItem::randomMultiplier),
    ink::RecordMember("randomValues", &RouletteManager::RouletteItem::randomValues)};

}  // namespace

bool ink::FieldCodec<RouletteManager::RouletteItem>::Read(const Json& j,
                                                          RouletteManager::RouletteItem& out,
                                                          ReadContext& ctx) {
  return ReadRecord(j, out, ctx, kItemMembers);
}

ink::Json ink::FieldCodec<RouletteManager::RouletteItem>::Write(
    const RouletteManager::RouletteItem& item, WriteContext& ctx) {
  return WriteRecord(item, ctx, kItemMembers);
}
