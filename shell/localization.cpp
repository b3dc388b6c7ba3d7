/*
 * Chooses Russian or English from the device and turns the choice into label texts, sprites and
 * formatted strings. Basic_Localization and LanguageChanger push prepared pairs onto widgets
 * through ApplyPairs. LanguageTexts finds a text by name and hands it to FormatText or CountText,
 * which both end in Substitute. The codecs at the end read and write the pair and text records
 * through shared member tables.
 */
#include "shell/localization.h"

#include <charconv>
#include <span>
#include <system_error>
#include <tuple>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"
#include "platform/services/device.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"

namespace inkpaw {

bool IsRussian(const ink::Engine& engine) {
  const ink::Device* device = ink::Device::Of(engine);
  // With no device service the answer is false, so English is the fallback.
  return device && device->IsRussian();
}

// ---- plural forms and arguments -------------------------------------------------------------

PluralForm RussianPlural(int64_t count) {
  // The sign is dropped in unsigned arithmetic because negating the lowest int64_t would overflow;
  // -3 becomes 3.
  const uint64_t n = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  const uint64_t lastTwo = n % 100, last = n % 10;
  // The teens must be tested before the last digit: 12 and 111 take Many, although 22 takes Few
  // and 21 takes One.
  if (lastTwo >= 11 && lastTwo <= 14) return PluralForm::Many;
  if (last == 1) return PluralForm::One;
  if (last >= 2 && last <= 4) return PluralForm::Few;
  return PluralForm::Many;
}

namespace {

// `text` with "{k}" replaced by args[k]; other braces stay.
std::string Substitute(std::string_view text, std::span<const std::string_view> args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An opening brace with no closing one after it gives npos and is copied as plain text.
    const size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
    if (close != std::string_view::npos) {
      std::string_view digits = text.substr(i + 1, close - i - 1);
      size_t k = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
      // Everything between the braces must be a number with a matching argument, so "{}",
      // "{name}", "{1x}" and an index past the end are left as they are.
      if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
          k < args.size()) {
        out += args[k];
        // Moving to the closing brace, which the loop then steps over, means inserted text is not
        // scanned again: an argument containing "{0}" comes out unchanged.
        i = close;
        continue;
      }
    }
    // Only one character is copied, so the scan goes on inside a rejected brace. In "{a{0}" the
    // outer brace stays and the inner "{0}" is still replaced.
    out += text[i];
  }
  return out;
}

// The form at `index` of "a|b|c", or the last one there is.
std::string_view FormAt(std::string_view forms, size_t index) {
  for (size_t i = 0;; ++i) {
    size_t bar = forms.find('|');
    // With no bar left, substr takes the whole remainder. For "a|b" and index 2, the first pass
    // removes "a|" and the second returns "b".
    if (i == index || bar == std::string_view::npos) return forms.substr(0, bar);
    forms.remove_prefix(bar + 1);
  }
}

}  // namespace

std::string CountText(std::string_view forms, int64_t count, bool russian,
                      std::initializer_list<std::string_view> more) {
  // The numeric value of PluralForm is the index, so Russian forms must be written in the order of
  // that enum. English uses the first form for 1 and -1 and the second for everything else, 0
  // included.
  const size_t index = russian                     ? static_cast<size_t>(RussianPlural(count))
                       : count == 1 || count == -1 ? 0
                                                   : 1;
  const std::string number = std::to_string(count);
  // The count itself is {0}, so the entries of `more` start at {1}. The list holds views, so
  // `number` must outlive the Substitute call. In English, "{0} coin|{0} coins" with 5 gives "5
  // coins".
  std::vector<std::string_view> args{number};
  args.insert(args.end(), more.begin(), more.end());
  return Substitute(FormAt(forms, index), args);
}

std::string FormatText(std::string_view text, std::initializer_list<std::string_view> args) {
  return Substitute(text, std::span<const std::string_view>(args.begin(), args.size()));
}

// ---- pairs ------------------------------------------------------------------------------------

