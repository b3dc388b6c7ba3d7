#include "platform/ui/font_metrics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace ink {
namespace {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 512;
// Without a font: a bold sans-serif's mean advance and line height, as fractions of its size.
constexpr float kEstimatedAdvance = 0.62f;
constexpr float kEstimatedLine = 1.17f;

int PixelSize(float size) {
  return std::clamp(int(std::lround(size)), kMinSize, kMaxSize);
}

size_t CodePoints(std::string_view utf8) {
  return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

FontMetrics::FontMetrics(std::string fontPath) : fontPath_(std::move(fontPath)) {
  started_ = TTF_Init() == 0;  // counted by SDL_ttf: balanced in the destructor
  if (!started_) Log::Error(std::string("font library: ") + TTF_GetError());
}

FontMetrics::~FontMetrics() {
  CloseFonts();
  if (started_) TTF_Quit();
}

void FontMetrics::CloseFonts() {
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
}

void FontMetrics::SetFontPath(std::string path) {
  if (path == fontPath_) return;
  CloseFonts();
  fontPath_ = std::move(path);
  failed_ = false;
}

TTF_Font* FontMetrics::FontFor(float size) {
  const int px = PixelSize(size);
  for (auto& [s, font] : fonts_)
    if (s == px) return font;
  if (failed_ || !started_) return nullptr;
  TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), px);
  if (!font) {
    Log::Error("font " + fontPath_ + ": " + TTF_GetError() + " (text is measured by estimate)");
    failed_ = true;
    return nullptr;
  }
  fonts_.emplace_back(px, font);
  return font;
}

float FontMetrics::LineWidth(std::string_view utf8, float size) {
  if (utf8.empty()) return 0;
  TTF_Font* font = FontFor(size);
  if (!font) return float(CodePoints(utf8)) * float(PixelSize(size)) * kEstimatedAdvance;
  scratch_.assign(utf8);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0) return 0;
  return float(w);
}

float FontMetrics::LineHeight(float size) {
  TTF_Font* font = FontFor(size);
  if (!font) return float(PixelSize(size)) * kEstimatedLine;
  return float(TTF_FontHeight(font));
}

}  // namespace ink
