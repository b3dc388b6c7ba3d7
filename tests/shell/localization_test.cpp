// Russian and English by the device's language: label and sprite pairs applied by
// Basic_Localization (on every enable) and LanguageChanger (on its first frame), named texts,
// plural forms and arguments, and the pairs read from data.

#include "shell/localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/template.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_sprite.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

// Checks that texts and sprites follow the language set on the test device. Windows spawned from
// templates show the pairs being applied, components built by hand show when they are applied, and
// LanguageTexts covers lookup by name. The plural and formatting functions are called directly.
// The language has to be set before the step that applies it, since a later change does not touch
// labels already written.
class LocalizationTest : public ShellTest {
 protected:
  void TearDown() override {
    // LanguageTexts keeps a static instance, which must not reach the next test.
    LanguageTexts::ResetInstance();
    ShellTest::TearDown();
  }

  ink::Label& MakeLabel(const std::string& name, const std::string& text) {
    ink::Label& label = engine->CreateObject(name).AddComponent<ink::Label>();
    label.text = text;
    return label;
  }
  ink::GameObject& Spawn(const std::string& path, ink::DataErrors* errors = nullptr) {
    ink::InstantiateOptions options;
    options.errors = errors;
    ink::GameObject* root = ink::Instantiate(*engine, path, nullptr, options);
    EXPECT_NE(root, nullptr);
    // EXPECT_NE marks the test as failed but lets it run on, so an empty object is returned to
    // keep the reference valid.
    return root ? *root : engine->CreateObject("missing");
  }
  static std::string TextOf(ink::GameObject& root, const std::string& path) {
    // Neither lookup is checked, so the path must exist and its object must carry a Label.
    return root.Find(path)->GetComponent<ink::Label>()->text;
  }
};

// Russian exactly on a Russian device; every other language gets English.
TEST_F(LocalizationTest, PairsFollowTheDeviceLanguage) {
  struct Case {
    const char* language;
    const char* title;
    const char* hint;
    const char* sprite;
  };
  // An empty Russian text leaves the label as it was.
  for (const Case& c : {Case{"ru", "Победа!", "Hint", "Sprites/On"},
                        Case{"uk", "You win!", "Tap to go on", "Sprites/Off"},
                        Case{"de", "You win!", "Tap to go on", "Sprites/Off"},
                        Case{"en", "You win!", "Tap to go on", "Sprites/Off"}}) {
    SCOPED_TRACE(c.language);
    device->SetLanguage(c.language);
    ink::DataErrors errors;
    ink::GameObject& window = Spawn("Windows/Localized", &errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors.Texts());
    EXPECT_EQ(TextOf(window, "Title"), c.title);  // applied as it was enabled
    EXPECT_EQ(TextOf(window, "Hint"), c.hint);
    EXPECT_EQ(window.Find("Badge")->GetComponent<ink::UISprite>()->sprite->path, c.sprite);
    // Each language needs a fresh window: an empty Russian text leaves the label alone, so a
    // reused window would show the text of the case before.
    engine->DestroyImmediate(window);
  }
}

TEST_F(LocalizationTest, BasicLocalizationAppliesOnEveryEnableTheChangerOnItsFirstFrame) {
  ink::Label& a = MakeLabel("A", "-");
  ink::Label& b = MakeLabel("B", "-");
  ink::GameObject& holder = engine->CreateStaged("Holder");
  auto& basic = holder.AddComponent<Basic_Localization>();
  // A label pair lists Russian first, then English.
  basic.labels = {{ink::Ref<ink::Label>(&a), "Да", "Yes"}};
  auto& changer = holder.AddComponent<LanguageChanger>();
  changer.labelsLanguageInfo = {{ink::Ref<ink::Label>(&b), "Нет", "No"}};
  device->SetLanguage("ru");
  // Leaving the staging parent enables the holder, which applies the labels of Basic_Localization
  // at once. The language is therefore set on the line before.
  holder.SetParent(nullptr);
  EXPECT_EQ(a.text, "Да");
  EXPECT_EQ(b.text, "-");  // not before its first frame
  Frame();
  EXPECT_EQ(b.text, "Нет");

  device->SetLanguage("en");
  // Switching off and on counts as a new enable, so label a follows the new language.
  holder.SetActive(false);
  holder.SetActive(true);
  EXPECT_EQ(a.text, "Yes");
  EXPECT_EQ(b.text, "Нет");  // the changer applied once

  // The debug flag shows English on a Russian device too.
  device->SetLanguage("ru");
  changer.IsDebugInverseLanguages = true;
  // Applied by hand, because the changer's first frame is past and it does not run again by
  // itself.
  changer.ApplyCurrentlanguage();
  EXPECT_EQ(b.text, "No");
}