namespace {

void SetLabel(const ink::Ref<ink::Label>& label, const std::string& text) {
  // An empty text leaves the label as it is, so a pair filled in for one language does not blank
  // the label in the other.
  if (ink::Label* l = label.get(); l && !text.empty()) l->SetText(text);
}

void SetSprite(const ink::Ref<ink::UISprite>& widget,
               const std::shared_ptr<const ink::Sprite>& sprite) {
  // A missing sprite likewise keeps the current picture.
  if (ink::UISprite* w = widget.get(); w && sprite) w->sprite = sprite;
}

// Works on any two lists whose elements have both Apply methods, which lets Basic_Localization and
// LanguageChanger share it. Pairs run in list order, so the last one with a value wins when two
// name the same widget.
template <class Labels, class Sprites>
void ApplyPairs(const Sprites& sprites, const Labels& labels, bool russian) {
  for (const auto& pair : sprites)
    russian ? pair.ApplyRussianLanguage() : pair.ApplyEnglishLanguage();
  for (const auto& pair : labels)
    russian ? pair.ApplyRussianLanguage() : pair.ApplyEnglishLanguage();
}

}  // namespace

void Localization_WidgetLabels::ApplyRussianLanguage() const {
  SetLabel(uiLabel, russian);
}

void Localization_WidgetLabels::ApplyEnglishLanguage() const {
  SetLabel(uiLabel, english);
}

void Localization_WidgetSprites::ApplyRussianLanguage() const {
  SetSprite(ui2dSprite, russian);
}

void Localization_WidgetSprites::ApplyEnglishLanguage() const {
  SetSprite(ui2dSprite, english);
}

// ---- Localization -----------------------------------------------------------------------------

INK_REFLECT(Localization) {
  type.Method("ApplyCurrentlanguage", &Localization::ApplyCurrentlanguage);
}

void Localization::ApplyCurrentlanguage() {
  // This class only makes the choice; Basic_Localization does the work on its own pairs.
  if (IsRussian(engine())) {
    ApplyRussianLanguage();
  } else {
    ApplyEnglishLanguage();
  }
}

void Localization::OnEnable() {
  // Runs on every enable, so the texts are put back each time the object is shown again;
  // LanguageChanger applies its pairs once, in Start.
  ApplyCurrentlanguage();
}

INK_REFLECT(Basic_Localization) {
  type.Field("labels", &Basic_Localization::labels);
  type.Field("sprites", &Basic_Localization::sprites);
}

void Basic_Localization::ApplyRussianLanguage() {
  ApplyPairs(sprites, labels, true);
}

void Basic_Localization::ApplyEnglishLanguage() {
  ApplyPairs(sprites, labels, false);
}

// ---- LanguageChanger --------------------------------------------------------------------------

INK_REFLECT(LanguageChanger) {
  type.Field("spritesLanguageInfo", &LanguageChanger::spritesLanguageInfo);
  type.Field("labelsLanguageInfo", &LanguageChanger::labelsLanguageInfo);
  type.Field("IsDebugInverseLanguages", &LanguageChanger::IsDebugInverseLanguages);
  type.Method("ApplyCurrentlanguage", &LanguageChanger::ApplyCurrentlanguage);
}

void LanguageChanger::ApplyCurrentlanguage() {
  // The flag can only turn Russian off: on a Russian device it gives English, and on any other
  // device the result is English either way.
  ApplyPairs(spritesLanguageInfo, labelsLanguageInfo,
             IsRussian(engine()) && !IsDebugInverseLanguages);
}

void LanguageChanger::Start() {
  ApplyCurrentlanguage();
}

// ---- LanguageTexts ----------------------------------------------------------------------------

ink::Ref<LanguageTexts> LanguageTexts::instance_;

INK_REFLECT(LanguageTexts) {
  type.Field("texts", &LanguageTexts::texts);
  type.Field("IsDebugInverseLanguages", &LanguageTexts::IsDebugInverseLanguages);
}

void LanguageTexts::Awake() {
  // The latest one to awake replaces any earlier instance.
  instance_ = this;
}

void LanguageTexts::OnDestroy() {
  // Only the current holder clears the reference, so a replaced instance can go without taking the
  // new one with it.
  if (instance_ == this) instance_.Reset();
}

