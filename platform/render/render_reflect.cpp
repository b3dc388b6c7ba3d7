// The cameras, lights and renderers as data sees them: their saved fields, the calls data may
// make, and how their value types read and write (see render_codecs.h).

#include <climits>
#include <span>
#include <string>
#include <string_view>

#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/render/render_codecs.h"
#include "platform/render/ribbon_renderer.h"
#include "platform/render/sprite_renderer.h"

namespace ink {
namespace {

// "a, b, c"
template <class Names>
std::string JoinNames(const Names& names) {
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// The value goes through a local, so `out` keeps its old value when the reading fails or the
// number is negative. Zero passes.
bool ReadAtLeastZero(const Json& j, float& out, ReadContext& ctx) {
  float v = 0;
  if (!FieldCodec<float>::Read(j, v, ctx)) return false;
  if (v < 0) {
    ctx.Expected("a number of 0 or more", j);
    return false;
  }
  out = v;
  return true;
}

// The callers pass bounds that fit an int (0 to INT_MAX, 1 to kMaxCycles), so a value within them
// loses nothing in the cast.
bool ReadInt(const Json& j, int64_t min, int64_t max, int& out, ReadContext& ctx) {
  int64_t v = 0;
  if (!detail::ReadSigned(j, min, max, v, ctx)) return false;
  out = static_cast<int>(v);
  return true;
}

// ---- shapes -------------------------------------------------------------------------------

enum class ShapeKind { Box, Circle, Ellipse, Capsule, Polygon, Line, Arc };

// Ties a kind's name in data to the ShapeType it becomes and the keys it may have. Kind and type
// are separate because circle and ellipse are both ShapeType::Ellipse but take different keys.
struct KindInfo {
  std::string_view name;
  ShapeKind kind;
  ShapeType type;
  std::span<const std::string_view> keys;  // besides the common ones
};

// A key added here or to a list below also needs a branch in ReadShapeKey; without one it passes
// Takes and then fails the shape with no message.
constexpr std::string_view kCommonKeys[] = {"fill",   "paint",    "outline",   "outlineWidth",
                                            "offset", "rotation", "castShadow"};
constexpr std::string_view kBoxKeys[] = {"size", "radius"};
constexpr std::string_view kRadiusKeys[] = {"radius"};
constexpr std::string_view kSizeKeys[] = {"size"};
constexpr std::string_view kPolygonKeys[] = {"points"};
constexpr std::string_view kLineKeys[] = {"points", "width", "closed", "roundCaps"};
constexpr std::string_view kArcKeys[] = {"radius", "startAngle", "endAngle", "width", "roundCaps"};

// Reading, writing and the error texts all go by this table. Each ShapeKind needs its row, since
// Kind falls back to the first one when it finds none.
constexpr KindInfo kKinds[] = {
    {"box", ShapeKind::Box, ShapeType::RoundedRect, kBoxKeys},
    {"circle", ShapeKind::Circle, ShapeType::Ellipse, kRadiusKeys},
    {"ellipse", ShapeKind::Ellipse, ShapeType::Ellipse, kSizeKeys},
    {"capsule", ShapeKind::Capsule, ShapeType::Capsule, kSizeKeys},
    {"polygon", ShapeKind::Polygon, ShapeType::Polygon, kPolygonKeys},
    {"line", ShapeKind::Line, ShapeType::Polyline, kLineKeys},
    {"arc", ShapeKind::Arc, ShapeType::Arc, kArcKeys},
};

std::string KindNames() {
  std::string out;
  for (const KindInfo& k : kKinds) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

const KindInfo* FindKind(const Json& j) {
  // Checked first because get_ref demands a string. A kind given as a number thus ends as an
  // unknown kind, reported by the caller.
  if (!j.is_string()) return nullptr;
  for (const KindInfo& k : kKinds)
    if (k.name == j.get_ref<const std::string&>()) return &k;
  return nullptr;
}

const KindInfo& Kind(ShapeKind kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k;
  // Not reached while each ShapeKind has a row; it gives the function a valid reference to return.
  return kKinds[0];
}

// An ellipse as round as a circle is written as one.
const KindInfo& KindOf(const Shape& s) {
  // There is no default label, so a compiler that checks switches over enums can point out a
  // ShapeType that was added but not handled.
  switch (s.type) {
    case ShapeType::RoundedRect:
      return Kind(ShapeKind::Box);
    case ShapeType::Ellipse:
      // A size of [2, 2] is written as a circle of radius 1, which reads back as the same size;
      // [2, 1] stays an ellipse.
      return Kind(s.size.x == s.size.y ? ShapeKind::Circle : ShapeKind::Ellipse);
    case ShapeType::Capsule:
      return Kind(ShapeKind::Capsule);
    case ShapeType::Polygon:
      return Kind(ShapeKind::Polygon);
    case ShapeType::Polyline:
      return Kind(ShapeKind::Line);
    case ShapeType::Arc:
      break;
  }
  return Kind(ShapeKind::Arc);
}

bool Takes(const KindInfo& kind, std::string_view key) {
  for (std::string_view k : kind.keys)
    if (k == key) return true;
  for (std::string_view k : kCommonKeys)
    if (k == key) return true;
  return false;
}

// For the error on an unknown key: a circle's list starts "radius, fill, paint", its own keys
// before the common ones.
std::string KeyList(const KindInfo& kind) {
  return JoinNames(kind.keys) + ", " + JoinNames(kCommonKeys);
}

size_t MinPoints(const KindInfo& kind) {
  return kind.kind == ShapeKind::Polygon ? 3 : 2;
}

bool ReadSize(const Json& j, Vector2& out, ReadContext& ctx) {
  Vector2 v;
  if (!FieldCodec<Vector2>::Read(j, v, ctx)) return false;
  // A zero side is accepted; one negative side rejects the whole size and leaves `out` as it was.
  if (v.x < 0 || v.y < 0) {
    ctx.Expected("a size [width, height] of 0 or more", j);
    return false;
  }
  out = v;
  return true;
}

bool ReadPoints(const Json& j, size_t minCount, std::vector<Vector2>& out, ReadContext& ctx) {
  std::vector<Vector2> points;
  if (!FieldCodec<std::vector<Vector2>>::Read(j, points, ctx)) return false;
  // Counted before anything is stored, so a list that is too short does not replace the points
  // already in `out`.
  if (points.size() < minCount) {
    ctx.Expected("at least " + std::to_string(minCount) + " points [[x, y], ...]", j);
    return false;
  }
  out = std::move(points);
  return true;
}

// `key` is one the kind takes.
bool ReadShapeKey(const KindInfo& kind, std::string_view key, const Json& v, Shape& s,
                  ReadContext& ctx) {
  // A failed branch may leave `s` half filled. That does no harm, because FieldCodec<Shape>::Read
  // passes a scratch shape and drops it on an error.
  if (key == "fill") return FieldCodec<Color>::Read(v, s.fill, ctx);
  if (key == "paint") return FieldCodec<std::string>::Read(v, s.paint, ctx);
  if (key == "outline") return FieldCodec<Color>::Read(v, s.outline, ctx);
  if (key == "outlineWidth") return ReadAtLeastZero(v, s.outlineWidth, ctx);
  if (key == "offset") return FieldCodec<Vector2>::Read(v, s.offset, ctx);
  if (key == "rotation") return FieldCodec<float>::Read(v, s.rotation, ctx);
  if (key == "castShadow") return FieldCodec<bool>::Read(v, s.castShadow, ctx);
  if (key == "size") return ReadSize(v, s.size, ctx);
  if (key == "points") return ReadPoints(v, MinPoints(kind), s.points, ctx);
  // Line and arc share lineWidth; outlineWidth is a separate value that every kind takes.
  if (key == "width") return ReadAtLeastZero(v, s.lineWidth, ctx);
  if (key == "closed") return FieldCodec<bool>::Read(v, s.closed, ctx);
  if (key == "roundCaps") return FieldCodec<bool>::Read(v, s.roundCaps, ctx);
  if (key == "startAngle") return FieldCodec<float>::Read(v, s.startAngle, ctx);
  if (key == "endAngle") return FieldCodec<float>::Read(v, s.endAngle, ctx);
  // One key, three meanings: the corner radius of a box, half the size of a circle (0.5 gives a
  // size of [1, 1]) and, for the only other kind that takes it, the radius of an arc.
  if (key == "radius") {
    float r = 0;
    if (!ReadAtLeastZero(v, r, ctx)) return false;
    if (kind.kind == ShapeKind::Box) {
      s.cornerRadius = r;
    } else if (kind.kind == ShapeKind::Circle) {
      s.size = Vector2(2 * r);
    } else {
      s.radius = r;
    }
    return true;
  }
  // Keys that passed Takes have a branch above, so this is reached only when the key lists and the
  // branches no longer match.
  return false;
}

}  // namespace

bool FieldCodec<Shape>::Read(const Json& j, Shape& out, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("a shape {\"kind\": ..., ...}", j);
    return false;
  }
  // The kind is looked up before the loop because it decides which keys are allowed, wherever it
  // stands in the object.
  auto kindValue = j.find("kind");
  if (kindValue == j.end()) {
    ctx.Error("a shape needs a \"kind\" (" + KindNames() + ")");
    return false;
  }
  const KindInfo* kind = FindKind(*kindValue);
  if (!kind) {
    auto place = ctx.At("kind");
    ctx.Expected("a shape kind (" + KindNames() + ")", *kindValue);
    return false;
  }
  // Starts from a new Shape and not from `out`, so a key left out gets its default even when `out`
  // held another shape before.
  Shape read;
  read.type = kind->type;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "kind") continue;
    // Held in a named local so that it lives until the end of this pass, through the reading and
    // the errors of this key.
    auto place = ctx.At(it.key());
    if (!Takes(*kind, it.key())) {
      ctx.Error("unknown key " + Quote(it.key()) + " in a " + std::string(kind->name) + " shape (" +
                KeyList(*kind) + ")");
      ok = false;
      continue;
    }
    // The call stands left of `&&`, so it runs even after an earlier failure and one reading
    // reports the errors of all keys. Swapping the two would stop at the first.
    ok = ReadShapeKey(*kind, it.key(), it.value(), read, ctx) && ok;
  }
  // Points have no usable default here: {"kind": "line"} is an error, while {"kind": "circle"} is
  // accepted with the default size. Skipped after other errors.
  if (ok && Takes(*kind, "points") && !j.contains("points")) {
    ctx.Error("a " + std::string(kind->name) + " shape needs \"points\" (at least " +
              std::to_string(MinPoints(*kind)) + ")");
    ok = false;
  }
  if (ok) out = std::move(read);
  return ok;
}

