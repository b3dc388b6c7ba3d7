#pragma once
// TextureCache: images loaded once and kept as textures of one renderer.
//   - by file (a Sprite's imageFile): any format the image library reads;
//   - by resource path (a material's texture, "Textures/Wood"): found through the engine's
//     Resources as a sprite image, so the path is checked there and cannot leave the data root.
// What cannot be loaded is reported once, naming the path, and then reads as missing.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/geometry_sink.h"
#include "platform/render/shape_images.h"

namespace ink {

class Resources;

struct Texture {
  NativeTexture* texture = nullptr;
  int width = 0, height = 0;
};

class TextureCache {
 public:
  // `resources` is asked at each lookup, so the engine may swap its Resources at any time.
  TextureCache(NativeRenderer* renderer, std::function<Resources*()> resources);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null (after one error line naming the file) when it cannot be read.
  const Texture* GetFile(const std::filesystem::path& file);
  // Null (after one error line naming the path) when there is no such image.
  const Texture* GetResource(std::string_view resourcePath);
  size_t size() const { return files_.size(); }
  // The images of still vector drawings, made for the same renderer.
  ShapeImages& shapes() { return shapes_; }
  // Every texture, the shapes' images too.
  void Clear();

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using Table = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

  Texture Load(const std::string& file) const;

  NativeRenderer* renderer_;
  std::function<Resources*()> resources_;
  Table<Texture> files_;                 // by file; a failed one holds no texture
  Table<const Texture*> resourcePaths_;  // resource path to its file's entry, or null
  ShapeImages shapes_;
};

}  // namespace ink
