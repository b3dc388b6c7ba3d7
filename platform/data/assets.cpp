/*
 * Turns resource files into Material, Sprite and AudioClip records. Each loader returns null with
 * a message in `error` when the asset can't be used at all, while bad settings inside a readable
 * JSON file are reported through the ReadContext and skipped. Sprites take their pixel size from
 * the PNG header without decoding the image. Sounds are checked and measured at load, but their
 * samples are decoded later from the kept bytes, by the same layout parser that did the check.
 */
#include "platform/data/assets.h"

#include <cstring>
#include <fstream>

#include "platform/core/log.h"

namespace ink {
namespace {

// "Textures/Wood" gives "Wood"; a path without a slash comes back whole.
std::string LastSegment(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Writes `out` only once the path has passed the check, so a rejected value leaves the caller's
// default in place.
bool ReadResourcePath(const Json& value, std::string& out, ReadContext& ctx) {
  std::string path;
  if (!FieldCodec<std::string>::Read(value, path, ctx)) return false;
  if (std::string why = Resources::CheckPath(path); !why.empty()) {
    ctx.Error("bad resource path " + Quote(path) + ": " + why);
    return false;
  }
  out = std::move(path);
  return true;
}

// Each property stands alone: a bad one is reported and left out while the others are still
// stored.
template <class T>
void ReadProperties(const Json& value, std::map<std::string, T, std::less<>>& out,
                    ReadContext& ctx) {
  if (!value.is_object()) {
    ctx.Expected("an object of properties by name", value);
    return;
  }
  for (const auto& [name, v] : value.items()) {
    auto place = ctx.At(name);
    if (T read{}; FieldCodec<T>::Read(v, read, ctx)) out[name] = read;
  }
}

// On false the slot may be partly filled, so the caller has to drop it. An unknown key is reported
// but doesn't reject the slot.
bool ReadTextureSlot(const Json& value, TextureSlot& slot, ReadContext& ctx) {
  if (value.is_string()) return ReadResourcePath(value, slot.texture, ctx);
  if (!value.is_object()) {
    ctx.Expected("a texture path or {\"texture\", \"scale\", \"offset\"}", value);
    return false;
  }
  bool ok = true;
  for (const auto& [key, v] : value.items()) {
    auto place = ctx.At(key);
    if (key == "texture") {
      // The read stands before && so that it runs even after an earlier key failed, and every bad
      // value is reported in one pass.
      ok = ReadResourcePath(v, slot.texture, ctx) && ok;
    } else if (key == "scale") {
      ok = FieldCodec<Vector2>::Read(v, slot.scale, ctx) && ok;
    } else if (key == "offset") {
      ok = FieldCodec<Vector2>::Read(v, slot.offset, ctx) && ok;
    } else {
      ctx.Error("unknown key " + Quote(key));
    }
  }
  return ok;
}

// PNG stores numbers with the high byte first, WAV with the low byte first: 00 00 01 00 is 256
// here, and 00 01 00 00 is 256 in Le32. Widening each byte before the shift keeps a high byte of
// 0x80 or more from overflowing a signed int.
uint32_t Be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
  return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

// ---- Material -----------------------------------------------------------------------------

Color Material::GetColor(std::string_view property, Color fallback) const {
  auto it = colors.find(property);
  return it == colors.end() ? fallback : it->second;
}

float Material::GetFloat(std::string_view property, float fallback) const {
  auto it = floats.find(property);
  return it == floats.end() ? fallback : it->second;
}

// The pointer leads into the map, so it holds only while this material and that entry exist.
const TextureSlot* Material::GetTexture(std::string_view property) const {
  auto it = textures.find(property);
  return it == textures.end() ? nullptr : &it->second;
}

std::shared_ptr<Material> AssetTraits<Material>::Load(const AssetSource& source,
                                                      std::string& error) {
  Json j;
  if (!ReadJsonObjectFile(source.file, j, error)) return nullptr;
  auto m = std::make_shared<Material>();
  // Set before the keys are read, so a "name" in the file can replace it.
  m->name = LastSegment(source.path);
  // A bad property is reported and left out; the material still loads.
  ReadContext ctx(source.display, nullptr);
  for (const auto& [key, value] : j.items()) {
    auto place = ctx.At(key);
    if (key == "name") {
      FieldCodec<std::string>::Read(value, m->name, ctx);
    } else if (key == "shader") {
      FieldCodec<std::string>::Read(value, m->shader, ctx);
    } else if (key == "colors") {
      ReadProperties(value, m->colors, ctx);
    } else if (key == "floats") {
      ReadProperties(value, m->floats, ctx);
    } else if (key == "textures") {
      if (!value.is_object()) {
        ctx.Expected("an object of textures by name", value);
        continue;
      }
      for (const auto& [name, v] : value.items()) {
        auto at = ctx.At(name);
        // The slot is made anew for each name, so scale and offset from one texture can't carry
        // over to the next.
        if (TextureSlot slot; ReadTextureSlot(v, slot, ctx)) m->textures[name] = slot;
      }
    } else {
      ctx.Error("unknown key " + Quote(key));
    }
  }
  return m;
}

// ---- Sprite -------------------------------------------------------------------------------

Vector2 Sprite::worldSize() const {
  // A value of zero or below falls back to 100, which also avoids dividing by zero. A rect 200
  // pixels wide at 100 pixels per unit is 2 units wide.
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return Vector2(rect.width / ppu, rect.height / ppu);
}

// Reads just the first 24 bytes: the 8-byte signature, the length and type of the first chunk (4
// bytes each), then width and height. The outputs are written only on success.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // A short file puts the stream in a failed state but still fills part of the buffer; the count
  // tells a file that isn't a PNG from one that was cut off.
  size_t got = static_cast<size_t>(in.gcount());
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got < 8 || std::memcmp(header, kSignature, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  if (got < sizeof header) {
    error = "PNG header is cut short";
    return false;
  }
  if (std::memcmp(header + 12, "IHDR", 4) != 0) {
    error = "PNG does not start with its IHDR header";
    return false;
  }
  uint32_t w = Be32(header + 16), h = Be32(header + 20);
  // The upper limit is the largest 32-bit signed value, so the casts to int below can't change the
  // size.
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) {
    error = "PNG size " + std::to_string(w) + "x" + std::to_string(h) + " is not valid";
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

namespace {

// The sidecar's settings; bad ones are reported and keep their defaults.
void ReadSpriteSidecar(const Json& j, Sprite& s, bool& hasRect, ReadContext& ctx) {
  for (const auto& [key, value] : j.items()) {
    auto place = ctx.At(key);
    if (key == "image") {
      ReadResourcePath(value, s.image, ctx);
    } else if (key == "rect") {
      std::vector<int> r;
      if (!FieldCodec<std::vector<int>>::Read(value, r, ctx)) continue;
      // The length is tested first, so the indexing is within bounds. Whether the rect fits the
      // image is checked in Load, once the image size is known.
      if (r.size() != 4 || r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0) {
        ctx.Expected("a rect [x, y, width, height] of positive size", value);
        continue;
      }
      s.rect = PixelRect{r[0], r[1], r[2], r[3]};
      hasRect = true;
    } else if (key == "pivot") {
      FieldCodec<Vector2>::Read(value, s.pivot, ctx);
    } else if (key == "pixelsPerUnit") {
      float ppu = 0;
      // Read into a local first, so that a rejected number can't overwrite the default.
      if (!FieldCodec<float>::Read(value, ppu, ctx)) continue;
      if (ppu > 0) {
        s.pixelsPerUnit = ppu;
      } else {
        ctx.Expected("a number above 0", value);
      }
    } else {
      ctx.Error("unknown key " + Quote(key));
    }
  }
}

}  // namespace

std::shared_ptr<Sprite> AssetTraits<Sprite>::Load(const AssetSource& source, std::string& error) {
  auto s = std::make_shared<Sprite>();
  s->name = LastSegment(source.path);
  // The default image is the sprite's own path; it must be set before the sidecar is read, which
  // may name another.
  s->image = source.path;
  bool hasRect = false;
  ReadContext ctx(source.display, nullptr);
  if (source.extension == ".sprite.json") {
    Json j;
    if (!ReadJsonObjectFile(source.file, j, error)) return nullptr;
    ReadSpriteSidecar(j, *s, hasRect, ctx);
  }
  s->imageFile = source.resources.FileFor(s->image, ".png");
  std::string why;
  // The header is read only when a file was found for the path, so `why` stays empty otherwise and
  // the message below says the image is missing.
  if (s->imageFile.empty() || !ReadPngSize(s->imageFile, s->imageWidth, s->imageHeight, why)) {
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing.
    bool missing = s->imageFile.empty() || !std::filesystem::is_regular_file(s->imageFile, ec);
    bool ownImage = source.extension == ".png";  // then the message already names the file
    error = missing    ? "image " + Quote(s->image) + " not found"
            : ownImage ? why
                       : s->image + ".png: " + why;
    return nullptr;
  }
  PixelRect whole{0, 0, s->imageWidth, s->imageHeight};
  // In a 64x64 image the rect [48, 0, 32, 16] ends at x = 80, so it is reported and the sprite
  // falls back to the whole image.
  if (hasRect &&
      (s->rect.x + s->rect.width > s->imageWidth || s->rect.y + s->rect.height > s->imageHeight)) {
    auto place = ctx.At("rect");
    ctx.Error("rect does not fit in the " + std::to_string(s->imageWidth) + "x" +
              std::to_string(s->imageHeight) + " image");
    hasRect = false;
  }
  if (!hasRect) s->rect = whole;
  return s;
}

// ---- AudioClip ----------------------------------------------------------------------------

namespace {

// Where a checked WAV file's samples are and how they are stored.
struct WavLayout {
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0;
  // Byte offset of the samples from the start of the file, and the number of sample bytes really
  // present.
  size_t dataAt = 0, dataSize = 0;
};

// Walks the chunks in whatever order they come and skips the ones it doesn't know. `out` is filled
// only after all checks pass, which lets the decoding code use it without checking again.
bool ReadWavLayout(std::string_view bytes, WavLayout& out, std::string& error,
                   std::string* warning) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false, haveData = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t dataAt = 0, dataSize = 0;
  uint64_t declaredData = 0;
  // The position is 64-bit, so adding a chunk length of up to 4 GiB can't wrap. The loop condition
  // guarantees a full 8-byte chunk header, so `size - body` can't go below zero.
  for (uint64_t pos = 12; pos + 8 <= size;) {
    const unsigned char* chunk = b + pos;
    uint64_t length = Le32(chunk + 4);
    uint64_t body = pos + 8;
    // A chunk may declare more than the file holds; reads stay within what is there.
    uint64_t available = std::min<uint64_t>(length, size - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) {
        error = "fmt chunk is too short";
        return false;
      }
      format = Le16(b + body);
      channels = Le16(b + body + 2);
      rate = Le32(b + body + 4);
      bits = Le16(b + body + 14);
      // In the extensible form the real format code is the first two bytes of the sub-format field
      // at offset 24, hence the need for 26 bytes.
      if (format == 0xFFFE && available >= 26) format = Le16(b + body + 24);  // extensible
      // A later fmt chunk replaces an earlier one, whereas the first data chunk wins.
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
      dataAt = static_cast<size_t>(body);
      dataSize = static_cast<size_t>(available);
      declaredData = length;
      haveData = true;
    }
    // A body at 20 with length 5 puts the next chunk at 26.
    pos = body + length + (length & 1);  // chunks are padded to an even size
  }
  if (!haveFormat) {
    error = "no fmt chunk";
    return false;
  }
  if (!haveData) {
    error = "no data chunk";
    return false;
  }
  // Format 1 is integer PCM and 3 is floating point. Together with the channel check, this keeps
  // the frame size in FramesOf from being zero.
  const bool pcm = format == 1 && (bits == 8 || bits == 16);
  const bool floats = format == 3 && bits == 32;
  if (!pcm && !floats) {
    error = "unsupported format " + std::to_string(format) + " bits " + std::to_string(bits);
    return false;
  }
  if (channels != 1 && channels != 2) {
    error = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (rate == 0 || rate > 1'000'000) {
    error = "sample rate " + std::to_string(rate) + " is not valid";
    return false;
  }
  if (warning && declaredData > dataSize)
    *warning = "data chunk is cut short (" + std::to_string(declaredData) + " bytes declared, " +
               std::to_string(dataSize) + " present)";

  out = {channels, bits, rate, dataAt, dataSize};
  return true;
}

size_t FramesOf(const WavLayout& w) {
  // Division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, make 2
  // frames.
  return w.dataSize / (size_t(w.bits / 8) * w.channels);
}

std::vector<float> DecodeSamples(std::string_view bytes, const WavLayout& w) {
  const size_t bits = w.bits;
  const size_t bytesPerSample = bits / 8;
  const size_t frames = FramesOf(w);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + w.dataAt;
  // Sized from whole frames, so the loop never reads past the data found by ReadWavLayout.
  std::vector<float> data(frames * w.channels);
  for (size_t i = 0; i < data.size(); ++i, p += bytesPerSample) {
    if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 255 about 0.99.
      data[i] = (static_cast<int>(p[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      // 16-bit samples are signed: -32768 becomes -1 and 16384 becomes 0.5.
      data[i] = static_cast<int16_t>(Le16(p)) / 32768.0f;
    } else {
      uint32_t raw = Le32(p);
      float f;
      // Copies the bit pattern, since reading the integer through a float pointer would be
      // undefined. Float samples are stored as they are, without clamping to -1..1.
      std::memcpy(&f, &raw, sizeof f);
      data[i] = f;
    }
  }
  return data;
}

void SetFormat(AudioClip& clip, const WavLayout& w) {
  clip.channels = w.channels;
  clip.frequency = static_cast<int>(w.rate);
  clip.samples = static_cast<int>(FramesOf(w));
}

}  // namespace

bool ReadWavFormat(std::string_view bytes, AudioClip& clip, std::string& error,
                   std::string* warning) {
  WavLayout w;
  if (!ReadWavLayout(bytes, w, error, warning)) return false;
  SetFormat(clip, w);
  return true;
}

bool DecodeWav(std::string_view bytes, AudioClip& clip, std::string& error, std::string* warning) {
  WavLayout w;
  if (!ReadWavLayout(bytes, w, error, warning)) return false;
  SetFormat(clip, w);
  clip.data = DecodeSamples(bytes, w);
  return true;
}

// The first caller decodes while callers arriving meanwhile wait in call_once. That flag is spent
// after one run, so KeepEncoded has to come before it.
void AudioClip::Decode() const {
  if (ready()) return;
  std::call_once(decodeOnce_, [this] {
    WavLayout w;
    std::string error;
    // If the bytes can't be parsed, `data` is left as it was and the clip still becomes ready.
    if (ReadWavLayout(encoded_, w, error, nullptr)) data = DecodeSamples(encoded_, w);
    // Swapping with an empty string releases the file's memory, which clear() need not do.
    std::string().swap(encoded_);
    // Has to come last: the release store pairs with the acquire load in ready(), so a thread that
    // sees true also sees the finished samples.
    ready_.store(true, std::memory_order_release);
  });
}

std::shared_ptr<AudioClip> AssetTraits<AudioClip>::Load(const AssetSource& source,
                                                        std::string& error) {
  std::string bytes;
  if (!ReadFile(source.file, bytes)) {
    error = "cannot be read";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  std::string warning;
  // Checking the format now makes a bad file fail at load instead of when it first plays.
  if (!ReadWavFormat(bytes, *clip, error, &warning)) return nullptr;
  if (!warning.empty()) Log::Warning(source.display + ": " + warning);
  clip->name = LastSegment(source.path);
  clip->KeepEncoded(std::move(bytes));  // decoded when it first plays
  return clip;
}

}  // namespace ink