// Writes only the keys the kind takes, because Read rejects the others. Values the kind does not
// use, such as the points of a box, are not saved.
Json FieldCodec<Shape>::Write(const Shape& s, WriteContext& ctx) {
  const KindInfo& kind = KindOf(s);
  Json out = Json::object();
  out["kind"] = std::string(kind.name);
  // T is deduced from the member, which picks the codec: a float goes through FieldCodec<float>,
  // the points through the one for vectors.
  auto put = [&]<class T>(const char* key, const T& value) {
    out[key] = FieldCodec<T>::Write(value, ctx);
  };
  switch (kind.kind) {
    case ShapeKind::Box:
      put("size", s.size);
      put("radius", s.cornerRadius);
      break;
    case ShapeKind::Circle:
      // KindOf chose a circle only because x equals y, so x alone is enough; halving it undoes the
      // doubling in ReadShapeKey.
      put("radius", s.size.x * 0.5f);
      break;
    case ShapeKind::Ellipse:
    case ShapeKind::Capsule:
      put("size", s.size);
      break;
    case ShapeKind::Polygon:
      put("points", s.points);
      break;
    case ShapeKind::Line:
      put("points", s.points);
      put("width", s.lineWidth);
      put("closed", s.closed);
      put("roundCaps", s.roundCaps);
      break;
    case ShapeKind::Arc:
      put("radius", s.radius);
      put("startAngle", s.startAngle);
      put("endAngle", s.endAngle);
      put("width", s.lineWidth);
      put("roundCaps", s.roundCaps);
      break;
  }
  put("fill", s.fill);
  // Written only when it names something; the other common keys are written whatever their value.
  if (!s.paint.empty()) put("paint", s.paint);
  put("outline", s.outline);
  put("outlineWidth", s.outlineWidth);
  put("offset", s.offset);
  put("rotation", s.rotation);
  put("castShadow", s.castShadow);
  return out;
}

