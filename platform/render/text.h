#pragma once
// TextDrawer: UTF-8 text through the font library (Cyrillic and Latin alike with the default
// DejaVu Sans Bold). Fonts are opened once per pixel size. Each (text, size) is rasterised once, in
// white, into a texture kept in a small least-recently-used cache of fixed storage; the colour is a
// vertex tint, so a label drawn every frame, in any colour, costs no rasterising after its first
// frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/painter.h"

namespace ink {

// Which point of the text's box sits at the position given.
enum class TextAnchor {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};

class TextDrawer {
 public:
  static constexpr std::string_view kDefaultFont =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr size_t kDefaultCapacity = 256;

  struct Stats {
    int rasterised = 0;  // texts turned into textures
    int reused = 0;      // draws served from the cache
  };

  explicit TextDrawer(NativeRenderer* renderer, std::string fontPath = std::string(kDefaultFont),
                      size_t capacity = kDefaultCapacity);
  ~TextDrawer();
  TextDrawer(const TextDrawer&) = delete;
  TextDrawer& operator=(const TextDrawer&) = delete;

  // Another font file; what was cached is dropped.
  void SetFontPath(std::string path);
  const std::string& fontPath() const { return fontPath_; }

  // Size of the text's box in pixels ('\n' starts a new line); zero when the font is missing.
  Vector2 Measure(std::string_view utf8, float size);
  // Draws the text `size` pixels high with the `anchor` point of its box at `position` (screen
  // pixels, origin bottom-left).
  void Draw(Painter& painter, std::string_view utf8, const Vector2& position, float size,
            const Color& color, TextAnchor anchor = TextAnchor::BottomLeft);

  const Stats& stats() const { return stats_; }
  size_t cachedTexts() const { return used_; }
  void Clear();

 private:
  // A cached text, one of capacity_ slots made up front; a new text takes a free slot or the
  // least recently used one, so a label whose text changes allocates nothing in the cache.
  struct Entry {
    std::string text;
    int size = 0;
    NativeTexture* texture = nullptr;  // null: nothing visible (empty or failed)
    int width = 0, height = 0;
    int newer = -1, older = -1;  // neighbours in the recency list
  };
  class Fonts;  // the font opened at each pixel size

  static size_t Hash(std::string_view text, int size);
  const Entry* Find(std::string_view utf8, int size);
  void Rasterise(std::string_view utf8, int size, Entry& e);
  int TakeSlot();
  // The recency list: newest_ first.
  void Link(int slot);
  void Unlink(int slot);
  // The index: open addressing with linear probing over slot numbers (-1 empty).
  size_t HomeOf(std::string_view text, int size) const { return Hash(text, size) & indexMask_; }
  void Index(int slot);
  void Unindex(int slot);

  NativeRenderer* renderer_;
  std::string fontPath_;
  size_t capacity_;
  std::unique_ptr<Fonts> fonts_;
  std::vector<Entry> entries_;
  std::vector<int> free_;   // slots holding no text
  std::vector<int> index_;  // a power of two, at least twice the capacity
  size_t indexMask_ = 0;
  size_t used_ = 0;
  int newest_ = -1, oldest_ = -1;
  std::string scratch_;  // NUL-terminated copy for the font library
  Stats stats_;
};

}  // namespace ink
