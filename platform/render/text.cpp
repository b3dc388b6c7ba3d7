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

// Room reserved in each slot's text: longer texts grow their slot once.
constexpr size_t kTextRoom = 32;

TextDrawer::TextDrawer(NativeRenderer* renderer, std::string fontPath, size_t capacity)
    : renderer_(renderer),
      fontPath_(std::move(fontPath)),
      capacity_(std::max<size_t>(capacity, 1)),
      fonts_(std::make_unique<Fonts>()),
      entries_(capacity_) {
  size_t indexSize = 2;
  while (indexSize < capacity_ * 2) indexSize *= 2;
  index_.assign(indexSize, -1);
  indexMask_ = indexSize - 1;
  free_.reserve(capacity_);
  for (size_t i = capacity_; i-- > 0;) {
    entries_[i].text.reserve(kTextRoom);
    free_.push_back(int(i));
  }
}

TextDrawer::~TextDrawer() {
  Clear();
}

void TextDrawer::Clear() {
  for (int slot = newest_; slot >= 0; slot = entries_[slot].older) {
    Entry& e = entries_[slot];
    if (e.texture) SDL_DestroyTexture(SdlTexture(e.texture));
    e.texture = nullptr;
    free_.push_back(slot);
  }
  std::fill(index_.begin(), index_.end(), -1);
  newest_ = oldest_ = -1;
  used_ = 0;
  fonts_->Close();
}

void TextDrawer::SetFontPath(std::string path) {
  Clear();
  fontPath_ = std::move(path);
  fonts_->Retry();
}

void TextDrawer::Rasterise(std::string_view utf8, int size, Entry& e) {
  e.text.assign(utf8);
  e.size = size;
  e.texture = nullptr;
  e.width = e.height = 0;
  TTF_Font* font = fonts_->At(fontPath_, size);
  if (!font || utf8.empty()) return;
  scratch_.assign(utf8);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), {255, 255, 255, 255}, 0);
  if (!s) {
    Log::Error("text \"" + scratch_ + "\": " + TTF_GetError());
    return;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(SdlRenderer(renderer_), s);
  e.texture = reinterpret_cast<NativeTexture*>(texture);
  e.width = s->w;
  e.height = s->h;
  SDL_FreeSurface(s);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  ++stats_.rasterised;
}

size_t TextDrawer::Hash(std::string_view text, int size) {
  return std::hash<std::string_view>{}(text) ^ (size_t(size) * 0x9e3779b97f4a7c15ull);
}

const TextDrawer::Entry* TextDrawer::Find(std::string_view utf8, int size) {
  size = std::clamp(size, kMinSize, kMaxSize);
  for (size_t i = HomeOf(utf8, size);; i = (i + 1) & indexMask_) {
    const int slot = index_[i];
    if (slot < 0) break;
    Entry& e = entries_[slot];
    if (e.size != size || e.text != utf8) continue;
    Unlink(slot);
    Link(slot);  // now the most recent
    ++stats_.reused;
    return &e;
  }
  const int slot = TakeSlot();
  Rasterise(utf8, size, entries_[slot]);
  Link(slot);
  Index(slot);
  return &entries_[slot];
}

// A free slot, or the least recently used one with its text forgotten.
int TextDrawer::TakeSlot() {
  if (!free_.empty()) {
    const int slot = free_.back();
    free_.pop_back();
    return slot;
  }
  const int slot = oldest_;
  Entry& old = entries_[slot];
  Unindex(slot);
  Unlink(slot);
  if (old.texture) SDL_DestroyTexture(SdlTexture(old.texture));
  old.texture = nullptr;
  return slot;
}

void TextDrawer::Link(int slot) {
  Entry& e = entries_[slot];
  e.older = newest_;
  e.newer = -1;
  if (newest_ >= 0) entries_[newest_].newer = slot;
  newest_ = slot;
  if (oldest_ < 0) oldest_ = slot;
  ++used_;
}

void TextDrawer::Unlink(int slot) {
  Entry& e = entries_[slot];
  (e.newer >= 0 ? entries_[e.newer].older : newest_) = e.older;
  (e.older >= 0 ? entries_[e.older].newer : oldest_) = e.newer;
  e.newer = e.older = -1;
  --used_;
}

void TextDrawer::Index(int slot) {
  size_t i = HomeOf(entries_[slot].text, entries_[slot].size);
  while (index_[i] >= 0) i = (i + 1) & indexMask_;
  index_[i] = slot;
}

// Takes the slot out and moves later entries of its probe run back, so no run has a gap.
void TextDrawer::Unindex(int slot) {
  size_t hole = HomeOf(entries_[slot].text, entries_[slot].size);
  while (index_[hole] != slot) hole = (hole + 1) & indexMask_;
  index_[hole] = -1;
  for (size_t i = (hole + 1) & indexMask_; index_[i] >= 0; i = (i + 1) & indexMask_) {
    const Entry& e = entries_[index_[i]];
    const size_t home = HomeOf(e.text, e.size);
    // The entry may fill the hole when its home is not in (hole, i], cyclically.
    const size_t fromHome = (i - home) & indexMask_, fromHole = (i - hole) & indexMask_;
    if (fromHome >= fromHole) {
      index_[hole] = index_[i];
      index_[i] = -1;
      hole = i;
    }
  }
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
