/*
 * Loads images on first request and answers later requests from two tables. GetResource resolves a
 * resource path to an image file and passes it to GetFile, which owns the textures through files_;
 * resourcePaths_ only points into that table. Failures are stored as well, so a bad name is
 * neither read nor logged again until Clear.
 */
#include "platform/render/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/resources.h"

namespace ink {
namespace {

// The back ends' renderers and textures are SDL's.
SDL_Renderer* SdlRenderer(NativeRenderer* renderer) {
  return reinterpret_cast<SDL_Renderer*>(renderer);
}
SDL_Texture* SdlTexture(NativeTexture* texture) {
  return reinterpret_cast<SDL_Texture*>(texture);
}

}  // namespace

TextureCache::TextureCache(NativeRenderer* renderer, std::function<Resources*()> resources)
    : renderer_(renderer), resources_(std::move(resources)), shapes_(renderer) {}

TextureCache::~TextureCache() {
  // Destroys SDL textures, so the renderer must still exist at this point.
  Clear();
}

void TextureCache::Clear() {
  shapes_.Clear();
  // These pointers lead into files_, so both tables have to be emptied together. Pointers handed
  // out earlier by GetFile or GetResource are dead after this.
  resourcePaths_.clear();
  for (auto& [file, t] : files_)
    if (t.texture) SDL_DestroyTexture(SdlTexture(t.texture));
  files_.clear();
}

const Texture* TextureCache::GetFile(const std::filesystem::path& file) {
  const std::string& key = file.native();
  auto it = files_.find(key);
  // Growing an unordered_map does not move its elements, so pointers already returned stay valid
  // as more files are added.
  if (it == files_.end()) it = files_.emplace(key, Load(key)).first;
  return it->second.texture ? &it->second : nullptr;
}

const Texture* TextureCache::GetResource(std::string_view resourcePath) {
  // A stored null is an answer too: it marks a path that failed before, and resources_ is not
  // asked again.
  if (auto it = resourcePaths_.find(resourcePath); it != resourcePaths_.end()) return it->second;
  const Texture* found = nullptr;
  std::string error;
  Resources* resources = resources_ ? resources_() : nullptr;
  std::shared_ptr<const Sprite> image =
      resources ? resources->Load<Sprite>(resourcePath, &error) : nullptr;
  if (image) {
    found = GetFile(image->imageFile);
  } else {
    Log::Error("texture " + std::string(resourcePath) + ": " +
               (resources ? error : std::string("no resources to load it from")));
  }
  resourcePaths_.emplace(std::string(resourcePath), found);
  return found;
}

Texture TextureCache::Load(const std::string& file) const {
  auto fail = [&](const std::string& why) {
    Log::Error("texture " + file + ": " + why);
    return Texture{};
  };
  if (file.empty()) return fail("no file given");
  SDL_Surface* image = IMG_Load(file.c_str());
  if (!image) return fail(std::string("cannot be read: ") + IMG_GetError());
  SDL_Texture* texture = SDL_CreateTextureFromSurface(SdlRenderer(renderer_), image);
  // The size is copied here because the surface is freed on the next line.
  const Texture out{reinterpret_cast<NativeTexture*>(texture), image->w, image->h};
  SDL_FreeSurface(image);
  if (!texture) return fail(std::string("cannot make a texture: ") + SDL_GetError());
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return out;
}

}  // namespace ink
