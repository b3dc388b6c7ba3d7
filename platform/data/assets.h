#pragma once
// Plain asset records and their loaders: Material (<path>.mat.json), Sprite (<path>.png, with an
// optional <path>.sprite.json beside it) and AudioClip (<path>.wav). Load them through
// Resources::Load<T>; components hold them as std::shared_ptr<const T> fields (by path in data).

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/resources.h"

namespace ink {

// ---- Material -----------------------------------------------------------------------------

struct TextureSlot {
  std::string texture;  // resource path of the image
  Vector2 scale{1, 1};
  Vector2 offset{0, 0};
  bool operator==(const TextureSlot&) const = default;
};

// A shader name and its properties by name; "_Color" and "_MainTex" are the main ones. Copy it
// to make an instance that can change without touching the shared one.
//   {"name": "Red", "shader": "Sprites/Default",
//    "colors": {"_Color": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.5},
//    "textures": {"_MainTex": {"texture": "Textures/Wood", "scale": [1, 1], "offset": [0, 0]}}}
// A texture may also be written as just its path: "_MainTex": "Textures/Wood".
struct Material {
  std::string path;  // resource path it was loaded from
  std::string name;  // the file's name unless the file says otherwise
  std::string shader;
  std::map<std::string, Color, std::less<>> colors;
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, TextureSlot, std::less<>> textures;

  Color GetColor(std::string_view property, Color fallback = Color()) const;
  float GetFloat(std::string_view property, float fallback = 0) const;
  const TextureSlot* GetTexture(std::string_view property) const;
  Color color() const { return GetColor("_Color"); }
  const TextureSlot* mainTexture() const { return GetTexture("_MainTex"); }
  void SetColor(std::string_view property, Color c) { colors[std::string(property)] = c; }
  void SetFloat(std::string_view property, float v) { floats[std::string(property)] = v; }
};

template <>
struct AssetTraits<Material> {
  static constexpr std::string_view kKind = "material";
  static constexpr std::array<std::string_view, 1> kExtensions = {".mat.json"};
  static std::shared_ptr<Material> Load(const AssetSource& source, std::string& error);
};

// ---- Sprite -------------------------------------------------------------------------------

// A part of a PNG image drawn as a sprite. A plain <path>.png is a sprite of the whole image; a
// <path>.sprite.json describes one, possibly cut from another image:
//   {"image": "Atlases/Ui", "rect": [x, y, width, height], "pivot": [0.5, 0.5],
//    "pixelsPerUnit": 100}
// ("image" defaults to the sprite's own path, "rect" to the whole image).
struct Sprite {
  std::string path;  // resource path it was loaded from
  std::string name;
  std::string image;                // resource path of the PNG (without extension)
  std::filesystem::path imageFile;  // the PNG on disk, for the renderer
  int imageWidth = 0, imageHeight = 0;
  PixelRect rect;
  Vector2 pivot{0.5f, 0.5f};  // in the rect: (0, 0) bottom left, (1, 1) top right
  float pixelsPerUnit = 100;

  // Size in world units.
  Vector2 worldSize() const;
};

template <>
struct AssetTraits<Sprite> {
  static constexpr std::string_view kKind = "sprite";
  static constexpr std::array<std::string_view, 2> kExtensions = {".sprite.json", ".png"};
  static std::shared_ptr<Sprite> Load(const AssetSource& source, std::string& error);
};

// Reads the pixel size from a PNG file's header. False, with `error`, when it is not a PNG.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height, std::string& error);

// ---- AudioClip ----------------------------------------------------------------------------

// Sound: samples as floats in -1..1, channels interleaved. A clip loaded from a file knows its
// format and length at once but keeps the file's bytes until its samples are wanted: Decode()
// turns them into `data`, once, on whichever thread calls it first (the audio system decodes on
// a thread of its own as a clip first plays, so the game never waits for it); until then
// ready() is false and a sound of it plays as silence. A clip made in code is ready from the
// start.
struct AudioClip {
  AudioClip() = default;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  std::string path;  // resource path it was loaded from
  std::string name;
  int channels = 0;
  int frequency = 0;  // sample frames per second
  int samples = 0;    // sample frames (per channel)
  // samples * channels values once ready: read them only after ready() says so.
  mutable std::vector<float> data;

  float length() const { return frequency > 0 ? static_cast<float>(samples) / frequency : 0; }
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // Decodes the kept bytes into `data`; the first call does it, later ones (on any thread) wait
  // for it or return at once.
  void Decode() const;
  // Keeps a WAV file's bytes (already checked by ReadWavFormat) for Decode.
  void KeepEncoded(std::string bytes) {
    encoded_ = std::move(bytes);
    ready_.store(false, std::memory_order_release);
  }

 private:
  mutable std::string encoded_;
  mutable std::once_flag decodeOnce_;
  mutable std::atomic<bool> ready_{true};
};

template <>
struct AssetTraits<AudioClip> {
  static constexpr std::string_view kKind = "audio clip";
  static constexpr std::array<std::string_view, 1> kExtensions = {".wav"};
  static std::shared_ptr<AudioClip> Load(const AssetSource& source, std::string& error);
};

// Decodes a RIFF/WAVE file: PCM 8 or 16 bit, or 32-bit float; mono or stereo. False, with what
// is wrong in `error` ("not a RIFF/WAVE file", "unsupported format 3 bits 24", ...).
// `warning` tells of a file cut short (the samples present are kept).
bool DecodeWav(std::string_view bytes, AudioClip& clip, std::string& error,
               std::string* warning = nullptr);
// The same checks, and the clip's channels, frequency and samples, without decoding the samples.
bool ReadWavFormat(std::string_view bytes, AudioClip& clip, std::string& error,
                   std::string* warning = nullptr);

}  // namespace ink
