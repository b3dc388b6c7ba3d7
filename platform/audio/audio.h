#pragma once
// Sound: AudioSystem owns the output device and the mixer; AudioSource components play clips.
//
// The device is opened as float32 stereo at 44100 Hz. On SDL's silent driver
// (SDL_AUDIODRIVER=dummy) none is opened, as there is nothing to hear. When no device can be
// opened, one warning is logged and everything goes on silently: sources still run
// on the game clock, so isPlaying and time behave the same with or without sound. Positions move
// with the unscaled frame time at the start of each frame (AudioSystem::BeginFrame).
//
// The device callback runs on its own thread; every change to the mixer from the game holds the
// device lock. A clip loaded from a file is decoded on a thread of the audio system's own as it
// first plays with a device open (it is silent until then; nothing waits for it), and never
// without a device, where no sample is heard.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/data/assets.h"

namespace ink {

class AudioSystem : public EngineSystem {
 public:
  static constexpr int kSampleRate = 44100;

  struct Options {
    bool openDevice = true;  // false: silent from the start, without a warning (tests)
  };

  explicit AudioSystem(const Engine& engine) : AudioSystem(engine, Options{}) {}
  AudioSystem(const Engine& engine, Options options);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool deviceOpen() const { return device_ != 0; }

  // The listener volume, 0..1, over every sound.
  void SetVolume(float volume);
  float volume() const { return mixer_.volume(); }

  // Voices, for AudioSource (and anything else that plays a clip). Play returns 0, with a
  // warning, for a clip without samples.
  VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params);
  void Stop(VoiceId id);
  void Set(VoiceId id, const VoiceParams& params);
  void SetPaused(VoiceId id, bool paused);
  bool IsActive(VoiceId id) const;  // started and not ended (paused counts)
  bool IsPaused(VoiceId id) const;
  double Position(VoiceId id) const;  // seconds into the clip; 0 once ended
  void Seek(VoiceId id, double seconds);
  size_t voiceCount() const;

  void BeginFrame() override;

 private:
  class Lock;
  class Decoder;
  void OpenDevice();

  const Engine& engine_;
  Mixer mixer_{kSampleRate};
  uint32_t device_ = 0;               // the open output device; 0: none
  std::unique_ptr<Decoder> decoder_;  // started with the first clip to decode
};

// Plays clips from a scene object. The fields are read every frame (LateUpdate), so changing
// volume, pitch, mute or loop affects a sound already playing.
class AudioSource : public Component {
  INK_COMPONENT(AudioSource, Component)

 public:
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;         // 0..1
  float pitch = 1;          // playback speed
  bool playOnAwake = true;  // plays `clip` each time the source becomes enabled and active

  // Plays `clip` from the start (restarting it if it plays).
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // Holds the clip and the one-shots where they are; isPlaying reads false until UnPause.
  void Pause();
  void UnPause();
  // The clip (not the one-shots) is playing and not paused.
  bool isPlaying() const;
  // The clip or any one-shot of this source is playing and not paused.
  bool isSounding() const;
  // Plays `shot` once over whatever plays, at volume * volumeScale, without touching the clip.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& shot, float volumeScale = 1);
  // Seconds into the clip while it plays or is paused, else 0. Setting it moves the clip there.
  float time() const;
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  struct OneShot {
    VoiceId id;
    float volumeScale;
  };

  AudioSystem* system();
  const AudioSystem* system() const;
  bool CanPlay(const char* what);
  VoiceParams Params(float volumeScale = 1) const;

  VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
  bool missingSystemLogged_ = false;
};

}  // namespace ink
