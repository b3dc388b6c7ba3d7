#include "platform/render/text.h"

#include "platform/render/font_faces.h"

#include <SDL.h>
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

// The back ends' renderers and textures are SDL's.
SDL_Renderer* SdlRenderer(NativeRenderer* renderer) {
  return reinterpret_cast<SDL_Renderer*>(renderer);
}
SDL_Texture* SdlTexture(NativeTexture* texture) {
  return reinterpret_cast<SDL_Texture*>(texture);
}

}  // namespace

class TextDrawer::Fonts {
 public:
  void Close() { faces_.Close(); }
  // Lets a font that could not be opened be tried again.
  void Retry() { failed_ = false; }

  // The font of `path` at `size` pixels; null when it cannot be opened.
  TTF_Font* At(const std::string& path, int size) {
    if (failed_) return nullptr;
    std::string error;
    TTF_Font* font = reinterpret_cast<TTF_Font*>(faces_.At(path, size, &error));
    if (!font) {
      Log::Error("font " + path + ": " + error);
      failed_ = true;  // said once; text stays invisible until another font is set
    }
    return font;
  }

 private:
  bool failed_ = false;
  FontFaces faces_;
};

TextDrawer::TextDrawer(NativeRenderer* renderer, std::string fontPath, size_t capacity)
    : renderer_(renderer),
      fontPath_(std::move(fontPath)),
      capacity_(std::max<size_t>(capacity, 1)),
      fonts_(std::make_unique<Fonts>()) {
  index_.reserve(capacity_ + 1);
}

TextDrawer::~TextDrawer() {
  Clear();
}

void TextDrawer::Clear() {
  index_.clear();
  for (Entry& e : entries_)
    if (e.texture) SDL_DestroyTexture(SdlTexture(e.texture));
  entries_.clear();
  fonts_->Close();
}

void TextDrawer::SetFontPath(std::string path) {
  Clear();
  fontPath_ = std::move(path);
  fonts_->Retry();
}

TextDrawer::Entry TextDrawer::Rasterise(std::string_view utf8, int size) {
  Entry e{std::string(utf8), size};
  TTF_Font* font = fonts_->At(fontPath_, size);
  if (!font || utf8.empty()) return e;
  scratch_.assign(utf8);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), {255, 255, 255, 255}, 0);
  if (!s) {
    Log::Error("text \"" + scratch_ + "\": " + TTF_GetError());
    return e;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(SdlRenderer(renderer_), s);
  e.texture = reinterpret_cast<NativeTexture*>(texture);
  e.width = s->w;
  e.height = s->h;
  SDL_FreeSurface(s);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  ++stats_.rasterised;
  return e;
}

const TextDrawer::Entry* TextDrawer::Find(std::string_view utf8, int size) {
  size = std::clamp(size, kMinSize, kMaxSize);
  if (auto it = index_.find(Key{utf8, size}); it != index_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);  // now the most recent
    ++stats_.reused;
    return &*it->second;
  }
  if (entries_.size() >= capacity_) {
    Entry& old = entries_.back();
    index_.erase(Key{old.text, old.size});
    if (old.texture) SDL_DestroyTexture(SdlTexture(old.texture));
    entries_.pop_back();
  }
  entries_.push_front(Rasterise(utf8, size));
  index_.emplace(Key{entries_.front().text, size}, entries_.begin());
  return &entries_.front();
}

Vector2 TextDrawer::Measure(std::string_view utf8, float size) {
  const Entry* e = Find(utf8, int(std::lround(size)));
  return {float(e->width), float(e->height)};
}

void TextDrawer::Draw(Painter& painter, std::string_view utf8, const Vector2& position, float size,
                      const Color& color, TextAnchor anchor) {
  const Entry* e = Find(utf8, int(std::lround(size)));
  if (!e->texture || color.a <= 0) return;
  const int column = int(anchor) % 3, row = int(anchor) / 3;  // row 0 is the top
  const float w = float(e->width), h = float(e->height);
  // Whole pixels keep the glyphs sharp: one texel per pixel.
  const float x = std::round(position.x - w * 0.5f * float(column));
  const float y = std::round(position.y - h + h * 0.5f * float(row));
  painter.DrawImage(e->texture, {x, y, w, h}, color);
}

}  // namespace ink