LanguageTexts* LanguageTexts::Require() {
  LanguageTexts* texts = instance_.get();
  // The null is still returned after the log line, so callers must check the result.
  if (!texts) ink::Log::Error("LanguageTexts.Instance == null");
  return texts;
}

bool LanguageTexts::UsesRussian() const {
  // The same rule as in LanguageChanger but with this object's own flag, so the two can show
  // different languages.
  return IsRussian(engine()) && !IsDebugInverseLanguages;
}

std::string LanguageTexts::GetText(std::string_view name) const {
  // The search is linear and the first match wins; a later entry with the same name is never
  // reached.
  for (const LanguageText& t : texts)
    if (t.name == name) return UsesRussian() ? t.russian : t.english;
  ink::Log::Error("Text With Name  " + std::string(name) + "  Dont Found");
  // An unknown name yields an empty string, and Format and Count then return an empty string too.
  return {};
}

std::string LanguageTexts::Format(std::string_view name,
                                  std::initializer_list<std::string_view> args) const {
  return FormatText(GetText(name), args);
}

std::string LanguageTexts::Count(std::string_view name, int64_t count,
                                 std::initializer_list<std::string_view> more) const {
  // The text and the plural rule both follow UsesRussian, so the forms are counted by the rule of
  // their own language. The temporary string from GetText lives until the call ends, which keeps
  // the view of it valid.
  return CountText(GetText(name), count, UsesRussian(), more);
}

}  // namespace inkpaw

// ---- pairs and texts in data -------------------------------------------------------------------

namespace {

using inkpaw::LanguageText;
using inkpaw::Localization_WidgetLabels;
using inkpaw::Localization_WidgetSprites;

// The quoted names are the keys in the stored data, so renaming one stops existing data from
// matching. Read and Write use the same table, which keeps both directions in step when a member
// is added.
constexpr auto kLabelMembers =
    std::tuple{ink::RecordMember("uiLabel", &Localization_WidgetLabels::uiLabel),
               ink::RecordMember("russian", &Localization_WidgetLabels::russian),
               ink::RecordMember("english", &Localization_WidgetLabels::english)};
constexpr auto kSpriteMembers =
    std::tuple{ink::RecordMember("ui2dSprite", &Localization_WidgetSprites::ui2dSprite),
               ink::RecordMember("russian", &Localization_WidgetSprites::russian),
               ink::RecordMember("english", &Localization_WidgetSprites::english)};
// `name` is the key GetText compares, exactly and with case.
constexpr auto kTextMembers = std::tuple{ink::RecordMember("name", &LanguageText::name),
                                         ink::RecordMember("english", &LanguageText::english),
                                         ink::RecordMember("russian", &LanguageText::russian)};

}  // namespace

// FieldCodec belongs to namespace ink, and C++ does not allow its members to be defined inside
// inkpaw, so these definitions stand at file scope.
bool ink::FieldCodec<Localization_WidgetLabels>::Read(const Json& j, Localization_WidgetLabels& out,
                                                      ReadContext& ctx) {
  return ReadRecord(j, out, ctx, kLabelMembers);
}

ink::Json ink::FieldCodec<Localization_WidgetLabels>::Write(const Localization_WidgetLabels& p,
                                                            WriteContext& ctx) {
  return WriteRecord(p, ctx, kLabelMembers);
}

bool ink::FieldCodec<Localization_WidgetSprites>::Read(const Json& j,
                                                       Localization_WidgetSprites& out,
                                                       ReadContext& ctx) {
  return ReadRecord(j, out, ctx, kSpriteMembers);
}

ink::Json ink::FieldCodec<Localization_WidgetSprites>::Write(const Localization_WidgetSprites& p,
                                                             WriteContext& ctx) {
  return WriteRecord(p, ctx, kSpriteMembers);
}

bool ink::FieldCodec<LanguageText>::Read(const Json& j, LanguageText& out, ReadContext& ctx) {
  return ReadRecord(j, out, ctx, kTextMembers);
}

ink::Json ink::FieldCodec<LanguageText>::Write(const LanguageText& t, WriteContext& ctx) {
  return WriteRecord(t, ctx, kTextMembers);
}
