/*
 * Turns requests from scene objects into voices in one mixer and feeds the mixer's output to SDL.
 * A source asks the system to play a clip, keeps the voice id it gets back and uses that id for
 * later changes; the system makes them under the device lock, as the device thread runs Mix on the
 * same voices. Each frame BeginFrame moves the voices' clocks and drops the ended ones, then
 * LateUpdate copies the source's fields to those left and forgets ids that have ended. Clips not
 * yet decoded go through a queue to a worker thread, which never touches the mixer.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include <SDL2/SDL.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace ink {
namespace {

static_assert(std::is_same_v<SDL_AudioDeviceID, uint32_t>,
              "audio.h keeps the device id as uint32_t");

// The device's thread asks for the next samples: float32 stereo, interleaved.
void MixInto(void* mixer, Uint8* stream, int bytes) {
  // A frame is two 4-byte floats, so a buffer of 8192 bytes asks for 1024 frames.
  const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
  static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

// ---- the system -------------------------------------------------------------------------------

// Holds the device lock while it lives; nothing to hold without a device.
class AudioSystem::Lock {
 public:
  explicit Lock(uint32_t device) : device_(device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  uint32_t device_;
};

// Decodes clips one after another on a thread of its own.
class AudioSystem::Decoder {
 public:
  Decoder() : worker_([this] { Run(); }) {}
  // Clips still queued are dropped, but join waits for a Decode already under way.
  ~Decoder() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // Set under the mutex: otherwise the worker could test the flag, miss the notify and then
      // sleep for good.
      stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  void Add(std::shared_ptr<const AudioClip> clip) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      queue_.push_back(std::move(clip));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::shared_ptr<const AudioClip> clip;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        clip = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs outside the mutex, so Add never waits for a decode; the local pointer keeps the clip
      // alive even if its voice is gone by then.
      clip->Decode();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<const AudioClip>> queue_;
  bool stop_ = false;
  std::thread worker_;  // last: it starts once the rest is ready
};

AudioSystem::AudioSystem(const Engine& engine, Options options) : engine_(engine) {
  if (options.openDevice) OpenDevice();
}

// The device has to close in this body, before mixer_ is destroyed, because the callback holds a
// pointer to it. With no device there is no SDL subsystem to quit either, as OpenDevice leaves
// none running when it fails.
AudioSystem::~AudioSystem() {
  decoder_.reset();
  if (!device_) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("no sound: audio cannot start (") + SDL_GetError() + ")");
    return;
  }
  // SDL's silent driver plays nothing: no device on it, and so no device thread to wait for
  // when the game ends (closing one waits for it to drain two buffers).
  if (const char* driver = SDL_GetCurrentAudioDriver(); driver && std::string(driver) == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &MixInto;
  // The callback keeps this address, so the system must stay where it is while the device is open.
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device
  if (!device_) {
    Log::Warning(std::string("no sound: no audio device could be opened (") + SDL_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens a device paused; the callback starts to run from here.
  SDL_PauseAudioDevice(device_, 0);
}

void AudioSystem::SetVolume(float volume) {
  Lock lock(device_);
  mixer_.SetVolume(volume);
}

// The voice is added without waiting for the decoder, so it may begin silent. A null clip gives 0
// without a warning.
VoiceId AudioSystem::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) {
  if (!clip) return 0;
  if (device_ && !clip->ready()) {  // heard only with a device: decoded out of the game's way
    if (!decoder_) decoder_ = std::make_unique<Decoder>();
    decoder_->Add(clip);
  }
  VoiceId id = 0;
  {
    Lock lock(device_);
    id = mixer_.Add(clip, params);
  }
  if (!id) Log::Warning("cannot play the audio clip \"" + clip->path + "\": it has no samples");
  return id;
}

void AudioSystem::Stop(VoiceId id) {
  if (!id) return;
  Lock lock(device_);
  mixer_.Remove(id);
}

void AudioSystem::Set(VoiceId id, const VoiceParams& params) {
  Lock lock(device_);
  mixer_.Set(id, params);
}

void AudioSystem::SetPaused(VoiceId id, bool paused) {
  Lock lock(device_);
  mixer_.SetPaused(id, paused);
}

// The game thread is the only writer of what these read, so they need no lock.
bool AudioSystem::IsActive(VoiceId id) const {
  return id && mixer_.Has(id);
}
bool AudioSystem::IsPaused(VoiceId id) const {
  return mixer_.IsPaused(id);
}
double AudioSystem::Position(VoiceId id) const {
  return mixer_.Position(id).value_or(0);
}
size_t AudioSystem::voiceCount() const {
  return mixer_.voiceCount();
}

void AudioSystem::Seek(VoiceId id, double seconds) {
  Lock lock(device_);
  mixer_.Seek(id, seconds);
}

void AudioSystem::BeginFrame() {
  // Advance erases ended voices from the list that Mix walks, hence the lock.
  Lock lock(device_);
  mixer_.Advance(engine_.time().unscaledDeltaTime());
}

// ---- the source -------------------------------------------------------------------------------

INK_REFLECT(AudioSource) {
  type.Field("clip", &AudioSource::clip);
  type.Field("loop", &AudioSource::loop);
  type.Field("mute", &AudioSource::mute);
  type.Field("volume", &AudioSource::volume);
  type.Field("pitch", &AudioSource::pitch);
  type.Field("playOnAwake", &AudioSource::playOnAwake);
  type.Method("Play", &AudioSource::Play);
  type.Method("Stop", &AudioSource::Stop);
  type.Method("Pause", &AudioSource::Pause);
  type.Method("UnPause", &AudioSource::UnPause);
}

// Logs a missing system once per source. The const overload stays quiet, for queries that may be
// asked often; Stop, Pause and LateUpdate fetch the system directly and so do not warn either.
AudioSystem* AudioSource::system() {
  AudioSystem* s = engine().GetSystem<AudioSystem>();
  if (!s && !missingSystemLogged_) {
    Log::Warning("AudioSource on \"" + name() +
                 "\": the engine has no AudioSystem, so nothing plays");
    missingSystemLogged_ = true;
  }
  return s;
}

const AudioSystem* AudioSource::system() const {
  return engine().GetSystem<AudioSystem>();
}

// True means system() is not null, so Play and PlayOneShot use the pointer without a test of their
// own.
bool AudioSource::CanPlay(const char* what) {
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on \"" + name() + "\" cannot " + what +
                 ": it is disabled or its object is inactive");
    return false;
  }
  return system() != nullptr;
}

// The product is not clamped here but in the mixer: volume 0.8 with scale 2 gives 1.6, which plays
// as 1.
VoiceParams AudioSource::Params(float volumeScale) const {
  return VoiceParams{volume * volumeScale, pitch, loop, mute};
}

void AudioSource::Play() {
  if (!CanPlay("play")) return;
  if (!clip) {
    Log::Warning("AudioSource on \"" + name() + "\" has no clip to play");
    return;
  }
  AudioSystem* s = system();
  // An id of 0 or of an ended voice is ignored, so no test is needed; one-shots are left alone.
  s->Stop(voice_);
  paused_ = false;
  voice_ = s->Play(clip, Params());
}

// OnDisable and OnDestroy both come here; a second call finds no ids and changes nothing.
void AudioSource::Stop() {
  if (AudioSystem* s = engine().GetSystem<AudioSystem>()) {
    s->Stop(voice_);
    for (const OneShot& shot : oneShots_) s->Stop(shot.id);
  }
  voice_ = 0;
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  AudioSystem* s = engine().GetSystem<AudioSystem>();
  if (!s) return;
  paused_ = true;
  s->SetPaused(voice_, true);
  for (const OneShot& shot : oneShots_) s->SetPaused(shot.id, true);
}

void AudioSource::UnPause() {
  AudioSystem* s = engine().GetSystem<AudioSystem>();
  if (!s || !paused_) return;
  paused_ = false;
  s->SetPaused(voice_, false);
  for (const OneShot& shot : oneShots_) s->SetPaused(shot.id, false);
}

bool AudioSource::isPlaying() const {
  const AudioSystem* s = system();
  return s && s->IsActive(voice_) && !s->IsPaused(voice_);
}

bool AudioSource::isSounding() const {
  const AudioSystem* s = system();
  if (!s || paused_) return false;
  if (isPlaying()) return true;
  // Ids of ended shots can stay in the list until LateUpdate or the next PlayOneShot, so each one
  // is checked.
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [s](const OneShot& o) { return s->IsActive(o.id); });
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& shot, float volumeScale) {
  if (!CanPlay("play a one-shot")) return;
  if (!shot) {
    Log::Warning("AudioSource on \"" + name() + "\": PlayOneShot was given no clip");
    return;
  }
  AudioSystem* s = system();
  std::erase_if(oneShots_, [s](const OneShot& o) { return !s->IsActive(o.id); });
  VoiceParams params = Params(volumeScale);
  // Params copies the source's loop; a looping one-shot would never end by itself.
  params.loop = false;
  if (VoiceId id = s->Play(shot, params)) oneShots_.push_back({id, volumeScale});
}

float AudioSource::time() const {
  const AudioSystem* s = system();
  return s ? static_cast<float>(s->Position(voice_)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  AudioSystem* s = engine().GetSystem<AudioSystem>();
  if (s && s->IsActive(voice_)) s->Seek(voice_, seconds);
}

void AudioSource::OnEnable() {
  // The clip test keeps a source without one from logging Play's warning each time it is enabled.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  Stop();
}

void AudioSource::LateUpdate() {
  AudioSystem* s = engine().GetSystem<AudioSystem>();
  if (!s) return;
  if (s->IsActive(voice_)) {
    // Set replaces the voice's parameters as a whole but not its paused state, so a held sound
    // stays held.
    s->Set(voice_, Params());
  } else {
    voice_ = 0;
  }
  std::erase_if(oneShots_, [s](const OneShot& o) { return !s->IsActive(o.id); });
  for (const OneShot& shot : oneShots_) {
    VoiceParams params = Params(shot.volumeScale);
    params.loop = false;
    s->Set(shot.id, params);
  }
}

}  // namespace ink
