#pragma once
// FontMetrics: measures text without drawing it, for laying labels out (wrapping words,
// shrinking to fit). It opens its own copies of the font at whole pixel sizes and asks the font
// library for sizes only, so measuring many candidate lines costs no textures.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace ink {

class FontMetrics {
 public:
  explicit FontMetrics(std::string fontPath);
  ~FontMetrics();
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  void SetFontPath(std::string path);
  const std::string& fontPath() const { return fontPath_; }

  // Width of one line (no '\n') at `size` pixels; an estimate when the font cannot be opened.
  float LineWidth(std::string_view utf8, float size);
  // Distance from one line's top to the next one's.
  float LineHeight(float size);

 private:
  class Fonts;  // the font opened at each pixel size, and this object's share of the library

  std::string fontPath_;
  std::unique_ptr<Fonts> fonts_;
  std::string scratch_;
};

}  // namespace ink
