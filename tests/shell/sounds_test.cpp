// Sound effects and music honouring the settings, the music's reaction to a settings change, and
// the clip player's one-shots and loops.

#include "shell/sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "tests/shell/shell_fixture.h"

namespace inkpaw::test {
namespace {

// Checks a sound controller, then a clip player, by calling them directly, stepping frames and
// reading back which sources sound. Both fixtures build on the same shell fixture, whose engine,
// audio and log they use. The settings are static flags: writing one changes nothing that already
// sounds until OnSomethingChanged_Static is invoked, and the controller reacts to that only after
// Init. The player's tests instead hang on its two sources, the names of its loaded clips and
// scaled time.
class SoundsTest : public ShellTest {
 protected:
  // Fills the list by hand, so there are three known candidates for a random pick. Init is left to
  // the tests that need it, because it starts a track and subscribes to the settings event.
  void SetUp() override {
    ShellTest::SetUp();
    controller = &engine->CreateObject("Sounds").AddComponent<QW_SoundController>();
    for (int i = 0; i < 3; ++i)
      controller->musics.push_back(&Source("music" + std::to_string(i), 16, true));
  }

  // A count rather than a yes or no: 2 would reveal a new track started over the old one, which a
  // bool would hide.
  int MusicPlaying() const {
    int n = 0;
    for (const SourceRef& track : controller->musics) n += track->isPlaying() ? 1 : 0;
    return n;
  }
  // Returns the first playing track in list order, so the answer is unambiguous only while
  // MusicPlaying() is 1. Callers compare the pointer to tell "the same track goes on" from
  // "another one started".
  const ink::AudioSource* PlayingTrack() const {
    for (const SourceRef& track : controller->musics)
      if (track->isPlaying()) return track.get();
    return nullptr;
  }

  QW_SoundController* controller = nullptr;
};

TEST_F(SoundsTest, EffectsFollowTheSoundSettingAndMusicTheMusicSetting) {
  // The two flags are set opposite to each other in both halves, so code that read the wrong one
  // would fail.
  GameSettings::isSoundOn = false;
  GameSettings::isMusicOn = true;
  SourceRef pin = &Source("pin");
  controller->Play(pin, false);
  EXPECT_FALSE(pin->isPlaying());
  controller->PlayRandom(controller->musics, true, true);
  EXPECT_EQ(MusicPlaying(), 1);

  GameSettings::isSoundOn = true;
  GameSettings::isMusicOn = false;
  controller->Play(pin, false);
  EXPECT_TRUE(pin->isPlaying());
  // The track started in the first half still sounds here. That makes the zero meaningful: the
  // call silences the list, then starts nothing.
  controller->PlayRandom(controller->musics, true, true);
  EXPECT_EQ(MusicPlaying(), 0) << "the stop happens whatever the setting";

  controller->Play(SourceRef(), false);  // nothing to play: ignored
  controller->Stop(SourceRef());
}

TEST_F(SoundsTest, PositionalPlayMovesTheSourceAndIgnoresTheSettings) {
  GameSettings::isSoundOn = false;
  SourceRef boom = &Source("boom");
  controller->Play(boom, ink::Vector3(3, -2, 0));
  EXPECT_TRUE(boom->isPlaying());
  EXPECT_EQ(boom->transform().position(), ink::Vector3(3, -2, 0));
}

TEST_F(SoundsTest, MusicFollowsTheSettingsEventOnly) {
  controller->Init();
  ASSERT_EQ(MusicPlaying(), 1);
  const ink::AudioSource* track = PlayingTrack();
  // A frame is about 1/30 s (the delayed loop test below needs about 60 of them for 2 s), so 15
  // frames bring the track to about 0.5 s, clear of the 0.4 checked.
  Frame(15);
  const float before = track->time();
  EXPECT_GT(before, 0.4f);

  // Vibration changed: the same track goes on.
  GameSettings::isVibrationOn = false;
  GameSettings::OnSomethingChanged_Static.Invoke();
  EXPECT_EQ(PlayingTrack(), track);
  // No frame has run since the time was read, so an equal value is fine; a restart would show as a
  // smaller one.
  EXPECT_GE(track->time(), before);

  GameSettings::isMusicOn = false;
  GameSettings::OnSomethingChanged_Static.Invoke();
  EXPECT_EQ(MusicPlaying(), 0);

  GameSettings::isMusicOn = true;
  GameSettings::OnSomethingChanged_Static.Invoke();
  // Only the count is checked, since the track is picked afresh and may or may not be the earlier
  // one.
  EXPECT_EQ(MusicPlaying(), 1);

  // Once disabled it no longer listens, and enabling does not subscribe again.
  controller->SetEnabled(false);
  controller->SetEnabled(true);
  GameSettings::isMusicOn = false;
  GameSettings::OnSomethingChanged_Static.Invoke();
  // Music is now off and the event was raised, so a controller still subscribed would have stopped
  // the track. It also shows that disabling leaves the music sounding.
  EXPECT_EQ(MusicPlaying(), 1);
}

TEST_F(SoundsTest, MusicStartsOnlyAtInit) {
  GameSettings::OnSomethingChanged_Static.Invoke();
  EXPECT_EQ(MusicPlaying(), 0);
  controller->Init();
  controller->Init();  // a second start still leaves one track and one subscription
  EXPECT_EQ(MusicPlaying(), 1);
  // The event is static, so its size counts every subscriber in the process, not just this
  // controller.
  EXPECT_EQ(GameSettings::OnSomethingChanged_Static.size(), 1u);
}

TEST_F(SoundsTest, PlayAnyFreeTakesTheFirstSilentSource) {
  struct Case {
    std::vector<bool> playing;
    int expectedNew;  // index that starts, -1 for none
  };
  // With -1 no index matches, so the expected state is the initial one: when all are busy, or
  // there are none, nothing starts and nothing is cut off.
  const Case cases[] = {
      {{true, true, false}, 2},
      {{false, false, false}, 0},
      {{true, false, false}, 1},
      {{true, true, true}, -1},
      {{}, -1},
  };
  for (bool positional : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << ::testing::PrintToString(c.playing) << " positional " << positional);
      SourceList list;
      for (size_t i = 0; i < c.playing.size(); ++i) {
        list.push_back(&Source("s" + std::to_string(i)));
        if (c.playing[i]) list.back()->Play();
      }
      if (positional) {
        controller->PlayAnyFree(list, ink::Vector3(1, 1, 0));
      } else {
        controller->PlayAnyFree(list);
      }
      // Checks the whole list, not just the new source. For {true, false, false} with expectedNew
      // 1 it wants true, true, false, so starting both silent sources would fail.
      for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->isPlaying(), c.playing[i] || static_cast<int>(i) == c.expectedNew) << i;
      // Destroyed at once because no frame runs between cases, and the next case makes sources
      // with the same names.
      for (const SourceRef& s : list) engine->DestroyImmediate(s->gameObject());
    }
  }
}

