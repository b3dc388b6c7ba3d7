#include "platform/ui/font_metrics.h"

#include "platform/render/font_faces.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

class FontMetrics::Fonts {
 public:
  Fonts() : started_(TTF_Init() == 0) {  // counted by SDL_ttf: balanced in the destructor
    if (!started_) Log::Error(std::string("font library: ") + TTF_GetError());
  }
  ~Fonts() {
    Close();
    if (started_) TTF_Quit();
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  void Close() {
    faces_.Close();
    failed_ = false;
  }

  // The font of `path` at `px` pixels; null when it cannot be opened (said once until Close).
  TTF_Font* At(const std::string& path, int px) {
    if (failed_ || !started_) return nullptr;
    std::string error;
    TTF_Font* font = reinterpret_cast<TTF_Font*>(faces_.At(path, px, &error));
    if (!font) {
      Log::Error("font " + path + ": " + error + " (text is measured by estimate)");
      failed_ = true;
    }
    return font;
  }

 private:
  bool started_;  // this object's share of the font library
  bool failed_ = false;
  FontFaces faces_;
};

FontMetrics::FontMetrics(std::string fontPath)
    : fontPath_(std::move(fontPath)), fonts_(std::make_unique<Fonts>()) {}

FontMetrics::~FontMetrics() = default;

void FontMetrics::SetFontPath(std::string path) {
  if (path == fontPath_) return;
  fonts_->Close();
  fontPath_ = std::move(path);
}

float FontMetrics::LineWidth(std::string_view utf8, float size) {
  if (utf8.empty()) return 0;
  TTF_Font* font = fonts_->At(fontPath_, PixelSize(size));
  if (!font) return float(CodePoints(utf8)) * float(PixelSize(size)) * kEstimatedAdvance;
  scratch_.assign(utf8);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0) return 0;
  return float(w);
}

float FontMetrics::LineHeight(float size) {
  TTF_Font* font = fonts_->At(fontPath_, PixelSize(size));
  if (!font) return float(PixelSize(size)) * kEstimatedLine;
  return float(TTF_FontHeight(font));
}

}  // namespace ink
