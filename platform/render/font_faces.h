#pragma once
// FontFaces: one font file open at the pixel sizes asked for. The file is read once, when the
// first size is opened, and every size is opened from those bytes in memory. SDL_ttf must be
// started while faces are open (TTF_Init). A face is the back end's own object, held here as an
// opaque NativeFont (a TTF_Font in the .cpp files that use it).

#include <string>
#include <utility>
#include <vector>

namespace ink {

struct NativeFont;

class FontFaces {
 public:
  FontFaces() = default;
  ~FontFaces() { Close(); }
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  // The font of `path` at `px` pixels; null with the reason in `error` when it cannot be opened.
  // Another path than before closes the sizes open.
  NativeFont* At(const std::string& path, int px, std::string* error);
  void Close();

 private:
  std::string path_;
  std::string bytes_;  // the file, which the open sizes read from
  std::vector<std::pair<int, NativeFont*>> open_;
};

}  // namespace ink
