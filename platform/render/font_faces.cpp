/*
 * Opens one font file at several pixel sizes, keeping its bytes and each opened size for reuse
 * until another path is asked for or Close is called.
 */
#include "platform/render/font_faces.h"

#include <SDL_ttf.h>

#include <fstream>
#include <iterator>

namespace ink {

NativeFont* FontFaces::At(const std::string& path, int px, std::string* error) {
  if (path != path_) {
    Close();
    path_ = path;
  }
  for (auto& [size, face] : open_)
    if (size == px) return face;
  if (bytes_.empty()) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.empty()) {
      if (error) *error = "cannot be read";
      return nullptr;
    }
  }
  // SDL_RWFromConstMem does not copy, so bytes_ must stay unchanged while a face is open.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), int(bytes_.size()));
  // The 1 hands rw to SDL_ttf, which frees it even when opening fails.
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!font) {
    if (error) *error = TTF_GetError();
    return nullptr;
  }
  NativeFont* face = reinterpret_cast<NativeFont*>(font);
  open_.emplace_back(px, face);
  return face;
}

void FontFaces::Close() {
  // Faces go first, since they still read from bytes_.
  for (auto& [size, face] : open_) TTF_CloseFont(reinterpret_cast<TTF_Font*>(face));
  open_.clear();
  bytes_.clear();
  path_.clear();
}

}  // namespace ink
