#pragma once
// TextureCopies: the pixels of one renderer's textures, kept in memory so the rasterizer can
// sample them. SDL has no call that reads a static texture, so the first time a texture is drawn
// it is copied through a render target and read back.
//
// A copy knows its texture by the texture's user data, which only this class sets: a new
// texture that SDL happens to put at the address of a destroyed one has none, and is read anew.
// Textures are taken not to change once made; streaming and target textures, which may, are
// read again in each frame that draws them. Copies no frame has used for kKeepFrames frames are
// dropped (a destroyed texture's copy goes that way too); a few dropped ones are kept, with their
// storage, for the next new textures.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/headless/raster.h"

namespace ink {

class TextureCopies {
 public:
  static constexpr uint64_t kKeepFrames = 120;
  static constexpr size_t kSpares = 16;

  explicit TextureCopies(SDL_Renderer* renderer) : renderer_(renderer) { spares_.reserve(kSpares); }
  TextureCopies(const TextureCopies&) = delete;
  TextureCopies& operator=(const TextureCopies&) = delete;

  // The texture's pixels; null when they cannot be read (one warning per texture).
  const ArgbView* Get(SDL_Texture* texture);
  // Counts a frame and drops the copies unused for too long.
  void EndFrame();
  size_t size() const { return copies_.size(); }

 private:
  struct Copy {
    std::vector<uint32_t> pixels;
    ArgbView view;
    bool readable = false;
    bool changing = false;  // streaming or target: read again each frame
    uint64_t readFrame = 0, usedFrame = 0;
  };

  using Copies = std::unordered_map<SDL_Texture*, std::unique_ptr<Copy>>;

  // Each read gives the view a new id (see ArgbView).
  bool Read(SDL_Texture* texture, Copy& copy);
  // A map entry for a texture seen for the first time: a dropped one (its pixels' storage kept),
  // or a new one.
  Copies::node_type TakeSpare(SDL_Texture* texture);

  SDL_Renderer* renderer_;
  Copies copies_;
  // Dropped copies kept for new textures (a label whose text changes gets a new texture), so
  // drawing one allocates nothing; at most kSpares.
  std::vector<Copies::node_type> spares_;
  uint64_t frame_ = 0;
  uint64_t reads_ = 0;
};

}  // namespace ink
