#pragma once
// Label: UTF-8 text (Latin and Cyrillic alike in the bold default font) in the widget's colour,
// `fontSize` virtual pixels high, placed in the widget's rectangle by `alignment` and
// `verticalAlignment`; '\n' starts a new line.
//
// `overflow` says what happens when the text does not fit the rectangle:
//   ShrinkContent  words wrap at the width (with `wrap`), and the text shrinks until it fits;
//   ClampContent   words wrap, lines past the height are dropped and the rest is cut at the edges;
//   ResizeFreely   no wrapping: the widget takes the text's width and height;
//   ResizeHeight   words wrap at the width; the widget takes the text's height.
// `maxLines` (0: any) caps the lines in every mode. `effect` draws an outline or a drop shadow
// behind the glyphs in `effectColor`, `effectDistance` virtual pixels out.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/widget.h"

namespace ink {

class FontMetrics;

enum class UITextAlign { Left, Center, Right };
INK_ENUM(UITextAlign, Left, Center, Right)

enum class UITextVAlign { Top, Middle, Bottom };
INK_ENUM(UITextVAlign, Top, Middle, Bottom)

enum class UIOverflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
INK_ENUM(UIOverflow, ShrinkContent, ClampContent, ResizeFreely, ResizeHeight)

enum class UITextEffect { None, Shadow, Outline };
INK_ENUM(UITextEffect, None, Shadow, Outline)

class Label : public Widget {
  INK_COMPONENT(Label, Widget)

 public:
  std::string text;
  float fontSize = 36;
  UITextAlign alignment = UITextAlign::Center;
  UITextVAlign verticalAlignment = UITextVAlign::Middle;
  UIOverflow overflow = UIOverflow::ShrinkContent;
  bool wrap = true;
  int maxLines = 0;
  float lineSpacing = 0;  // extra virtual pixels between lines
  UITextEffect effect = UITextEffect::None;
  Color effectColor = ui_colors::kInk;
  float effectDistance = 2.5f;

  void SetText(std::string_view value) { text = value; }

  // The last layout: its lines, the font size they are drawn at (after shrinking) and the size
  // of the whole block of text, in virtual pixels.
  const std::vector<std::string>& lines() const { return lines_; }
  float drawnFontSize() const { return size_; }
  Vector2 textSize() const { return textSize_; }

  // Lays the text out now with these metrics (the UISystem does it on each layout pass).
  void Relayout(FontMetrics& metrics);

  void UpdateLayout(UISystem& system) override;
  void Draw(UIDrawContext& context) override;

 private:
  // What the layout depends on besides the text (kept apart so the check copies no string).
  struct Key {
    float fontSize, width, height, lineSpacing;
    UIOverflow overflow;
    bool wrap;
    int maxLines;
    bool operator==(const Key&) const = default;
  };

  Key CurrentKey() const;
  void Fill(FontMetrics& metrics, float size, float maxWidth);
  Vector2 Measure(FontMetrics& metrics, float size) const;

  std::vector<std::string> lines_;
  float size_ = 0;
  float lineHeight_ = 0;
  Vector2 textSize_{0, 0};
  Key laidOut_{};
  std::string laidOutText_;
  bool hasLayout_ = false;
};

// Splits UTF-8 text into lines no wider than `maxWidth` at `size` pixels: at '\n', between
// words, and inside a word that is wider than a line by itself.
std::vector<std::string> WrapText(std::string_view text, float size, float maxWidth,
                                  FontMetrics& metrics);
// The same into `lines` (no line for empty text), reusing its storage: a label whose text changes
// every frame allocates nothing for its lines once they have grown.
void WrapText(std::string_view text, float size, float maxWidth, FontMetrics& metrics,
              std::vector<std::string>& lines);

}  // namespace ink
