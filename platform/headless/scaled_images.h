#pragma once
// ScaledImages: the pixels of opaque images the rasterizer drew scaled onto an upright rectangle
// (a background stretched over the screen), kept as they came out. The next draw of the same
// image with the same corners, texture coordinates, tint, filter and clip gives the same pixels,
// so it is a copy of the kept rectangle instead of a resampling. Only draws whose pixels do not
// depend on what was under them (opaque image, opaque tint) are kept.
//
// Kept rectangles are few (kSlots) and large; the least recently used one makes room. Memory is
// taken when a new image or a new screen size is first drawn, never in a steady frame.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ink {

class ScaledImages {
 public:
  static constexpr size_t kSlots = 2;
  // Smaller rectangles are resampled each time: a copy would save little.
  static constexpr int kMinSide = 64;

  // What makes a draw give the same pixels again.
  struct Key {
    uint64_t image = 0;  // ArgbView::id, never 0 for a kept rectangle
    uint32_t tint = 0;
    int filter = 0;
    SDL_Rect clip{0, 0, 0, 0};
    float corners[4][4] = {};  // x, y, u, v of each corner, in the order given

    bool operator==(const Key& o) const {
      return image == o.image && tint == o.tint && filter == o.filter && clip.x == o.clip.x &&
             clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h &&
             std::memcmp(corners, o.corners, sizeof corners) == 0;
    }
  };

  // The rows a draw wrote, noted while it draws: what it wrote can be kept when that is one
  // rectangle, consecutive rows over the same columns (rows it left alone stay so next time too).
  class Recording {
   public:
    explicit Recording(int firstRow) : row_(firstRow) {}
    void Note(int x, int n) {
      if (rows_ == 0) {
        x_ = x, n_ = n, start_ = row_;
      } else if (x != x_ || n != n_ || row_ != start_ + rows_) {
        broken_ = true;
      }
      ++rows_;
    }
    void NextRow() { ++row_; }
    bool whole() const { return !broken_ && rows_ > 0; }
    SDL_Rect rect() const { return {x_, start_, n_, rows_}; }

   private:
    int row_;
    int x_ = 0, n_ = 0, start_ = 0, rows_ = 0;
    bool broken_ = false;
  };

  // Where the rectangle kept for `key` goes; null when none is kept.
  const SDL_Rect* Find(const Key& key) const {
    for (const Slot& s : slots_)
      if (!s.pixels.empty() && s.key == key) return &s.rect;
    return nullptr;
  }

  // Copies the kept rectangle of `key` into the target; false when none is kept.
  bool Paste(const Key& key, uint32_t* target, int stride) {
    for (Slot& s : slots_) {
      if (s.pixels.empty() || !(s.key == key)) continue;
      s.used = ++uses_;
      const size_t width = size_t(s.rect.w);
      for (int r = 0; r < s.rect.h; ++r)
        std::memcpy(target + size_t(s.rect.y + r) * size_t(stride) + size_t(s.rect.x),
                    s.pixels.data() + size_t(r) * width, width * sizeof(uint32_t));
      return true;
    }
    return false;
  }

  // Keeps what the draw of `key` wrote at `rect` of the target.
  void Keep(const Key& key, const SDL_Rect& rect, const uint32_t* target, int stride) {
    Slot* slot = &slots_[0];
    for (Slot& s : slots_)
      if (s.used < slot->used) slot = &s;
    slot->key = key;
    slot->rect = rect;
    slot->used = ++uses_;
    const size_t width = size_t(rect.w);
    slot->pixels.resize(width * size_t(rect.h));
    for (int r = 0; r < rect.h; ++r)
      std::memcpy(slot->pixels.data() + size_t(r) * width,
                  target + size_t(rect.y + r) * size_t(stride) + size_t(rect.x),
                  width * sizeof(uint32_t));
  }

  // Forgets every kept rectangle (the target changed).
  void Clear() {
    for (Slot& s : slots_) s = Slot{};
  }

 private:
  struct Slot {
    Key key;
    SDL_Rect rect{0, 0, 0, 0};
    std::vector<uint32_t> pixels;
    uint64_t used = 0;
  };
  std::array<Slot, kSlots> slots_;
  uint64_t uses_ = 0;
};

}  // namespace ink