TEST_F(SoundsTest, PlayRandomOverAnEmptyListDoesNothing) {
  SourceList empty;
  controller->PlayRandom(empty, true, true);
  controller->PlayRandom(empty, true, ink::Vector3(0, 0, 0));
  EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(SoundsTest, PlayRandomUsesTheDevicesGenerator) {
  // Same seed, same picks: the choice comes from the device and reaches every track.
  std::vector<int> picks;
  std::vector<bool> seen(3, false);
  for (int round = 0; round < 2; ++round) {
    // Seeding again rewinds the generator, so pick i of the second round must equal pick i of the
    // first.
    device->Seed(5);
    for (int i = 0; i < 30; ++i) {
      controller->PlayMusic();
      ASSERT_EQ(MusicPlaying(), 1);
      // The search needs no bound: the assertion above ends the test unless exactly one track
      // plays.
      int index = 0;
      while (!controller->musics[static_cast<size_t>(index)]->isPlaying()) ++index;
      seen[static_cast<size_t>(index)] = true;
      if (round == 0) {
        picks.push_back(index);
      } else {
        EXPECT_EQ(picks[static_cast<size_t>(i)], index);
      }
    }
  }
  // If picks are uniform, 30 of them miss a given track with a chance of (2/3)^30, about 5 in a
  // million, and the fixed seed makes the outcome repeat.
  EXPECT_EQ(seen, std::vector<bool>(3, true));
}

// ---- AudioPlayer ------------------------------------------------------------------------------

class AudioPlayerTest : public ShellTest {
 protected:
  // The sources are assigned before SetParent(nullptr) moves the staged object, so the player
  // already has them by then. The loop source begins without a clip, the same state StopLoopSound
  // leaves, so a clip found there later came from a loop request.
  AudioPlayer& MakePlayer() {
    ink::GameObject& o = engine->CreateStaged("Player");
    auto& player = o.AddComponent<AudioPlayer>();
    ink::AudioSource& oneShots = Source("OneShots");
    ink::AudioSource& loops = Source("Loops");
    loops.clip.reset();
    player.oneShotSoundsSource = &oneShots;
    player.loopSoundSource = &loops;
    player.sources = {&oneShots, &loops};
    o.SetParent(nullptr);
    return player;
  }
  // Builds a new clip that shares only its name with a loaded one. The player looks clips up by
  // name, which is why "ghost" is refused although the clip object exists.
  AudioPlayer::Clip Named(const std::string& name) { return Clip(0.5, name); }
};

TEST_F(AudioPlayerTest, LoadsEveryClipUnderSounds) {
  AudioPlayer& player = MakePlayer();
  EXPECT_EQ(AudioPlayer::Instance(), &player);
  ASSERT_EQ(player.sounds.size(), 2u);
  EXPECT_EQ(player.sounds.at("tone")->path, "Sounds/tone");
  EXPECT_TRUE(player.sounds.count("loop"));

  Open(nullptr, INK_SOURCE_DIR "/tests/data/Pieces");
  log.Clear();
  // The clips are gathered as a player is made, so the changed folder needs a new one. The log was
  // cleared first, so the warning can only be this player's.
  AudioPlayer& empty = MakePlayer();
  EXPECT_TRUE(empty.sounds.empty());
  EXPECT_TRUE(
      log.Contains(ink::LogLevel::Warning, "Can't find sounds in dir _assets/Resources/Sounds_!"));
}

TEST_F(AudioPlayerTest, BadRequestsAreWarnedAndDropped) {
  AudioPlayer& player = MakePlayer();
  log.Clear();
  player.PlaySound(std::string());
  player.PlaySound(AudioPlayer::Clip());
  player.PlayLoopSound(nullptr, 0, "");
  EXPECT_EQ(log.Count("Audioclip not attached to script"), 3);
  player.PlaySound(std::string("nope"));
  player.PlaySound(Named("ghost"));
  player.PlayLoopSound(Named("ghost"), 0, "x");
  EXPECT_EQ(log.Count("Can't find audioclip with name : nope"), 1);
  EXPECT_EQ(log.Count("Can't find audioclip with name : ghost"), 2);
  EXPECT_EQ(audio->voiceCount(), 0u);
  EXPECT_TRUE(player.loopObjectsList.empty());
}

TEST_F(AudioPlayerTest, OneShotByClipWaitsForSilenceAndByNameOverlays) {
  AudioPlayer& player = MakePlayer();
  player.PlaySound(Named("tone"));
  EXPECT_EQ(audio->voiceCount(), 1u);
  player.PlaySound(Named("tone"));  // still sounding: dropped
  EXPECT_EQ(audio->voiceCount(), 1u);
  player.PlaySound(std::string("tone"));  // overlays
  EXPECT_EQ(audio->voiceCount(), 2u);
  // 20 frames are about 0.67 s.
  Frame(20);  // the 0.5 s clips have ended
  EXPECT_EQ(audio->voiceCount(), 0u);
  player.PlaySound(Named("tone"));
  EXPECT_EQ(audio->voiceCount(), 1u);
}

TEST_F(AudioPlayerTest, ADelayedLoopStartsOnTheLoopSourceAfterScaledTime) {
  AudioPlayer& player = MakePlayer();
  player.PlayLoopSound(Named("loop"), 2, "engine");
  // True already while the loop is only pending, so a caller may stop it before it sounds.
  EXPECT_TRUE(player.canStop);
  engine->time().SetTimeScale(0);
  // About 3 s of unscaled time, longer than the 2 s delay, so a timer ignoring the scale would
  // have fired.
  Frame(90);
  EXPECT_FALSE(player.loopSoundSource->isPlaying()) << "frozen time does not count";
  engine->time().SetTimeScale(1);
  // 59 frames make about 1.97 s, just short of the delay; the two after them reach about 2.03 s.
  Frame(59);
  EXPECT_FALSE(player.loopSoundSource->isPlaying());
  Frame(2);
  EXPECT_TRUE(player.loopSoundSource->isPlaying());
  EXPECT_EQ(player.loopSoundSource->clip->name, "loop");
  EXPECT_TRUE(player.loopSoundSource->loop);
  // Despite its postfix, a delayed loop gets no object of its own and uses the shared loop source.
  EXPECT_TRUE(player.loopObjectsList.empty());
  EXPECT_FALSE(engine->Find("Player/LoopSoundObject_engine"));
  EXPECT_EQ(player.delayedLoopPlay, 0);
  EXPECT_TRUE(player.canStop);

  player.StopLoopSound("");
  EXPECT_FALSE(player.loopSoundSource->isPlaying());
  EXPECT_FALSE(player.loopSoundSource->clip);
  EXPECT_FALSE(player.loopSoundSource->loop);
  EXPECT_FALSE(player.canStop);
}

TEST_F(AudioPlayerTest, StoppingCancelsAPendingDelayedLoop) {
  AudioPlayer& player = MakePlayer();
  player.PlayLoopSound(Named("loop"), 1, "");
  player.StopLoopSound("");
  // About 2 s, twice the delay, so a loop that was not cancelled would have started by now.
  Frame(60);
  EXPECT_FALSE(player.loopSoundSource->isPlaying());
  EXPECT_FALSE(player.delayedLoopClip);
}

TEST_F(AudioPlayerTest, ALoopOnTheLoopSourceKeepsTheClipPlaying) {
  AudioPlayer& player = MakePlayer();
  player.PlayLoopSound(Named("loop"), 0, "");
  ASSERT_TRUE(player.loopSoundSource->isPlaying());
  Frame(10);
  const float at = player.loopSoundSource->time();
  player.PlayLoopSound(Named("tone"), 0, "");
  EXPECT_EQ(player.loopSoundSource->clip->name, "loop");
  EXPECT_GE(player.loopSoundSource->time(), at) << "not restarted";
}

TEST_F(AudioPlayerTest, APostfixLoopHasItsOwnObject) {
  AudioPlayer& player = MakePlayer();
  // With no delay, a postfix puts the loop on a new child object named after it and leaves the
  // shared source silent.
  player.PlayLoopSound(Named("loop"), 0, "fan");
  ink::GameObject* object = engine->Find("Player/LoopSoundObject_fan");
  ASSERT_NE(object, nullptr);
  auto* source = object->GetComponent<ink::AudioSource>();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop);
  EXPECT_FALSE(player.loopSoundSource->isPlaying());

  player.PlayLoopSound(Named("tone"), 0, "fan");  // the same postfix again: the first stays
  EXPECT_EQ(player.loopObjectsList.size(), 1u);
  EXPECT_EQ(source->clip->name, "loop");

  player.SetLoopVolume(0.25f);
  EXPECT_EQ(source->volume, 0.25f);
  EXPECT_EQ(player.loopSoundSource->volume, 0.25f);
  player.SetLoopPitch(1.5f);
  EXPECT_EQ(player.loopSoundSource->pitch, 1.5f);
  player.MuteSounds(true);
  EXPECT_TRUE(player.oneShotSoundsSource->mute);
  EXPECT_TRUE(player.loopSoundSource->mute);

  player.StopLoopSound("other");  // unknown: nothing
  EXPECT_EQ(player.loopObjectsList.size(), 1u);
  player.StopLoopSound("fan");
  // The lookup waits a frame, so removal of the object may be deferred to the frame's end. The
  // source pointer must not be used after this.
  Frame();
  EXPECT_FALSE(engine->Find("Player/LoopSoundObject_fan"));
  EXPECT_TRUE(player.loopObjectsList.empty());
}

