#pragma once
// Sound effects and music.
//
// SoundsController plays engine audio sources while honouring the player's sound and music
// settings (GameSettings). QW_SoundController is the game's one sound controller: the named
// sources of the game scene, the background music and its reaction to a settings change.
// AudioPlayer is a stand-alone player of clips looked up by name under the resource folder
// "Sounds", with one-shots and named loops; scenes bind its operations to buttons and animations.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/assets.h"

namespace inkpaw {

using SourceRef = ink::Ref<ink::AudioSource>;
using SourceList = std::vector<SourceRef>;

class SoundsController : public ink::Component {
  INK_COMPONENT(SoundsController, ink::Component)

 public:
  virtual void Init() {}

  // Plays the source when it exists and its setting is on (music or sound effects); the trace
  // gets {"kind":"sound","name":<the source's object>}.
  void Play(const SourceRef& source, bool isMusic);
  // Moves the source to `globalPos` and plays it; no setting is consulted.
  void Play(const SourceRef& source, ink::Vector3 globalPos);
  void Stop(const SourceRef& source);

  // Plays the first source of the list that is not playing.
  void PlayAnyFree(const SourceList& sources);
  void PlayAnyFree(const SourceList& sources, ink::Vector3 globalPos);

  // Optionally stops every source of the list, then plays one picked at random.
  void PlayRandom(const SourceList& sources, bool isStopOther, bool isMusic);
  void PlayRandom(const SourceList& sources, bool isStopOther, ink::Vector3 globalPos);

 private:
  // Index of a random element of a non-empty list (the device's generator when there is one).
  int RandomIndex(size_t count);
  static void StopAll(const SourceList& sources);
};

class QW_SoundController : public SoundsController {
  INK_COMPONENT(QW_SoundController, SoundsController)

 public:
  // The game scene's sound controller, through which every part of the game plays its named
  // sounds: set when one is created, empty once it is destroyed.
  static QW_SoundController* Instance() { return instance_.get(); }
  static void ResetInstance() { instance_.Reset(); }

  SourceRef takeKey;
  SourceRef openChest;
  SourceRef bombExplosion;
  SourceRef dogAttack;
  SourceRef fireGun;
  SourceRef lavaDeath;
  SourceRef death;
  SourceRef no;
  SourceRef gameover_win;
  SourceRef gameover_lose;
  SourceRef pin;
  SourceRef lift;
  SourceRef teleport;
  SourceRef trube;
  SourceRef roulette;
  SourceList musics;
  SourceList plusMoney;
  // The cues of what a player does or sees: a level begins, a countdown second goes, a stroke is
  // finished, the level comes to life, a coin of a fly-in lands on its counter.
  SourceRef levelStart;
  SourceRef countdownTick;
  SourceRef strokeDone;
  SourceRef physicsStart;
  SourceRef coinLand;

  // Called once by the main controller on its first frame: starts the music and follows the
  // settings from then on.
  void Init() override;
  void PlayMusic();
  void Play_plusMoney();
  // For callbacks bound in data (a countdown's seconds).
  void PlayCountdownTick();
  // Each coin of one fly-in a step higher than the one before it.
  void PlayCoinLand();

  void Awake() override;
  void OnDisable() override;

 private:
  void CheckMusic();
  bool AnyMusicPlaying() const;

  ink::Subscription settingsSubscription_;
  int coinsInRow_ = 0;          // coins landed in the current fly-in
  double lastCoinLanded_ = -1;  // unscaled time of the last one
  static ink::Ref<QW_SoundController> instance_;
};

class AudioPlayer : public ink::Component {
  INK_COMPONENT(AudioPlayer, ink::Component)

 public:
  using Clip = std::shared_ptr<const ink::AudioClip>;

  static AudioPlayer* Instance();
  static void ResetStatics();

  SourceRef oneShotSoundsSource;
  SourceRef loopSoundSource;
  SourceList sources;
  std::map<std::string, Clip> sounds;
  float delayedLoopPlay = 0;
  Clip delayedLoopClip;
  bool canStop = false;
  std::map<std::string, ink::Ref<ink::GameObject>> loopObjectsList;

  // Once on oneShotSoundsSource, over whatever it plays.
  void PlaySound(const std::string& clipName);
  // Once on oneShotSoundsSource, only while that source is silent.
  void PlaySound(const Clip& clip);
  void PlayLoopSound(const Clip& clip, float delay, const std::string& postfix);
  void StopLoopSound(const std::string& postfix);
  void MuteSounds(bool flag);
  void SetLoopPitch(float value);
  void SetLoopVolume(float value);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void LoadSounds();
  void StopDelayedSound();
  // The clip from `sounds` under `name`, or nullptr with the warning logged.
  Clip FindClip(const std::string& name) const;
  void PlayLoopOnObject(const Clip& clip, const std::string& postfix);
  void PlayLoopOnSource(const Clip& clip);

  static ink::Ref<AudioPlayer> instance_;
};

}  // namespace inkpaw
