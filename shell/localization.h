#pragma once
// Russian or English. Every text a player sees has both; Russian shows exactly when the device's
// system language is Russian (ink::Device, which `--set device.language=ru` overrides), English
// on every other device. There is no language setting.
//
// Three families put the right variant on the widgets, from pairs set in scene data:
//   - Localization, with Basic_Localization: label and sprite pairs applied every time the
//     component is enabled. A window localizes itself with one on its root.
//   - LanguageChanger: the same pairs (LabelLanguageInfo, SpriteLanguageInfo), applied on its
//     first frame.
//   - LanguageTexts: named texts for code that builds a text ("Level {0}"), one in the scene.
//
// A label pair sets its label's text when the label is set and the chosen text is not empty; a
// sprite pair sets its widget's sprite when both are set. Otherwise the widget keeps what it
// shows.
//
// Texts with a count hold their plural forms separated by "|": Russian one|few|many
// ("{0} сердце|{0} сердца|{0} сердец": 1, 21 сердце; 2, 3, 24 сердца; 0, 5, 11, 25 сердец),
// English one|other ("{0} heart|{0} hearts"); a text with fewer forms uses its last one for the
// rest. "{0}", "{1}".. are the arguments, the count first.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"
#include "platform/data/codecs.h"

namespace ink {
class Engine;
class Label;
class UISprite;
}  // namespace ink

namespace inkpaw {

// The device's language is Russian.
bool IsRussian(const ink::Engine& engine);

enum class PluralForm { One, Few, Many };
// The Russian form of a count: One for 1, 21, 101 (not 11); Few for 2..4, 22..24 (not 12..14);
// Many for the rest (0, 5..20, 25..30, 111). The sign does not matter.
PluralForm RussianPlural(int64_t count);
// The form of `forms` that fits `count` in the language, with the count as "{0}" and the other
// arguments as "{1}"...
std::string CountText(std::string_view forms, int64_t count, bool russian,
                      std::initializer_list<std::string_view> more = {});
// `text` with "{0}", "{1}".. replaced by the arguments; other braces are left as they are.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> args);

// A label and its text in each language.
struct Localization_WidgetLabels {
  ink::Ref<ink::Label> uiLabel;
  std::string russian;
  std::string english;

  void ApplyRussianLanguage() const;
  void ApplyEnglishLanguage() const;
};

// A sprite widget and its picture in each language.
struct Localization_WidgetSprites {
  ink::Ref<ink::UISprite> ui2dSprite;
  std::shared_ptr<const ink::Sprite> russian;
  std::shared_ptr<const ink::Sprite> english;

  void ApplyRussianLanguage() const;
  void ApplyEnglishLanguage() const;
};

// LanguageChanger's names for the same pairs.
using LabelLanguageInfo = Localization_WidgetLabels;
using SpriteLanguageInfo = Localization_WidgetSprites;

// Applies the current language each time it is enabled.
class Localization : public ink::Component {
  INK_COMPONENT(Localization, ink::Component)

 public:
  void ApplyCurrentlanguage();
  void OnEnable() override;

 protected:
  virtual void ApplyRussianLanguage() = 0;
  virtual void ApplyEnglishLanguage() = 0;
};

class Basic_Localization : public Localization {
  INK_COMPONENT(Basic_Localization, Localization)

 public:
  std::vector<Localization_WidgetLabels> labels;
  std::vector<Localization_WidgetSprites> sprites;

 protected:
  // Every sprite pair, then every label pair, in list order.
  void ApplyRussianLanguage() override;
  void ApplyEnglishLanguage() override;
};

// Applies the current language on its first frame.
class LanguageChanger : public ink::Component {
  INK_COMPONENT(LanguageChanger, ink::Component)

 public:
  std::vector<SpriteLanguageInfo> spritesLanguageInfo;
  std::vector<LabelLanguageInfo> labelsLanguageInfo;
  // English on every device (to look at the English texts on a Russian phone).
  bool IsDebugInverseLanguages = false;

  // Every sprite pair, then every label pair.
  void ApplyCurrentlanguage();
  void Start() override;
};

// A named text in each language.
struct LanguageText {
  std::string name;
  std::string english;
  std::string russian;
};

// The scene's named texts. Code that builds a text takes it from here by name.
class LanguageTexts : public ink::Component {
  INK_COMPONENT(LanguageTexts, ink::Component)

 public:
  std::vector<LanguageText> texts;
  bool IsDebugInverseLanguages = false;

  static LanguageTexts* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  // The first text of that name in the current language; not found, the error
  // "Text With Name  <name>  Dont Found" and no text.
  std::string GetText(std::string_view name) const;
  // The text with "{0}", "{1}".. replaced by the arguments.
  std::string Format(std::string_view name, std::initializer_list<std::string_view> args) const;
  // The plural form of the text that fits `count`, with the count as "{0}" (see the top).
  std::string Count(std::string_view name, int64_t count,
                    std::initializer_list<std::string_view> more = {}) const;

  // The scene's instance, or nullptr after the error "LanguageTexts.Instance == null".
  static LanguageTexts* Require();

  void Awake() override;
  void OnDestroy() override;

 private:
  bool UsesRussian() const;

  static ink::Ref<LanguageTexts> instance_;
};

}  // namespace inkpaw

// The pairs and texts in data: {"uiLabel": "Card/Title", "russian": "Победа!", "english":
// "You win!"}, {"ui2dSprite": ..., "russian": <sprite>, "english": <sprite>}, {"name": "Level",
// "english": "Level {0}", "russian": "{0} уровень"}.
template <>
struct ink::FieldCodec<inkpaw::Localization_WidgetLabels> {
  static bool Read(const Json& j, inkpaw::Localization_WidgetLabels& out, ReadContext& ctx);
  static Json Write(const inkpaw::Localization_WidgetLabels& p, WriteContext& ctx);
};

template <>
struct ink::FieldCodec<inkpaw::Localization_WidgetSprites> {
  static bool Read(const Json& j, inkpaw::Localization_WidgetSprites& out, ReadContext& ctx);
  static Json Write(const inkpaw::Localization_WidgetSprites& p, WriteContext& ctx);
};

template <>
struct ink::FieldCodec<inkpaw::LanguageText> {
  static bool Read(const Json& j, inkpaw::LanguageText& out, ReadContext& ctx);
  static Json Write(const inkpaw::LanguageText& t, WriteContext& ctx);
};
