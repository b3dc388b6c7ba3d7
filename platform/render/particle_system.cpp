/*
 * Keeps a list of short-lived particles, moves them each frame and draws them as textured squares
 * or soft discs. Update hands the frame's time to Simulate, which first ages, drops and moves the
 * living particles and then makes new ones with Emit, from the steady rate and from FireBursts.
 * The flag emitting_ gates the rate and the bursts but not the movement, so living particles fly
 * on after Stop. Draw and bounds read the same list and take local positions into the world
 * through the object's matrix.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/render_context.h"

namespace ink {

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

float ParticleSystem::Random01() {
  // Zero means "not seeded yet", as xorshift never leaves zero; the `| 1u` keeps a seed made from
  // the id off it. A later change of randomSeed has no effect once a number was drawn.
  if (rng_ == 0) rng_ = randomSeed ? randomSeed : uint32_t(instanceId() * 2654435761u) | 1u;
  rng_ ^= rng_ << 13;  // xorshift32
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return float(rng_ >> 8) / float(1u << 24);
}

void ParticleSystem::Play(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& p) {
    p.everPlayed_ = true;
    // A system that is only dying out gets past this and starts a new cycle, keeping its living
    // particles.
    if (p.playing_ && p.emitting_) return;
    // Room for a typical burst up front; a huge cap from data grows the list only as needed.
    p.particles_.reserve(size_t(std::clamp(p.maxParticles, 0, 4096)));
    p.playing_ = p.emitting_ = true;
    p.time_ = 0;
    p.owed_ = 0;
  });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  ForEachSystem(withChildren, [clear](ParticleSystem& p) {
    p.playing_ = p.emitting_ = false;
    if (clear) p.particles_.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachSystem(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Start() {
  if (playOnAwake && !everPlayed_) Play(false);
}

void ParticleSystem::Update() {
  Simulate(useUnscaledTime ? time().unscaledDeltaTime() : time().deltaTime());
}

void ParticleSystem::Emit(int count) {
  const Transform& t = transform();
  const glm::mat4 m = t.localToWorldMatrix();
  const size_t limit = size_t(std::max(maxParticles, 0));
  for (int i = 0; i < count && particles_.size() < limit; ++i) {
    Vector2 at, dir;
    if (shape == ParticleShape::Cone) {
      at = {(Random01() * 2 - 1) * radius, 0};
      const float a = (90 + (Random01() * 2 - 1) * angle) * kDeg2Rad;
      dir = {std::cos(a), std::sin(a)};
    } else {
      const float a = Random01() * 2 * float(M_PI);
      dir = {std::cos(a), std::sin(a)};
      // The square root spreads particles evenly over the area: a draw of 0.25 lands at half the
      // radius, and that inner disc is a quarter of the whole.
      at = dir * (radius * std::sqrt(Random01()));
    }
    // The lifetime is kept above zero because Draw divides by it.
    Particle p{Vector3(at, 0), Vector3(dir, 0) * Pick(startSpeed), 0,
               std::max(Pick(startLifetime), 1e-3f), Pick(startSize)};
    if (simulateInWorldSpace) {
      p.position = Vector3(m * glm::vec4(p.position, 1));
      p.velocity = t.TransformVector(p.velocity);
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::FireBursts(float from, float to) {
  for (const ParticleBurst& b : bursts)
    for (int c = 0; c < std::max(b.cycles, 1); ++c) {
      const float at = b.time + float(c) * b.interval;
      // Half-open, so a burst on the border of two steps fires once. Time 1, cycles 3 and interval
      // 0.5 give 1, 1.5 and 2.
      if (at >= from && at < to) Emit(b.count);
    }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  const Vector3 fall(0, -kGravity * gravityModifier * dt, 0);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_.back();  // order does not matter: swap the last one in
      particles_.pop_back();
      continue;
    }
    p.velocity += fall;
    p.position += p.velocity * dt;
    ++i;
  }

  if (emitting_) {
    const float cycle = std::max(duration, 0.01f);
    owed_ += rateOverTime * dt;
    // At 10 a second and steps of 0.016, owed_ reaches 1.12 on the seventh step: one particle is
    // made and 0.12 carried over.
    const int due = int(owed_);
    owed_ -= float(due);
    Emit(due);
    float end = time_ + dt;
    // One step may cross several cycle ends. With a 5 second loop, time_ 4.9 and dt 0.3, bursts
    // fire for 4.9 to 5, then for 0 to 0.2.
    while (end >= cycle && emitting_) {
      FireBursts(time_, cycle);
      if (looping) {
        time_ = 0;
        end -= cycle;
      } else {
        emitting_ = false;
        end = cycle;
      }
    }
    if (emitting_) FireBursts(time_, end);
    time_ = end;
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Bounds ParticleSystem::bounds() const {
  const glm::mat4 m = transform().localToWorldMatrix();
  if (particles_.empty()) return {Vector3(m[3]), Vector3(0)};
  Vector3 lo(1e30f), hi(-1e30f);
  float biggest = 0;
  for (const Particle& p : particles_) {
    const Vector3 w = simulateInWorldSpace ? p.position : Vector3(m * glm::vec4(p.position, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
    // Size runs evenly from start to end, so the larger of the two bounds it.
    biggest = std::max(biggest, p.size * std::max(1.0f, endSize));
  }
  return Bounds::FromMinMax(lo - Vector3(biggest), hi + Vector3(biggest));
}

void ParticleSystem::Draw(RenderContext& context) {
  const glm::mat4 m = transform().localToWorldMatrix();
  const Color tint = MultiplyColor(materialColor(), context.LightTint(Vector3(m[3])));
  const Texture* image = context.MainTexture(*this);
  const TextureSlot place = image ? *mainTexture() : TextureSlot{};
  for (const Particle& p : particles_) {
    const float t = p.age / p.lifetime;
    const Color c =
        MultiplyColor(MultiplyColor(startColor, Lerp(Color(1, 1, 1, 1), endTint, t)), tint);
    if (c.a <= 0) continue;
    const Vector3 w = simulateInWorldSpace ? p.position : Vector3(m * glm::vec4(p.position, 1));
    const float r = p.size * (1 + (endSize - 1) * t) * 0.5f * context.PixelsPerUnit(w);
    const Vector2 at = context.ToScreen(w);
    if (image) {
      context.painter.DrawQuad(
          image->texture,
          {at + Vector2(-r, -r), at + Vector2(r, -r), at + Vector2(r, r), at + Vector2(-r, r)},
          place.offset, place.offset + place.scale, c);
    } else {
      // The rim keeps the colour and loses only its alpha, so the fade does not darken.
      Color edge = c;
      edge.a = 0;
      context.painter.FillDisc(at, r, c, edge, 0.45f);
    }
  }
}

}  // namespace ink
