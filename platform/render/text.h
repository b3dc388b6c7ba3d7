#pragma once
// TextDrawer: UTF-8 text through the font library (Cyrillic and Latin alike with the default
// DejaVu Sans Bold). Fonts are opened once per pixel size. Each (text, size) is rasterised once, in
// white, into a texture kept in a small least-recently-used cache; the colour is a vertex tint, so
// a label drawn every frame, in any colour, costs no rasterising after its first frame.

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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
  size_t cachedTexts() const { return entries_.size(); }
  void Clear();

 private:
  struct Entry {
    std::string text;
    int size = 0;
    NativeTexture* texture = nullptr;  // null: nothing visible (empty or failed)
    int width = 0, height = 0;
  };
  struct Key {
    std::string_view text;
    int size;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<std::string_view>{}(k.text) ^ (size_t(k.size) * 0x9e3779b97f4a7c15ull);
    }
  };
  using EntryList = std::list<Entry>;
  class Fonts;  // the font opened at each pixel size

  const Entry* Find(std::string_view utf8, int size);
  Entry Rasterise(std::string_view utf8, int size);

  NativeRenderer* renderer_;
  std::string fontPath_;
  size_t capacity_;
  std::unique_ptr<Fonts> fonts_;
  EntryList entries_;  // most recently used first
  std::unordered_map<Key, EntryList::iterator, KeyHash> index_;
  std::string scratch_;  // NUL-terminated copy for the font library
  Stats stats_;
};

}  // namespace ink
