/*
 * Reads SDL textures into ARGB arrays and decides how long each array lives. Get finds or makes
 * the entry, has Read fill it when it is new or out of date, and stamps it with the current frame.
 * EndFrame advances that frame count, on which both the rereading of changing textures and the
 * dropping of unused ones depend, so it has to run once a frame. Dropped entries wait as whole map
 * nodes until TakeSpare hands them out again.
 */
#include "platform/headless/texture_copies.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace ink {
namespace {

// Puts a texture's drawing state back as it was when this goes.
class TextureStateScope {
 public:
  explicit TextureStateScope(SDL_Texture* t) : texture_(t) {
    SDL_GetTextureBlendMode(t, &blend_);
    SDL_GetTextureColorMod(t, &r_, &g_, &b_);
    SDL_GetTextureAlphaMod(t, &a_);
  }
  ~TextureStateScope() {
    SDL_SetTextureBlendMode(texture_, blend_);
    SDL_SetTextureColorMod(texture_, r_, g_, b_);
    SDL_SetTextureAlphaMod(texture_, a_);
  }
  TextureStateScope(const TextureStateScope&) = delete;
  TextureStateScope& operator=(const TextureStateScope&) = delete;

 private:
  SDL_Texture* texture_;
  SDL_BlendMode blend_ = SDL_BLENDMODE_NONE;
  Uint8 r_ = 255, g_ = 255, b_ = 255, a_ = 255;
};

}  // namespace

const ArgbView* TextureCopies::Get(SDL_Texture* texture) {
  auto it = copies_.find(texture);
  // An entry whose texture does not carry its address as user data belongs to an earlier texture
  // at the same pointer; it is kept in place and filled again.
  if (it == copies_.end() || SDL_GetTextureUserData(texture) != it->second.get()) {
    if (it == copies_.end()) it = copies_.insert(TakeSpare(texture)).position;
    Copy& copy = *it->second;
    copy.readable = Read(texture, copy);
    copy.readFrame = frame_;
    if (!copy.readable)
      Log::Warning(std::string("headless display: cannot read a texture's pixels, drawing it "
                               "through SDL: ") +
                   SDL_GetError());
    // Marked even when the read failed, so later calls neither read nor warn again while the entry
    // lives.
    SDL_SetTextureUserData(texture, &copy);
  }
  Copy& copy = *it->second;
  // One read a frame at most: a streaming texture drawn five times is read at the first draw, and
  // what is written to it after that shows in the next frame.
  if (copy.readable && copy.changing && copy.readFrame != frame_) {
    copy.readable = Read(texture, copy);
    copy.readFrame = frame_;
  }
  copy.usedFrame = frame_;
  return copy.readable ? &copy.view : nullptr;
}

TextureCopies::Copies::node_type TextureCopies::TakeSpare(SDL_Texture* texture) {
  if (spares_.empty()) {
    // A filled node handle can only come out of a map, so a map of one entry makes it.
    Copies one;
    one.emplace(texture, std::make_unique<Copy>());
    return one.extract(one.begin());
  }
  // The one with the most room: a label's next text is about as large as its last.
  auto roomiest = std::max_element(spares_.begin(), spares_.end(), [](auto& a, auto& b) {
    return a.mapped()->pixels.capacity() < b.mapped()->pixels.capacity();
  });
  std::swap(*roomiest, spares_.back());
  Copies::node_type node = std::move(spares_.back());
  spares_.pop_back();
  node.key() = texture;
  return node;
}

void TextureCopies::EndFrame() {
  ++frame_;
  for (auto it = copies_.begin(); it != copies_.end();) {
    // A copy last used in frame 10 survives until the count is 130 and goes when it reaches 131.
    if (frame_ - it->second->usedFrame <= kKeepFrames) {
      ++it;
      continue;
    }
    // The iterator steps on before its node is taken out, since extracting invalidates it.
    Copies::node_type node = copies_.extract(it++);
    if (spares_.size() < kSpares) spares_.push_back(std::move(node));
  }
}

// Copies the texture as it is onto a render target of our own and reads that back.
bool TextureCopies::Read(SDL_Texture* texture, Copy& copy) {
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (!renderer_ || SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || w <= 0 || h <= 0)
    return false;
  copy.changing = access != SDL_TEXTUREACCESS_STATIC;
  SDL_Texture* scratch =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scratch) return false;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  bool ok = false;
  {
    TextureStateScope keep(texture);
    // With no blending and neutral modulation the scratch target receives the texture's own
    // values, alpha included, whatever tint it is drawn with.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const size_t count = size_t(w) * size_t(h);
    // Room to spare, so a copy kept for the next texture of a label holds a slightly larger one.
    if (copy.pixels.capacity() < count) copy.pixels.reserve(count + count / 2);
    copy.pixels.resize(count);
    // The first failing step skips the rest; the old render target is put back either way.
    ok = SDL_SetRenderTarget(renderer_, scratch) == 0 &&
         SDL_RenderCopy(renderer_, texture, nullptr, nullptr) == 0 &&
         SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, copy.pixels.data(),
                              w * 4) == 0;
    SDL_SetRenderTarget(renderer_, previous);
  }
  SDL_DestroyTexture(scratch);
  const bool opaque = std::all_of(copy.pixels.begin(), copy.pixels.end(),
                                  [](uint32_t p) { return (p >> 24) == 0xffu; });
  // Built after the resize, which may have moved the storage. Rows are packed, so the row step
  // equals the width.
  copy.view = {copy.pixels.data(), w, h, w, opaque, ++reads_};
  return ok;
}

}  // namespace ink
