#pragma once
// ParticleSystem: simple CPU particles, simulated in Update on the scaled clock (or the real one)
// and drawn as soft discs, or as the material's main texture when it has one.
//
// Emission: rateOverTime particles a second plus bursts at set times of each cycle of
// `duration` seconds; a looping system starts the next cycle at once, a non-looping one stops
// emitting after one. Shapes, in the object's local plane:
//   Cone    particles start on a line `radius` wide across the object's x axis and fly within
//           `angle` degrees either side of its up (y);
//   Circle  particles start inside a disc of `radius` and fly outwards.
// States: isEmitting while new particles are made; isPlaying from Play until Stop, or, without
// looping, until the cycle is over and the last particle has died. Stop ends emission at once
// and leaves the living particles to finish (pass clear=true to drop them too). With
// playOnAwake the system plays from its first frame.

#include <cstdint>
#include <vector>

#include "platform/render/renderer.h"

namespace ink {

// A value picked at random between min and max for each particle.
struct MinMax {
  float min = 0, max = 0;
  MinMax(float value) : min(value), max(value) {}  // NOLINT: a constant reads as one value
  MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  int cycles = 1;
  float interval = 0.1f;  // seconds between the burst's cycles
};

enum class ParticleShape { Cone, Circle };

class ParticleSystem : public Renderer {
  INK_COMPONENT(ParticleSystem, Renderer)

 public:
  static constexpr float kGravity = 9.81f;  // world units per second squared, down

  // Main.
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  MinMax startLifetime{1};
  MinMax startSpeed{3};
  MinMax startSize{0.2f};  // diameter, world units
  Color startColor{1, 1, 1, 1};
  Color endTint{1, 1, 1, 0};  // multiplies the colour at the end of a life: fades out by default
  float endSize = 1;          // size at the end of a life, times the start size
  float gravityModifier = 0;
  int maxParticles = 500;
  bool simulateInWorldSpace = true;  // false: particles move with the object
  bool useUnscaledTime = false;
  uint32_t randomSeed = 0;  // 0: from the object's id
  // Emission.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  // Shape.
  ParticleShape shape = ParticleShape::Cone;
  float angle = 25;  // degrees either side of the cone's axis
  float radius = 0.1f;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Makes `count` particles now (up to maxParticles), playing or not.
  void Emit(int count);
  // Advances the simulation by `seconds` at once (as Update does each frame).
  void Simulate(float seconds);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return int(particles_.size()); }
  float playbackTime() const { return time_; }  // seconds into the current cycle

  void Start() override;
  void Update() override;
  Bounds bounds() const override;
  void Draw(RenderContext& context) override;

 private:
  struct Particle {
    Vector3 position;  // world, or local without simulateInWorldSpace
    Vector3 velocity;
    float age;
    float lifetime;
    float size;
  };

  template <class F>
  void ForEachSystem(bool withChildren, F&& f);
  void FireBursts(float from, float to);
  float Random01();
  float Pick(const MinMax& range) { return range.min + (range.max - range.min) * Random01(); }

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool everPlayed_ = false;
  float time_ = 0;
  float owed_ = 0;  // fraction of a particle the rate has built up
  uint32_t rng_ = 0;
};

}  // namespace ink
