/*
 * Builds and refreshes the widgets for a banner and a full-screen ad. Sync is the single way in:
 * it takes two plain descriptions of what should be seen, makes sure the widget tree exists, then
 * copies each description onto the widgets. The tree is built in one go and afterwards only
 * switched on and off, recoloured, re-anchored and given new words. Data flows one way, from the
 * descriptions to the widgets; taps travel back through the two callbacks given to the
 * constructor, and no ad state is decided here.
 */
#include "platform/services/local_ad_view.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/services/device.h"
#include "platform/ui/ui.h"

namespace ink {
namespace {

using namespace ui_colors;

constexpr Color kShade{0.04f, 0.03f, 0.09f, 0.86f};
constexpr Color kTrack{0.82f, 0.8f, 0.86f, 1};

// Creates a child object, places it, then adds the widget and sizes it. Positions are offsets
// between centres: the badge code below relies on this when it adds half a width to a left edge.
template <class T>
T& Place(Engine& engine, const std::string& name, GameObject& parent, Vector2 size,
         Vector2 at = {0, 0}) {
  GameObject& o = engine.CreateObject(name, &parent);
  o.transform().SetLocalPosition({at, 0});
  T& w = o.AddComponent<T>();
  w.SetSize(size.x, size.y);
  return w;
}

// A plain sprite: the outline and shadow are switched off explicitly, leaving just colour and
// corner.
UISprite& Flat(Engine& engine, const std::string& name, GameObject& parent, Vector2 size,
               Vector2 at, const Color& color, float corner) {
  UISprite& s = Place<UISprite>(engine, name, parent, size, at);
  s.color = color;
  s.cornerRadius = corner;
  s.outlineWidth = 0;
  s.shadow = false;
  return s;
}

Label& Text(Engine& engine, const std::string& name, GameObject& parent, Vector2 size, Vector2 at,
            float fontSize, const Color& color, const std::string& text) {
  Label& l = Place<Label>(engine, name, parent, size, at);
  l.fontSize = fontSize;
  l.color = color;
  l.text = text;
  return l;
}

// Both sides of both axes tied to the parent: the widget covers it.
void Stretch(Widget& w) {
  w.leftAnchor = w.rightAnchor = w.bottomAnchor = w.topAnchor = SideAnchor::At(0);
}

// Pinned to the parent's bottom or top edge, keeping its height.
void PinVertically(Widget& w, BannerPosition position) {
  // The edge not in use is reset to a default anchor, so a banner that moves from bottom to top
  // does not stay tied to both.
  w.bottomAnchor = position == BannerPosition::BottomCenter ? SideAnchor::At(0) : SideAnchor{};
  w.topAnchor = position == BannerPosition::TopCenter ? SideAnchor::At(0) : SideAnchor{};
}

// The view's words, English and Russian.
struct Words {
  const char* en;
  const char* ru;
  const char* In(bool russian) const { return russian ? ru : en; }
};
constexpr Words kBadge{"Ad", "Реклама"};
constexpr Words kBannerText{"Local ad network \u2014 test banner", "Тестовый баннер рекламы"};
constexpr Words kAdTitle{"Advertisement", "Реклама"};
constexpr Words kRewardedTitle{"Rewarded video", "Видео за награду"};
constexpr Words kGranted{"Reward granted", "Награда получена"};
constexpr Words kRewardIn{"Reward in ", "Награда через "};
constexpr Words kClosable{"You may close the ad", "Рекламу можно закрыть"};
constexpr Words kEndsIn{"Ad ends in ", "До конца рекламы "};
// The spaces belong to the words, since the pieces are simply joined: "Reward in " + "3" + " s".
constexpr Words kSeconds{" s", " с"};

std::string CountdownText(const FullScreenLook& look, bool russian) {
  // Rounds up, so 2.3 seconds reads 3 and 0 appears only at the very end. The small subtraction
  // absorbs float error: 2.00005 reads 2, not 3. Negative time counts as 0.
  const int seconds = int(std::ceil(std::max(0.0f, look.secondsLeft) - 1e-4f));
  const std::string left = std::to_string(seconds) + kSeconds.In(russian);
  if (look.format == AdFormat::Rewarded)
    return look.granted ? kGranted.In(russian) : kRewardIn.In(russian) + left;
  return look.closable ? kClosable.In(russian) : kEndsIn.In(russian) + left;
}

}  // namespace

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::Banner:
      return "banner";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

// Just stores the callbacks; no object is created until Sync has something to show.
LocalAdView::LocalAdView(Engine& engine, std::function<void()> onClose,
                         std::function<void()> onClick)
    : engine_(engine), onClose_(std::move(onClose)), onClick_(std::move(onClick)) {}

LocalAdView::~LocalAdView() = default;

void LocalAdView::Sync(const BannerLook& banner, const FullScreenLook& fullScreen) {
  // Once the tree exists, a call with nothing to show must still go on, because that is what hides
  // the widgets.
  if (!root_ && !banner.visible && !fullScreen.active) return;  // nothing shown yet
  if (!Ensure()) return;
  SyncBanner(banner);
  SyncFullScreen(fullScreen);
}

// Builds the whole tree when it is missing (first use, or destroyed by someone else).
bool LocalAdView::Ensure() {
  // Tests every reference the view holds, because the Sync helpers dereference them unchecked.
  // Losing a single widget rebuilds the whole tree.
  if (root_ && banner_ && bannerBack_ && bannerBackSprite_ && overlay_ && close_ && fill_ &&
      picture_ && title_ && countdown_)
    return true;
  // What remains of a damaged tree goes first, so two roots of the same name never stand side by
  // side.
  if (GameObject* old = root_.get()) engine_.DestroyImmediate(*old);
  // The flag outlives rebuilds, so the warning is logged at most once per view. The objects are
  // still created without a UI system.
  if (!warnedNoUI_ && !engine_.GetSystem<UISystem>()) {
    warnedNoUI_ = true;
    Log::Warning("Local ad network: there is no UI system, so its ads are not drawn");
  }
  const Device* device = Device::Of(engine_);
  // Read only while building: a later language change shows after the next rebuild. With no device
  // the words are English.
  russian_ = device && device->IsRussian();
  GameObject& root = engine_.CreateObject(kRootName);
  root.SetDontDestroyOnLoad(true);
  UIRoot& ui = root.AddComponent<UIRoot>();
  ui.depth = kRootDepth;
  root_.Reset(&root);
  BuildBanner(root);
  BuildOverlay(root);
  return true;
}

void LocalAdView::BuildBanner(GameObject& root) {
  // The width of 0 is a placeholder; the two side anchors supply the real one. The bottom or top
  // edge is chosen later, in SyncBanner.
  UISprite& back = Flat(engine_, "Ad Banner Background", root, {0, kBannerHeight}, {}, {}, 0);
  back.leftAnchor = back.rightAnchor = SideAnchor::At(0);
  back.depth = 0;
  bannerBack_.Reset(&back.gameObject());
  bannerBackSprite_.Reset(&back);

  UISprite& bar = Place<UISprite>(engine_, "Ad Banner", root, {kBannerWidth, kBannerHeight});
  bar.depth = 1;
  bar.color = kBannerColor;
  bar.cornerRadius = 10;
  bar.outlineWidth = 2;
  bar.outlineColor = kInk;
  bar.shadow = false;
  bar.raycastTarget = true;  // a press on the banner is the ad's, not the game's
  banner_.Reset(&bar.gameObject());

  // The badge at the bar's left edge, as wide as its word; the text fills the rest.
  const float left = -kBannerWidth / 2 + 18, right = kBannerWidth / 2 - 18;
  const float badgeWidth = russian_ ? 140 : 64;
  UISprite& badge = Flat(engine_, "Badge", bar.gameObject(), {badgeWidth, 40},
                         {left + badgeWidth / 2, 0}, kGold, 8);
  Text(engine_, "Label", badge.gameObject(), {badgeWidth - 4, 36}, {}, 26, kInk,
       kBadge.In(russian_));
  // In English the badge runs from -302 to -238, so the text starts at -228 and is 530 wide,
  // centred at 37. The wider Russian badge leaves 454, centred at 75.
  const float textLeft = left + badgeWidth + 10;
  Text(engine_, "Text", bar.gameObject(), {right - textLeft, 60}, {(textLeft + right) / 2, 0}, 28,
       kInk, kBannerText.In(russian_));
  bar.gameObject().SetActive(false);
  back.gameObject().SetActive(false);
}

void LocalAdView::BuildOverlay(GameObject& root) {
  UISprite& shade = Flat(engine_, "Ad Overlay", root, {720, 1280}, {}, kShade, 0);
  Stretch(shade);
  // Higher than the banner's depths of 0 and 1, which share this root.
  shade.depth = 10;
  shade.raycastTarget = true;  // swallows every press around the card
  overlay_.Reset(&shade.gameObject());
  BuildCard(shade.gameObject());
  shade.gameObject().SetActive(false);
}

void LocalAdView::BuildCard(GameObject& overlay) {
  UISprite& card = Place<UISprite>(engine_, "Card", overlay, {600, 820});
  card.color = kCream;
  card.cornerRadius = 34;
  // Makes the whole card clickable; hover and press share one colour and the scale stays 1, so it
  // does not react like an ordinary button.
  Button& body = card.gameObject().AddComponent<Button>();
  body.hover = body.pressed = Color(1, 1, 1, 1);
  body.pressScale = 1;
  body.OnClick.Subscribe(card.gameObject(), [this] {
    // Calling an empty std::function would throw, hence the test.
    if (onClick_) onClick_();
  });
  GameObject& c = card.gameObject();

  title_.Reset(&Text(engine_, "Title", c, {460, 80}, {-40, 320}, 48, kInk, ""));  // clear of Close
  UISprite& picture = Place<UISprite>(engine_, "Picture", c, {240, 240}, {0, 80});
  picture.shape = "play";
  picture.color = kBlue;
  picture_.Reset(&picture);
  countdown_.Reset(&Text(engine_, "Countdown", c, {520, 60}, {0, -150}, 40, kInk, ""));

  UISprite& track = Place<UISprite>(engine_, "Progress", c, {480, 30}, {0, -240});
  track.look = UILook::Inset;
  track.color = kTrack;
  track.cornerRadius = 15;
  // The fill has the track's full size and shows a fraction of it, so progress changes the fill
  // amount, never the size.
  UISprite& fill = Flat(engine_, "Fill", track.gameObject(), {480, 30}, {}, kGreen, 15);
  fill.spriteType = UISpriteType::Filled;
  fill.SetFillAmount(0);
  fill_.Reset(&fill);

  // Spans 198 to 294 across, inside the card's half width of 300 and 8 units right of the title,
  // which ends at 190.
  UISprite& close = Place<UISprite>(engine_, "Close", c, {96, 96}, {246, 356});
  close.shape = "circle";
  close.color = kPink;
  close.look = UILook::Raised;
  Flat(engine_, "Icon", close.gameObject(), {44, 44}, {}, kCream, 0).shape = "cross";
  close.gameObject().AddComponent<Button>().OnClick.Subscribe(close.gameObject(), [this] {
    if (onClose_) onClose_();
  });
  // Kept as the object rather than the sprite, so that hiding it takes the icon and the button
  // along.
  close_.Reset(&close.gameObject());
}

void LocalAdView::SyncBanner(const BannerLook& look) {
  banner_->SetActive(look.visible);
  // The strip needs a background with some opacity; with the default alpha of 0 only the bar
  // shows.
  bannerBack_->SetActive(look.visible && look.background.a > 0);
  if (!look.visible) return;
  bannerBackSprite_->color = look.background;
  // Anchors are set again on every visible Sync, so a changed position takes effect without a
  // rebuild.
  PinVertically(*banner_->GetComponent<Widget>(), look.position);
  PinVertically(*bannerBackSprite_, look.position);
}

void LocalAdView::SyncFullScreen(const FullScreenLook& look) {
  overlay_->SetActive(look.active);
  // Stale words and progress may stay on the hidden overlay, because the next active look
  // overwrites them in the same call that shows it.
  if (!look.active) return;
  const bool rewarded = look.format == AdFormat::Rewarded;
  title_->SetText((rewarded ? kRewardedTitle : kAdTitle).In(russian_));
  countdown_->SetText(CountdownText(look, russian_));
  fill_->SetFillAmount(look.progress);
  // A rewarded video shows a star until the reward is granted, then a coin; an interstitial shows
  // "play" whatever `granted` says.
  picture_->shape = rewarded && look.granted ? "coin" : rewarded ? "star" : "play";
  picture_->color = rewarded ? kGold : kBlue;
  close_->SetActive(look.closable);
}

}  // namespace ink