TEST_F(AudioPlayerTest, TheShippedClipsAreAllThere) {
  Open(nullptr, INK_SOURCE_DIR "/assets/resources");
  AudioPlayer& player = MakePlayer();
  const char* effects[] = {
      "takeKey",  "openChest",    "bombExplosion", "dogAttack",  "fireGun", "lavaDeath", "death",
      "no",       "gameover_win", "gameover_lose", "pin",        "lift",    "teleport",  "trube",
      "roulette", "plusMoney1",   "plusMoney2",    "plusMoney3", "click",   "knock"};
  for (const char* name : effects) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(player.sounds.count(name));
    const ink::AudioClip& clip = *player.sounds.at(name);
    // Decoded before its format, length and samples are read.
    clip.Decode();
    EXPECT_EQ(clip.frequency, 22050);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_GT(clip.length(), 0.04f);
    EXPECT_LT(clip.length(), 2.0f);
    EXPECT_EQ(clip.data.front(), 0.0f);  // starts and ends in silence: no click
    EXPECT_EQ(clip.data.back(), 0.0f);
  }
  for (const char* name : {"music1", "music2"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(player.sounds.count(name));
    const ink::AudioClip& clip = *player.sounds.at(name);
    clip.Decode();
    EXPECT_NEAR(clip.length(), 16.0f, 0.5f);
    // The loop point joins smoothly: the last sample leads into the first.
    EXPECT_LT(std::fabs(clip.data.back() - clip.data.front()), 0.02f);
  }
  // The chalk loop is a hiss: its join jumps no further than the hiss does from sample to sample.
  ASSERT_TRUE(player.sounds.count("mel"));
  const ink::AudioClip& mel = *player.sounds.at("mel");
  mel.Decode();
  // The largest jump between neighbouring samples. For 0.1, 0.4, 0.2 it is 0.3, and the join from
  // 0.2 back to 0.1 is 0.1, which passes. The fixed 0.02 limit of the music would not suit noise.
  float step = 0;
  for (size_t i = 1; i < mel.data.size(); ++i)
    step = std::max(step, std::fabs(mel.data[i] - mel.data[i - 1]));
  EXPECT_LE(std::fabs(mel.data.back() - mel.data.front()), step);
}

}  // namespace
}  // namespace inkpaw::test