// ---- particles ----------------------------------------------------------------------------

bool FieldCodec<MinMax>::Read(const Json& j, MinMax& out, ReadContext& ctx) {
  // A single number sets min and max alike, so Pick returns it whatever the random draw.
  if (j.is_number()) {
    out = MinMax(static_cast<float>(j.get<double>()));
    return true;
  }
  if (!j.is_array() || j.size() != 2) {
    ctx.Expected("a number or a range [min, max]", j);
    return false;
  }
  float v[2] = {0, 0};
  bool ok = true;
  // Both ends are read even if the first is bad, so each gets its own error.
  for (size_t i = 0; i < 2; ++i) {
    auto place = ctx.At(i);
    ok = FieldCodec<float>::Read(j[i], v[i], ctx) && ok;
  }
  if (!ok) return false;
  // A reversed range such as [3, 1] is an error and is not swapped; [2, 2] passes.
  if (v[0] > v[1]) {
    ctx.Error("range " + j.dump() + " has its min above its max");
    return false;
  }
  out = MinMax(v[0], v[1]);
  return true;
}

Json FieldCodec<MinMax>::Write(const MinMax& range, WriteContext&) {
  // A range without spread becomes a plain number, which Read turns back into equal ends: [3, 3]
  // is saved as 3.
  if (range.min == range.max) return FloatToJson(range.min);
  return Json::array({FloatToJson(range.min), FloatToJson(range.max)});
}