TEST_F(LocalizationTest, NamedTextsFormattedAndCounted) {
  auto& texts = engine->CreateObject("Texts").AddComponent<LanguageTexts>();
  // A named text holds the name, then English, then Russian, the reverse of the label pairs above.
  // The second "Level" is there to show that the first entry of a name wins.
  texts.texts = {{"Level", "Level {0}", "{0} уровень"},
                 {"Hearts", "{0} heart|{0} hearts", "{0} сердце|{0} сердца|{0} сердец"},
                 {"Level", "second", "второй"}};
  EXPECT_EQ(LanguageTexts::Instance(), &texts);
  EXPECT_EQ(texts.Format("Level", {"7"}), "Level 7");
  EXPECT_EQ(texts.Count("Hearts", 1), "1 heart");
  // In English only 1 takes the first form, so 0 is written "0 hearts".
  EXPECT_EQ(texts.Count("Hearts", 0), "0 hearts");
  device->SetLanguage("ru");
  EXPECT_EQ(texts.Format("Level", {"7"}), "7 уровень");  // the first of the name
  EXPECT_EQ(texts.Count("Hearts", 3), "3 сердца");
  texts.IsDebugInverseLanguages = true;
  // GetText returns the pattern as it stands, with {0} unfilled.
  EXPECT_EQ(texts.GetText("Level"), "Level {0}");

  // An unknown name gives an empty text and an error in the log, so a caller can go on.
  EXPECT_EQ(texts.GetText("Nope"), "");
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "Text With Name  Nope  Dont Found"));

  // The reference texts dangles after this, and Require() must report the lost instance instead of
  // returning it.
  engine->DestroyImmediate(texts.gameObject());
  EXPECT_EQ(LanguageTexts::Require(), nullptr);
  EXPECT_TRUE(log.Contains(ink::LogLevel::Error, "LanguageTexts.Instance == null"));
}

TEST_F(LocalizationTest, RussianPluralFormsOfCounts) {
  using F = PluralForm;
  // Endings 11 to 14 are Many; otherwise a last digit of 1 is One, 2 to 4 is Few and the rest are
  // Many. So 101 is One but 111 is Many. The sign does not count: -3 goes as 3. INT64_MIN ends in
  // 808, hence Many, and has no positive counterpart in 64 bits, so it cannot simply be negated.
  const std::pair<int64_t, F> cases[] = {
      {0, F::Many},   {1, F::One},   {2, F::Few},   {4, F::Few},          {5, F::Many},
      {11, F::Many},  {12, F::Many}, {14, F::Many}, {20, F::Many},        {21, F::One},
      {22, F::Few},   {25, F::Many}, {101, F::One}, {111, F::Many},       {112, F::Many},
      {1001, F::One}, {-1, F::One},  {-3, F::Few},  {INT64_MIN, F::Many},
  };
  for (auto [n, form] : cases) EXPECT_EQ(RussianPlural(n), form) << n;

  const std::string_view levels = "{0} уровень|{0} уровня|{0} уровней";
  // The forms stand in the order one, few, many; 5 is Many and takes the third.
  EXPECT_EQ(CountText(levels, 5, true), "5 уровней");
  EXPECT_EQ(CountText(levels, 22, true), "22 уровня");
  EXPECT_EQ(CountText("{0} level|{0} levels", 1, false), "1 level");  // English: one|other
  // The same 21 that is One in Russian takes the second form in English.
  EXPECT_EQ(CountText("{0} level|{0} levels", 21, false), "21 levels");
  // Fewer forms: the last one serves the rest; more arguments follow the count.
  EXPECT_EQ(CountText("{0} из {1}", 5, true, {"7"}), "5 из 7");
  // The count fills {0}, so the first extra argument is {1}.
  EXPECT_EQ(CountText("{0} of {1} hearts", 1, false, {"5"}), "1 of 5 hearts");
  // Braces that are no argument stay.
  EXPECT_EQ(FormatText("{0}{1} {2} {x} {", {"a", "b"}), "ab {2} {x} {");
}

TEST_F(LocalizationTest, BadPairsInDataNameTheirPlace) {
  ink::DataErrors errors;
  // Both mistakes are collected in one load, and Spawn still expects a root object: a bad pair
  // does not stop the window from being built. The numbers in the reported places count from 0.
  Spawn("Windows/BadPairs", &errors);
  EXPECT_EQ(
      errors.Texts(),
      (std::vector<std::string>{
          "Windows/BadPairs.json: /components/0/labels/0/russain: unknown key \"russain\" "
          "(expected \"uiLabel\", \"russian\", \"english\")",
          "Windows/BadPairs.json: /components/1/texts/0/english: expected a string, found 7"}));
}

}  // namespace
}  // namespace inkpaw::test
