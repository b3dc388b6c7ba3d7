#pragma once
// The software mixer behind AudioSystem: voices reading clips, resampled (linear) to the output
// rate and summed into interleaved stereo float.
//
// A voice has two positions. Its cursor is where the output has read to; Mix moves it. Its clock
// is where the game says it is, in seconds into the clip; Advance moves it by the game's
// unscaled frame time and ends a voice that ran out. Whether a sound is playing, and its time,
// come from the clock alone, so they are the same with or without a sound card.
//
// The mixer does no locking: AudioSystem holds the device lock around every call while the
// device callback runs Mix.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/data/assets.h"

namespace ink {

using VoiceId = uint64_t;  // 0 is none

struct VoiceParams {
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed, 0..3
  bool loop = false;
  bool mute = false;  // silent, but the position still runs
};

class Mixer {
 public:
  explicit Mixer(int sampleRate) : sampleRate_(sampleRate) {}

  int sampleRate() const { return sampleRate_; }
  // The listener volume, 0..1, applied to every voice.
  void SetVolume(float volume);
  float volume() const { return volume_; }

  // Starts a clip `startSeconds` into it. 0 when the clip has no samples to play.
  VoiceId Add(std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
              double startSeconds = 0);
  void Remove(VoiceId id);
  bool Has(VoiceId id) const { return Find(id) != nullptr; }
  size_t voiceCount() const { return voices_.size(); }
  void Set(VoiceId id, const VoiceParams& params);
  void SetPaused(VoiceId id, bool paused);
  bool IsPaused(VoiceId id) const;
  // Seconds into the clip on the game clock; nullopt for a voice that has ended.
  std::optional<double> Position(VoiceId id) const;
  // Moves both positions (a looping voice wraps, another one past the end ends at next Advance).
  void Seek(VoiceId id, double seconds);

  // The game clock moved on by `seconds`: every voice not paused moves by seconds * pitch,
  // looping voices wrap, the others end at the end of their clip.
  void Advance(double seconds);

  // Writes `frames` stereo frames (2 * frames floats) to `out`, overwriting it, clamped to
  // [-1, 1]. Mono clips play on both sides; of more than two channels the first two are used.
  void Mix(float* out, size_t frames);

  // Seconds in a clip (0 for one without samples).
  static double Length(const AudioClip& clip);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    double clock = 0;   // seconds into the clip, game side
    double cursor = 0;  // clip frames read by the output
    bool paused = false;
    bool drained = false;  // the output reached the end; silent until it is removed
  };

  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  void MixVoice(Voice& v, float* out, size_t frames) const;

  int sampleRate_;
  float volume_ = 1;
  VoiceId nextId_ = 1;
  std::vector<Voice> voices_;
};

}  // namespace ink