bool FieldCodec<ParticleBurst>::Read(const Json& j, ParticleBurst& out, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Expected("a burst {\"time\": seconds, \"count\": n, \"cycles\": n, \"interval\": seconds}",
                 j);
    return false;
  }
  // Unlike a shape, a burst starts from the value in `out`: {"count": 5} over a burst at time 2
  // changes the count and keeps the time.
  ParticleBurst read = out;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto place = ctx.At(it.key());
    const std::string& key = it.key();
    if (key == "time") {
      ok = ReadAtLeastZero(it.value(), read.time, ctx) && ok;
    } else if (key == "count") {
      ok = ReadInt(it.value(), 0, INT_MAX, read.count, ctx) && ok;
    } else if (key == "cycles") {
      // At least 1, in line with FireBursts, which makes one pass even for lower values.
      ok = ReadInt(it.value(), 1, kMaxCycles, read.cycles, ctx) && ok;
    } else if (key == "interval") {
      ok = ReadAtLeastZero(it.value(), read.interval, ctx) && ok;
    } else {
      ctx.Error("unknown key " + Quote(key) + " in a burst (time, count, cycles, interval)");
      ok = false;
    }
  }
  if (ok) out = read;
  return ok;
}

// All four keys are written, defaults too, because Read keeps the old value for a missing key; the
// result then does not depend on the burst it is read over.
Json FieldCodec<ParticleBurst>::Write(const ParticleBurst& b, WriteContext& ctx) {
  return Json{{"time", FieldCodec<float>::Write(b.time, ctx)},
              {"count", b.count},
              {"cycles", b.cycles},
              {"interval", FieldCodec<float>::Write(b.interval, ctx)}};
}

// ---- components ---------------------------------------------------------------------------

INK_REFLECT(Camera) {
  // The string is the name data uses for the field, so it has to stay the same when the C++ member
  // is renamed.
  type.Field("fieldOfView", &Camera::fieldOfView);
  type.Field("nearClipPlane", &Camera::nearClipPlane);
  type.Field("farClipPlane", &Camera::farClipPlane);
  type.Field("depth", &Camera::depth);
  type.Field("backgroundColor", &Camera::backgroundColor);
  type.Field("clearFlags", &Camera::clearFlags);
  type.Field("cullingMask", &Camera::cullingMask);
  type.Field("orthographic", &Camera::orthographic);
  type.Field("orthographicSize", &Camera::orthographicSize);
}

