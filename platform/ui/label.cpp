/*
 * Breaks UTF-8 text into lines, finds the font size to draw them at, and paints them. On a layout
 * pass UpdateLayout calls Relayout, which has Fill wrap and measure the text, once or, when
 * shrinking, at several sizes. The results stay in lines_, size_, lineHeight_ and textSize_. Draw
 * only reads those, so it needs a layout first and paints nothing while there are no lines. A
 * layout whose text and settings are unchanged is not done again.
 */
#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/data/reflect.h"
#include "platform/render/text.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/ui_system.h"

namespace ink {
namespace {

constexpr float kUnlimited = std::numeric_limits<float>::infinity();
constexpr float kSlack = 0.5f;  // virtual pixels a text may pass its box by and still fit
constexpr int kMaxShrinkSteps = 40;

// The byte length of the UTF-8 sequence starting at text[i].
size_t CodePointLength(std::string_view text, size_t i) {
  // The count starts at 1, even on a stray continuation byte, so a caller stepping by it always
  // moves on. Bytes of the form 10xxxxxx belong to the sequence, up to the end of the text.
  size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Breaks a word wider than a line into pieces that fit; the last piece is left in `rest`.
void BreakWord(std::string_view word, float size, float maxWidth, FontMetrics& metrics,
               std::vector<std::string>& out, std::string& rest) {
  std::string piece;
  for (size_t i = 0; i < word.size();) {
    const size_t n = CodePointLength(word, i);
    std::string next = piece + std::string(word.substr(i, n));
    // An empty piece takes its first code point whatever its width, so a line narrower than one
    // glyph still gets one code point and no empty pieces come out.
    if (!piece.empty() && metrics.LineWidth(next, size) > maxWidth) {
      out.push_back(std::move(piece));
      next = std::string(word.substr(i, n));
    }
    piece = std::move(next);
    i += n;
  }
  rest = std::move(piece);
}

void WrapParagraph(std::string_view paragraph, float size, float maxWidth, FontMetrics& metrics,
                   std::vector<std::string>& out) {
  // Text that fits is kept as it is, runs of spaces included. An empty paragraph that passes here
  // becomes an empty line, which keeps the blank line between two '\n'.
  if (maxWidth == kUnlimited || metrics.LineWidth(paragraph, size) <= maxWidth) {
    out.emplace_back(paragraph);
    return;
  }
  std::string line;
  size_t start = 0;
  while (start <= paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string_view::npos) end = paragraph.size();
    const std::string_view word = paragraph.substr(start, end - start);
    start = end + 1;
    // Two spaces in a row, or one at either end, give an empty word; skipping it leaves single
    // spaces in wrapped lines.
    if (word.empty()) continue;
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (metrics.LineWidth(candidate, size) <= maxWidth) {
      line = std::move(candidate);
      continue;
    }
    if (!line.empty()) out.push_back(std::move(line));
    line.clear();
    if (metrics.LineWidth(word, size) <= maxWidth) {
      line = std::string(word);
    } else {
      // The last piece becomes the current line, so the next word can still join it.
      BreakWord(word, size, maxWidth, metrics, out, line);
    }
  }
  if (!line.empty()) out.push_back(std::move(line));
}

TextAnchor AnchorFor(UITextAlign align) {
  switch (align) {
    case UITextAlign::Left:
      return TextAnchor::Left;
    case UITextAlign::Right:
      return TextAnchor::Right;
    case UITextAlign::Center:
      break;
  }
  return TextAnchor::Center;
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, float size, float maxWidth,
                                  FontMetrics& metrics) {
  std::vector<std::string> out;
  WrapText(text, size, maxWidth, metrics, out);
  return out;
}

void WrapText(std::string_view text, float size, float maxWidth, FontMetrics& metrics,
              std::vector<std::string>& out) {
  out.clear();
  if (text.empty()) return;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    // Without a further '\n' the count is npos, which substr cuts to the end of the text. Text
    // that ends in '\n' gives one more, empty paragraph.
    WrapParagraph(text.substr(start, end == std::string_view::npos ? end : end - start), size,
                  maxWidth, metrics, out);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// ---- layout ------------------------------------------------------------------------------

Label::Key Label::CurrentKey() const {
  // Sizes that the layout itself writes count as 0 in the key; otherwise storing its own result
  // would look like a change. ResizeFreely leaves out both, ResizeHeight only the height.
  const bool ownWidth = overflow != UIOverflow::ResizeFreely;
  const bool ownHeight = ownWidth && overflow != UIOverflow::ResizeHeight;
  return {fontSize, ownWidth ? width : 0, ownHeight ? height : 0, lineSpacing, overflow, wrap,
          maxLines};
}

Vector2 Label::Measure(FontMetrics& metrics, float size) const {
  float w = 0;
  for (const std::string& line : lines_) w = std::max(w, metrics.LineWidth(line, size));
  const float n = float(lines_.size());
  // Spacing goes between lines only: three lines of 40 with a spacing of 5 give 3 * 40 + 2 * 5 =
  // 130.
  return {w, n > 0 ? n * lineHeight_ + (n - 1) * lineSpacing : 0};
}

void Label::Fill(FontMetrics& metrics, float size, float maxWidth) {
  size_ = size;
  WrapText(text, size, maxWidth, metrics, lines_);
  // Cut before measuring, so dropped lines add neither width nor height. lineHeight_ must also be
  // set before Measure, which reads it.
  if (maxLines > 0 && int(lines_.size()) > maxLines) lines_.resize(size_t(maxLines));
  lineHeight_ = metrics.LineHeight(size);
  textSize_ = Measure(metrics, size);
}

void Label::Relayout(FontMetrics& metrics) {
  if (hasLayout_ && text == laidOutText_ && CurrentKey() == laidOut_) return;
  const float size = std::max(fontSize, 1.0f);
  const float wrapWidth = wrap ? std::max(width, 1.0f) : kUnlimited;
  switch (overflow) {
    case UIOverflow::ResizeFreely:
      Fill(metrics, size, kUnlimited);
      width = textSize_.x;
      height = textSize_.y;
      break;
    case UIOverflow::ResizeHeight:
      Fill(metrics, size, wrapWidth);
      height = textSize_.y;
      break;
    case UIOverflow::ClampContent: {
      Fill(metrics, size, wrapWidth);
      const float step = lineHeight_ + lineSpacing;
      // n lines take n * lineHeight_ + (n - 1) * lineSpacing, so one spacing is added to the
      // height before dividing: lines of 40 with spacing 5 in a height of 130 give 135.5 / 45, so
      // 3 lines. The slack saves a last line from being lost to rounding.
      const size_t fit = size_t(std::max(0.0f, std::floor((height + lineSpacing + kSlack) / step)));
      if (lines_.size() > fit) {
        lines_.resize(fit);
        textSize_ = Measure(metrics, size);
      }
      break;
    }
    case UIOverflow::ShrinkContent: {
      // The floor is a fifth of the asked size but at least 4: 36 stops at 7.2, 10 at 4. Text
      // still too big there is left to overflow.
      const float smallest = std::max(4.0f, size * 0.2f);
      float s = size;
      Fill(metrics, s, wrapWidth);
      for (int i = 0; i < kMaxShrinkSteps && s > smallest; ++i) {
        if (textSize_.x <= width + kSlack && textSize_.y <= height + kSlack) break;
        // The ratio estimates the size that would fit: unwrapped text 400 wide in a box of 200
        // gives 0.5, so 36 becomes 18. The upper clamp below makes every step shrink the text, and
        // 1e-3f avoids dividing by zero.
        const float ratio =
            std::min(width / std::max(textSize_.x, 1e-3f), height / std::max(textSize_.y, 1e-3f));
        // Wrapped text reflows as it shrinks, so it goes in small steps.
        s = std::max(smallest, s * std::clamp(ratio, 0.5f, wrap ? 0.95f : 0.99f));
        Fill(metrics, s, wrapWidth);
      }
      break;
    }
  }
  laidOut_ = CurrentKey();
  laidOutText_ = text;
  hasLayout_ = true;
}

void Label::UpdateLayout(UISystem& system) {
  Relayout(system.fonts());
}

// ---- drawing -----------------------------------------------------------------------------

void Label::Draw(UIDrawContext& context) {
  if (lines_.empty()) return;
  const float px = size_ * context.pixelsPerUnit;
  if (px < 1) return;
  const UIRect r = localRect();
  const float step = lineHeight_ + lineSpacing;
  // y grows upwards, and each line is placed by its middle. A block 130 high centred on 0 has its
  // top at 65, and its lines of 40 with spacing 5 sit at 45, 0 and -45.
  float top = r.center().y + textSize_.y * 0.5f;
  if (verticalAlignment == UITextVAlign::Top) top = r.max.y;
  if (verticalAlignment == UITextVAlign::Bottom) top = r.min.y + textSize_.y;
  const float x = alignment == UITextAlign::Left    ? r.min.x
                  : alignment == UITextAlign::Right ? r.max.x
                                                    : r.center().x;
  const TextAnchor anchor = AnchorFor(alignment);

  const bool clamp = overflow == UIOverflow::ClampContent;
  if (clamp) {
    // The clip is an upright screen rectangle, so a turned label is cut to the box around its four
    // corners. That box is narrowed to the clip already in force, which is put back after drawing.
    Vector2 lo(1e30f), hi(-1e30f);
    for (const Vector2& c : localCorners()) {
      const Vector2 s = context.ToScreen(c);
      lo = glm::min(lo, s), hi = glm::max(hi, s);
    }
    ScreenRect box{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    if (context.clip) {
      const ScreenRect& c = *context.clip;
      const float x0 = std::max(box.x, c.x), y0 = std::max(box.y, c.y);
      const float x1 = std::min(box.x + box.width, c.x + c.width);
      const float y1 = std::min(box.y + box.height, c.y + c.height);
      box = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    if (box.width <= 0 || box.height <= 0) return;
    context.painter.SetClip(box);
  }

  Color shade = effectColor;
  shade.a *= context.alpha;
  const float d = effectDistance * context.pixelsPerUnit;
  // About 1 / sqrt(2), which puts the diagonal copies as far out as the straight ones.
  constexpr float kDiagonal = 0.7071f;
  const Vector2 outline[] = {{d, 0},
                             {-d, 0},
                             {0, d},
                             {0, -d},
                             {d * kDiagonal, d * kDiagonal},
                             {-d * kDiagonal, d * kDiagonal},
                             {d * kDiagonal, -d * kDiagonal},
                             {-d * kDiagonal, -d * kDiagonal}};
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string& line = lines_[i];
    const Vector2 at = context.ToScreen({x, top - float(i) * step - lineHeight_ * 0.5f});
    // The effect goes down first so that the line's own glyphs cover it.
    if (effect == UITextEffect::Shadow) {
      context.text.Draw(context.painter, line, at + Vector2(d * 0.5f, -d), px, shade, anchor);
    } else if (effect == UITextEffect::Outline) {
      for (const Vector2& o : outline)
        context.text.Draw(context.painter, line, at + o, px, shade, anchor);
    }
    context.text.Draw(context.painter, line, at, px, context.color, anchor);
  }
  if (clamp) context.painter.SetClip(context.clip);
}

// Registers the settings only; the layout results are left out, as Relayout rebuilds them.
INK_REFLECT(Label) {
  type.Field("text", &Label::text);
  type.Field("fontSize", &Label::fontSize);
  type.Field("alignment", &Label::alignment);
  type.Field("verticalAlignment", &Label::verticalAlignment);
  type.Field("overflow", &Label::overflow);
  type.Field("wrap", &Label::wrap);
  type.Field("maxLines", &Label::maxLines);
  type.Field("lineSpacing", &Label::lineSpacing);
  type.Field("effect", &Label::effect);
  type.Field("effectColor", &Label::effectColor);
  type.Field("effectDistance", &Label::effectDistance);
  type.Method("SetText", &Label::SetText);
}

}  // namespace ink
