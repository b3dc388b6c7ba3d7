/*
 * Keeps the started clips as one list of voices and renders them into the output buffer. The game
 * side finds voices by id to change, seek or pause them; Mix adds up what each voice contributes.
 * Only Advance decides that a voice has ended: one whose output ran out first is marked drained
 * and stays listed, silent, until its clock catches up.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace ink {
namespace {

// Frames the data really holds, whatever the record says (a clip not decoded yet holds what its
// file's format says).
size_t FrameCount(const AudioClip& clip) {
  if (clip.channels <= 0 || clip.samples <= 0) return 0;
  if (!clip.ready()) return static_cast<size_t>(clip.samples);
  // With 2 channels, samples at 1000 and 1800 values in data, 900 frames are used.
  return std::min(static_cast<size_t>(clip.samples),
                  clip.data.size() / static_cast<size_t>(clip.channels));
}

VoiceParams Clamped(VoiceParams p) {
  p.volume = std::clamp(p.volume, 0.0f, 1.0f);
  p.pitch = std::clamp(p.pitch, 0.0f, 3.0f);
  return p;
}

}  // namespace

double Mixer::Length(const AudioClip& clip) {
  return clip.frequency > 0 ? static_cast<double>(FrameCount(clip)) / clip.frequency : 0;
}

void Mixer::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

VoiceId Mixer::Add(std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                   double startSeconds) {
  // A clip of zero length is turned away because Seek and Advance take fmod by the length, and
  // fmod by 0 is NaN.
  if (!clip || clip->frequency <= 0 || FrameCount(*clip) == 0) return 0;
  Voice v{nextId_++, std::move(clip), Clamped(params)};
  voices_.push_back(std::move(v));
  Seek(voices_.back().id, startSeconds);
  return voices_.back().id;
}

void Mixer::Remove(VoiceId id) {
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  auto it =
      std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  return it == voices_.end() ? nullptr : &*it;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
  return const_cast<Mixer*>(this)->Find(id);
}

void Mixer::Set(VoiceId id, const VoiceParams& params) {
  if (Voice* v = Find(id)) v->params = Clamped(params);
}

void Mixer::SetPaused(VoiceId id, bool paused) {
  if (Voice* v = Find(id)) v->paused = paused;
}

bool Mixer::IsPaused(VoiceId id) const {
  const Voice* v = Find(id);
  return v && v->paused;
}

std::optional<double> Mixer::Position(VoiceId id) const {
  if (const Voice* v = Find(id)) return v->clock;
  return std::nullopt;
}

void Mixer::Seek(VoiceId id, double seconds) {
  Voice* v = Find(id);
  if (!v) return;
  const double length = Length(*v->clip);
  seconds = std::max(0.0, seconds);
  // A loop of 2 s wraps 5 s to 1 s; without loop the clock stays at 5 s and the next Advance
  // removes the voice, unless it is paused.
  if (v->params.loop) seconds = std::fmod(seconds, length);
  v->clock = seconds;
  v->cursor = seconds * v->clip->frequency;
  v->drained = false;
}

void Mixer::Advance(double seconds) {
  // The test also moves the clock. With a 2 s clip at 1.9 s, 0.2 s at pitch 1.5 gives 2.2 s: a
  // loop goes on at 0.2 s, another voice is erased.
  std::erase_if(voices_, [seconds](Voice& v) {
    if (v.paused) return false;
    const double length = Length(*v.clip);
    v.clock += seconds * v.params.pitch;
    if (v.clock < length) return false;
    if (!v.params.loop) return true;
    v.clock = std::fmod(v.clock, length);
    return false;
  });
}

void Mixer::Mix(float* out, size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  for (Voice& v : voices_)
    if (!v.paused && !v.drained) MixVoice(v, out, frames);
  // Clamped after the sum, not per voice: 0.8 and 0.7 together give 1.5, written as 1.
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// A clip still being decoded plays as silence: its voice moves on all the same.
void Mixer::MixVoice(Voice& v, float* out, size_t frames) const {
  const AudioClip& clip = *v.clip;
  const bool audible = clip.ready();
  const size_t count = FrameCount(clip);
  const size_t channels = static_cast<size_t>(clip.channels);
  const size_t right = channels > 1 ? 1 : 0;
  // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output and pitch 1 moves 0.5 each
  // time.
  const double step = static_cast<double>(clip.frequency) / sampleRate_ * v.params.pitch;
  const float gain = v.params.mute ? 0.0f : v.params.volume * volume_;
  const float* s = clip.data.data();
  for (size_t i = 0; i < frames; ++i) {
    if (v.cursor >= static_cast<double>(count)) {
      if (!v.params.loop) {
        v.drained = true;
        return;
      }
      v.cursor = std::fmod(v.cursor, static_cast<double>(count));
    }
    if (!audible) {
      v.cursor += step;
      continue;
    }
    const size_t a = static_cast<size_t>(v.cursor);
    // Past the last frame a looping clip reads its first one; another holds its last one.
    const size_t b = a + 1 < count ? a + 1 : (v.params.loop ? 0 : a);
    // At cursor 10.25 the weight is 0.25, so frames of 0.4 and 0.8 mix to 0.5.
    const float t = static_cast<float>(v.cursor - static_cast<double>(a));
    const float* fa = s + a * channels;
    const float* fb = s + b * channels;
    out[2 * i] += (fa[0] + (fb[0] - fa[0]) * t) * gain;
    out[2 * i + 1] += (fa[right] + (fb[right] - fa[right]) * t) * gain;
    v.cursor += step;
  }
}

}  // namespace ink