INK_REFLECT(Light) {
  type.Field("lightType", &Light::type);  // "type" is the component node's own key
  type.Field("color", &Light::color);
  type.Field("intensity", &Light::intensity);
  type.Field("range", &Light::range);
  type.Field("shadows", &Light::shadows);
}

INK_REFLECT(Renderer) {
  type.Field("sortingOrder", &Renderer::sortingOrder);
  type.Field("castShadows", &Renderer::castShadows);
  // The shared material by resource path; an instance made in code is not data.
  type.Field("material", &Renderer::shared_);
}

INK_REFLECT(SpriteRenderer) {
  type.Field("sprite", &SpriteRenderer::sprite);
  type.Field("color", &SpriteRenderer::color);
  type.Field("flipX", &SpriteRenderer::flipX);
  type.Field("flipY", &SpriteRenderer::flipY);
}

INK_REFLECT(RibbonRenderer) {
  type.Field("sprite", &RibbonRenderer::sprite);
  type.Field("width", &RibbonRenderer::width);
}

INK_REFLECT(ShapeRenderer) {
  type.Field("shapes", &ShapeRenderer::shapes);
}

INK_REFLECT(LineRenderer) {
  type.Field("positions", &LineRenderer::positions);
  type.Field("startWidth", &LineRenderer::startWidth);
  type.Field("endWidth", &LineRenderer::endWidth);
  type.Field("startColor", &LineRenderer::startColor);
  type.Field("endColor", &LineRenderer::endColor);
  type.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  type.Field("loop", &LineRenderer::loop);
  type.Field("roundCaps", &LineRenderer::roundCaps);
  // Read and written by name (Stretch, Tile) through the INK_ENUM line in render_codecs.h, so
  // renaming an enumerator changes the data too.
  type.Field("textureMode", &LineRenderer::textureMode);
  type.Field("glowColor", &LineRenderer::glowColor);
  type.Field("glowWidth", &LineRenderer::glowWidth);
  type.Field("coreColor", &LineRenderer::coreColor);
  type.Field("coreWidth", &LineRenderer::coreWidth);
  type.Field("pulseLength", &LineRenderer::pulseLength);
  type.Field("pulseSpeed", &LineRenderer::pulseSpeed);
  type.Field("pulseDepth", &LineRenderer::pulseDepth);
}

INK_REFLECT(ParticleSystem) {
  type.Field("duration", &ParticleSystem::duration);
  type.Field("looping", &ParticleSystem::looping);
  type.Field("playOnAwake", &ParticleSystem::playOnAwake);
  // This and the next two are MinMax, so data may give a number or a [min, max] pair.
  type.Field("startLifetime", &ParticleSystem::startLifetime);
  type.Field("startSpeed", &ParticleSystem::startSpeed);
  type.Field("startSize", &ParticleSystem::startSize);
  type.Field("startColor", &ParticleSystem::startColor);
  type.Field("endTint", &ParticleSystem::endTint);
  type.Field("endSize", &ParticleSystem::endSize);
  type.Field("gravityModifier", &ParticleSystem::gravityModifier);
  type.Field("maxParticles", &ParticleSystem::maxParticles);
  type.Field("simulateInWorldSpace", &ParticleSystem::simulateInWorldSpace);
  type.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  // Takes effect only if set before the system draws its first random number; see Random01.
  type.Field("randomSeed", &ParticleSystem::randomSeed);
  type.Field("rateOverTime", &ParticleSystem::rateOverTime);
  type.Field("bursts", &ParticleSystem::bursts);
  type.Field("shape", &ParticleSystem::shape);
  type.Field("angle", &ParticleSystem::angle);
  type.Field("radius", &ParticleSystem::radius);
  // Default arguments are not part of a member pointer, so the `true` declared in the header does
  // not come along with it.
  type.Method("Play", &ParticleSystem::Play);    // arg: with the children's systems
  type.Method("Clear", &ParticleSystem::Clear);  // arg: with the children's systems
  type.Method("Emit", &ParticleSystem::Emit);
}

}  // namespace ink
