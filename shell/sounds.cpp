/*
 * Plays the game's sounds through two separate routes. SoundsController and QW_SoundController
 * work on audio sources assigned in data: they pick one from a list, start or stop it, and keep
 * the music in step with the settings by listening to the change event of GameSettings.
 * AudioPlayer instead looks clips up by name in a map filled from the resources, so its Awake has
 * to run before a lookup can succeed. It plays them once, as a loop on a shared source, or as a
 * loop on an object of its own, and its Update starts delayed loops.
 */
#include "shell/sounds.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/engine_data.h"
#include "platform/data/reflect.h"
#include "platform/data/resources.h"
#include "platform/services/device.h"
#include "shell/settings.h"

namespace inkpaw {

// ---- SoundsController -------------------------------------------------------------------------

INK_REFLECT(SoundsController) {}

// A null source or a switched-off setting ends the call before the trace line, so the trace names
// only sounds that were told to play.
void SoundsController::Play(const SourceRef& source, bool isMusic) {
  if (!source) return;
  const bool allowed = isMusic ? GameSettings::isMusicOn : GameSettings::isSoundOn;
  if (!allowed) return;
  source->Play();
  engine().trace().Write("sound", {{"name", source->gameObject().name()}});
}

void SoundsController::Play(const SourceRef& source, ink::Vector3 globalPos) {
  if (!source) return;
  // Moves the object that carries the source, before playing, so the sound starts at the new
  // place.
  source->transform().SetPosition(globalPos);
  source->Play();
}

void SoundsController::Stop(const SourceRef& source) {
  if (source) source->Stop();
}

// Takes the first source in list order that is not playing. When each one is busy the sound is
// dropped rather than cutting off another, so the list length limits how many overlap.
void SoundsController::PlayAnyFree(const SourceList& sources) {
  for (const SourceRef& source : sources) {
    if (source && !source->isPlaying()) {
      Play(source, false);
      return;
    }
  }
}

void SoundsController::PlayAnyFree(const SourceList& sources, ink::Vector3 globalPos) {
  for (const SourceRef& source : sources) {
    if (source && !source->isPlaying()) {
      Play(source, globalPos);
      return;
    }
  }
}

// Stopping comes first and does not depend on the settings: with music off, the old track still
// stops and Play then starts nothing. A null entry can be picked too, which also gives silence.
void SoundsController::PlayRandom(const SourceList& sources, bool isStopOther, bool isMusic) {
  if (isStopOther) StopAll(sources);
  if (sources.empty()) return;
  Play(sources[static_cast<size_t>(RandomIndex(sources.size()))], isMusic);
}

void SoundsController::PlayRandom(const SourceList& sources, bool isStopOther,
                                  ink::Vector3 globalPos) {
  if (isStopOther) StopAll(sources);
  if (sources.empty()) return;
  Play(sources[static_cast<size_t>(RandomIndex(sources.size()))], globalPos);
}

// The result is used as a list index, so it must stay below count, and callers rule out an empty
// list first. Without a device the first entry is taken.
int SoundsController::RandomIndex(size_t count) {
  ink::Device* device = ink::Device::Of(engine());
  return device ? device->RandomRange(0, static_cast<int>(count)) : 0;
}

void SoundsController::StopAll(const SourceList& sources) {
  for (const SourceRef& source : sources)
    if (source) source->Stop();
}

// ---- QW_SoundController -----------------------------------------------------------------------

INK_REFLECT(QW_SoundController) {
  type.Field("takeKey", &QW_SoundController::takeKey);
  type.Field("openChest", &QW_SoundController::openChest);
  type.Field("bombExplosion", &QW_SoundController::bombExplosion);
  type.Field("dogAttack", &QW_SoundController::dogAttack);
  type.Field("fireGun", &QW_SoundController::fireGun);
  type.Field("lavaDeath", &QW_SoundController::lavaDeath);
  type.Field("death", &QW_SoundController::death);
  type.Field("no", &QW_SoundController::no);
  type.Field("gameover_win", &QW_SoundController::gameover_win);
  type.Field("gameover_lose", &QW_SoundController::gameover_lose);
  type.Field("pin", &QW_SoundController::pin);
  type.Field("lift", &QW_SoundController::lift);
  type.Field("teleport", &QW_SoundController::teleport);
  type.Field("trube", &QW_SoundController::trube);
  type.Field("roulette", &QW_SoundController::roulette);
  type.Field("musics", &QW_SoundController::musics);
  type.Field("plusMoney", &QW_SoundController::plusMoney);
  type.Field("levelStart", &QW_SoundController::levelStart);
  type.Field("countdownTick", &QW_SoundController::countdownTick);
  type.Field("strokeDone", &QW_SoundController::strokeDone);
  type.Field("physicsStart", &QW_SoundController::physicsStart);
  type.Field("coinLand", &QW_SoundController::coinLand);
  type.Method("PlayMusic", &QW_SoundController::PlayMusic);
  type.Method("Play_plusMoney", &QW_SoundController::Play_plusMoney);
  type.Method("PlayCountdownTick", &QW_SoundController::PlayCountdownTick);
  type.Method("PlayCoinLand", &QW_SoundController::PlayCoinLand);
}

ink::Ref<QW_SoundController> QW_SoundController::instance_;

void QW_SoundController::Awake() {
  instance_.Reset(this);
}

void QW_SoundController::Init() {
  SoundsController::Init();
  PlayRandom(musics, true, true);
  // One subscription even if Init runs again.
  GameSettings::OnSomethingChanged_Static.Unsubscribe(settingsSubscription_);
  // The event does not say which setting changed, so CheckMusic runs for each of them. It is also
  // what starts the music later if it was off during Init.
  settingsSubscription_ =
      GameSettings::OnSomethingChanged_Static.Subscribe(*this, [this] { CheckMusic(); });
}

void QW_SoundController::PlayMusic() {
  PlayRandom(musics, true, true);
}

void QW_SoundController::Play_plusMoney() {
  PlayRandom(plusMoney, false, false);
}

void QW_SoundController::PlayCountdownTick() {
  Play(countdownTick, false);
}

void QW_SoundController::PlayCoinLand() {
  // Coins of one fly-in land within a second of each other; a later one starts the row again.
  constexpr double kRowGap = 1.0;
  constexpr float kStep = 1.0595f;  // a semitone
  constexpr int kHighest = 6;
  // Unscaled time keeps the gap in real seconds even while the time scale is 0.
  const double now = time().unscaledTime();
  // A negative lastCoinLanded_ counts as no coin yet. Landings at 10.0, 10.2 and 10.5 give rows 0,
  // 1 and 2, so pitches 1, 1.0595 and about 1.1225; one at 12.0 is back at 0. The row stops
  // growing at 6, a pitch of about 1.41.
  coinsInRow_ = lastCoinLanded_ >= 0 && now - lastCoinLanded_ < kRowGap
                    ? std::min(coinsInRow_ + 1, kHighest)
                    : 0;
  lastCoinLanded_ = now;
  if (ink::AudioSource* source = coinLand.get())
    source->pitch = std::pow(kStep, static_cast<float>(coinsInRow_));
  Play(coinLand, false);
}

void QW_SoundController::OnDisable() {
  GameSettings::OnSomethingChanged_Static.Unsubscribe(settingsSubscription_);
}

bool QW_SoundController::AnyMusicPlaying() const {
  for (const SourceRef& track : musics)
    if (track && track->isPlaying()) return true;
  return false;
}

// Safe to repeat: a track that already plays is left alone, so changing the sound or shadow
// setting does not restart the music. With music off, each track is stopped.
void QW_SoundController::CheckMusic() {
  if (GameSettings::isMusicOn) {
    if (!AnyMusicPlaying()) PlayRandom(musics, true, true);
    return;
  }
  for (const SourceRef& track : musics) Stop(track);
}

// ---- AudioPlayer ------------------------------------------------------------------------------

namespace {
constexpr std::string_view kSoundsFolder = "Sounds";
constexpr std::string_view kNoClip = "Audioclip not attached to script";
constexpr std::string_view kUnknownClip = "Can't find audioclip with name : ";
}  // namespace

ink::Ref<AudioPlayer> AudioPlayer::instance_;

INK_REFLECT(AudioPlayer) {
  type.Field("oneShotSoundsSource", &AudioPlayer::oneShotSoundsSource);
  type.Field("loopSoundSource", &AudioPlayer::loopSoundSource);
  type.Field("sources", &AudioPlayer::sources);
  // PlaySound is overloaded, so the cast selects the version that takes a name.
  type.Method("PlaySound",
              static_cast<void (AudioPlayer::*)(const std::string&)>(&AudioPlayer::PlaySound));
  type.Method("StopLoopSound", &AudioPlayer::StopLoopSound);
  type.Method("MuteSounds", &AudioPlayer::MuteSounds);
  type.Method("SetLoopPitch", &AudioPlayer::SetLoopPitch);
  type.Method("SetLoopVolume", &AudioPlayer::SetLoopVolume);
}

AudioPlayer* AudioPlayer::Instance() {
  return instance_.get();
}

void AudioPlayer::ResetStatics() {
  instance_.Reset();
}

void AudioPlayer::Awake() {
  instance_ = this;
  LoadSounds();
}

void AudioPlayer::OnDestroy() {
  if (instance_ == this) instance_.Reset();
}

void AudioPlayer::LoadSounds() {
  auto clips = ink::ResourcesOf(engine()).LoadAll<ink::AudioClip>(kSoundsFolder);
  if (clips.empty()) {
    ink::Log::Warning("Can't find sounds in dir _assets/Resources/Sounds_!");
    return;
  }
  // The key is read before the assignment moves the pointer out of clip. If two clips share a
  // name, the one later in the list replaces the earlier.
  for (auto& clip : clips) sounds[clip->name] = std::move(clip);
}

// Names must match exactly. A miss is logged here and returns null, so callers just stop without a
// message of their own.
AudioPlayer::Clip AudioPlayer::FindClip(const std::string& name) const {
  auto it = sounds.find(name);
  if (it == sounds.end()) {
    ink::Log::Warning(std::string(kUnknownClip) + name);
    return nullptr;
  }
  return it->second;
}

void AudioPlayer::PlaySound(const std::string& clipName) {
  if (clipName.empty()) {
    ink::Log::Warning(std::string(kNoClip));
    return;
  }
  Clip found = FindClip(clipName);
  if (found && oneShotSoundsSource) oneShotSoundsSource->PlayOneShot(found);
}

// The argument serves only for its name: what plays is the loaded clip of that name. Unlike the
// overload taking a name, this one drops the request while the source is still sounding.
void AudioPlayer::PlaySound(const Clip& clip) {
  if (!clip) {
    ink::Log::Warning(std::string(kNoClip));
    return;
  }
  Clip found = FindClip(clip->name);
  if (!found || !oneShotSoundsSource || oneShotSoundsSource->isSounding()) return;
  oneShotSoundsSource->PlayOneShot(found);
}

void AudioPlayer::PlayLoopSound(const Clip& clip, float delay, const std::string& postfix) {
  if (!clip) {
    ink::Log::Warning(std::string(kNoClip));
    return;
  }
  Clip found = FindClip(clip->name);
  if (!found) return;
  // Only one delayed loop can wait: a second request overwrites the clip and the time of the
  // first. Update makes the real start by calling this method again with delay 0.
  if (delay != 0) {
    // A delayed loop always starts on loopSoundSource: the postfix is not kept.
    delayedLoopPlay = delay;
    delayedLoopClip = clip;
    canStop = true;
    return;
  }
  if (!postfix.empty()) {
    PlayLoopOnObject(found, postfix);
  } else {
    PlayLoopOnSource(found);
  }
}

void AudioPlayer::PlayLoopOnObject(const Clip& clip, const std::string& postfix) {
  // An entry whose object no longer exists does not count as playing and is overwritten below.
  if (auto it = loopObjectsList.find(postfix); it != loopObjectsList.end() && it->second) {
    ink::Log::Warning("AudioPlayer: a loop with postfix \"" + postfix +
                      "\" already plays; the new one is dropped");
    return;
  }
  // Created as a child of the player, with its own source, so loops with different postfixes can
  // sound together and be stopped one by one.
  ink::GameObject& object = engine().CreateObject("LoopSoundObject_" + postfix, &gameObject());
  auto& source = object.AddComponent<ink::AudioSource>();
  source.playOnAwake = false;
  source.clip = clip;
  source.loop = true;
  source.Play();
  loopObjectsList[postfix] = &object;
}

void AudioPlayer::PlayLoopOnSource(const Clip& clip) {
  // A source that is already playing keeps its loop and the new one is dropped without a message;
  // call StopLoopSound with an empty postfix first to change it.
  if (!loopSoundSource || loopSoundSource->isPlaying()) return;
  loopSoundSource->clip = clip;
  loopSoundSource->loop = true;
  loopSoundSource->Play();
}

// An empty postfix means the shared source and also cancels a loop still waiting for its delay.
// Any other postfix removes the object made for it, and erasing the entry frees the name for a new
// loop.
void AudioPlayer::StopLoopSound(const std::string& postfix) {
  if (postfix.empty()) {
    if (loopSoundSource) {
      loopSoundSource->Stop();
      loopSoundSource->loop = false;
      loopSoundSource->clip.reset();
    }
    StopDelayedSound();
    return;
  }
  auto it = loopObjectsList.find(postfix);
  if (it == loopObjectsList.end()) return;
  engine().Destroy(it->second.get());
  loopObjectsList.erase(it);
}

void AudioPlayer::StopDelayedSound() {
  canStop = false;
  delayedLoopPlay = 0;
  delayedLoopClip.reset();
}

void AudioPlayer::MuteSounds(bool flag) {
  for (const SourceRef& source : sources)
    if (source) source->mute = flag;
}

void AudioPlayer::SetLoopPitch(float value) {
  if (loopSoundSource) loopSoundSource->pitch = value;
}

// Reaches the shared source and the loop objects that exist now. The value is not stored, so a
// loop object created later does not take it over.
void AudioPlayer::SetLoopVolume(float value) {
  if (loopSoundSource) loopSoundSource->volume = value;
  for (auto& [postfix, object] : loopObjectsList) {
    if (!object) continue;
    if (auto* source = object->GetComponent<ink::AudioSource>()) source->volume = value;
  }
}

void AudioPlayer::Update() {
  if (delayedLoopPlay <= 0 || !canStop) return;
  delayedLoopPlay -= time().deltaTime();
  if (delayedLoopPlay > 0) return;
  delayedLoopPlay = 0;
  PlayLoopSound(delayedLoopClip, 0, "");
}

}  // namespace inkpaw
