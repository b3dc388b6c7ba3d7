// AudioSource on the game clock, with the output device left closed (and once opened on SDL's
// file-writing driver).

#include "platform/audio/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"

namespace ink {
namespace {

constexpr double kStep = 1.0 / 30.0;

// A mono clip of constant value whose length is known exactly: 1 s gives 44100 samples. `data`
// holds one value per sample, which fits because there is a single channel.
std::shared_ptr<const AudioClip> Tone(double seconds, const std::string& path = "Sounds/Tone") {
  auto clip = std::make_shared<AudioClip>();
  clip->path = path;
  clip->channels = 1;
  clip->frequency = 44100;
  clip->samples = static_cast<int>(seconds * clip->frequency);
  clip->data.assign(static_cast<size_t>(clip->samples), 0.5f);
  return clip;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // Without a device, a source's position moves only when the engine is stepped, so the tests can
  // count frames.
  AudioSourceTest() : audio(engine.AddSystem<AudioSystem>(engine, AudioSystem::Options{false})) {}

  AudioSource& Source(std::shared_ptr<const AudioClip> clip, bool playOnAwake = false) {
    // Staged outside the scene, so that the clip and `playOnAwake` are in place before the source
    // wakes; waking is the moment that decides whether it plays.
    GameObject& o = engine.CreateStaged("Speaker");
    auto& source = o.AddComponent<AudioSource>();
    source.clip = std::move(clip);
    source.playOnAwake = playOnAwake;
    o.SetParent(nullptr);  // into the scene: wakes the source
    return source;
  }

  // Steps until the source stops (at most `limit` frames); the number of frames it played in.
  int FramesPlaying(const AudioSource& source, int limit = 200) {
    // The frame in which the source is found stopped is not counted. The limit is what ends the
    // count for a loop.
    int frames = 0;
    while (frames < limit) {
      engine.Step(kStep);
      if (!source.isPlaying()) break;
      ++frames;
    }
    return frames;
  }

  Engine engine;
  AudioSystem& audio;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOnTheGameClock) {
  struct Case {
    double seconds;
    float pitch;
    bool loop;
    int frames;  // frames after Play in which it still plays
  };
  // At pitch 2 the clip lasts 0.275 s, which lies between 8/30 and 9/30 s, so 8 frames still play.
  const Case cases[] = {
      {0.55, 1, false, 16},  // 16/30 s < 0.55 s <= 17/30 s
      {0.55, 2, false, 8},   // twice as fast
      {0.55, 1, true, 200},  // a loop goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s, pitch " << c.pitch << ", loop " << c.loop);
    AudioSource& source = Source(Tone(c.seconds));
    source.pitch = c.pitch;
    source.loop = c.loop;
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(FramesPlaying(source), c.frames);
    if (c.loop) {
      // The position wraps: after 200 frames, or 6.67 s, a 0.55 s loop is on its 13th round and
      // still reads less than its length.
      EXPECT_LT(source.time(), c.seconds);
    }
    // Ends the looping voice before the next case adds a source of its own.
    engine.DestroyImmediate(source.gameObject());
  }
}

TEST_F(AudioSourceTest, TimeReadsAndMovesThePosition) {
  AudioSource& source = Source(Tone(1.0));
  EXPECT_FLOAT_EQ(source.time(), 0);
  source.Play();
  for (int i = 0; i < 6; ++i) engine.Step(kStep);
  EXPECT_NEAR(source.time(), 0.2, 1e-5);
  source.SetTime(0.95f);
  EXPECT_NEAR(source.time(), 0.95, 1e-6);
  // Two steps from 0.95 pass the end at 1 s: 0.983 still plays, 1.017 does not. A source that runs
  // out goes back to time 0.
  engine.Step(kStep);
  engine.Step(kStep);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FLOAT_EQ(source.time(), 0);
}

TEST_F(AudioSourceTest, StopPauseAndUnPause) {
  AudioSource& source = Source(Tone(1.0));
  source.Play();
  engine.Step(kStep);
  source.Pause();
  // A paused source does not count as playing, but unlike a stopped one it keeps its position.
  EXPECT_FALSE(source.isPlaying());
  const float held = source.time();
  for (int i = 0; i < 60; ++i) engine.Step(kStep);  // longer than the clip
  EXPECT_FLOAT_EQ(source.time(), held);
  source.UnPause();
  EXPECT_TRUE(source.isPlaying());
  engine.Step(kStep);
  EXPECT_GT(source.time(), held);

  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FLOAT_EQ(source.time(), 0);
  // Stopping gives the voice back as well as rewinding the source.
  EXPECT_EQ(audio.voiceCount(), 0u);

  source.Play();  // from the start again
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FLOAT_EQ(source.time(), 0);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipWithoutStoppingIt) {
  AudioSource& source = Source(Tone(1.0));
  source.Play();
  source.PlayOneShot(Tone(0.1, "Sounds/Click"), 0.5f);
  source.PlayOneShot(Tone(0.1, "Sounds/Click"));
  // One voice for the clip and one for each shot; two shots of the same sound do not replace each
  // other.
  EXPECT_EQ(audio.voiceCount(), 3u);
  EXPECT_TRUE(source.isPlaying());
  // Four frames are 0.133 s, past the 0.1 s of the shots but well within the clip.
  for (int i = 0; i < 4; ++i) engine.Step(kStep);
  EXPECT_EQ(audio.voiceCount(), 1u);  // the shots ended, the clip plays on
  EXPECT_TRUE(source.isPlaying());

  source.PlayOneShot(Tone(0.5, "Sounds/Click"));
  source.Stop();  // stops the shots too
  EXPECT_EQ(audio.voiceCount(), 0u);

  AudioSource& quiet = Source(nullptr);  // a one-shot needs no clip of its own
  quiet.PlayOneShot(Tone(0.1));
  // isPlaying speaks for the source's own clip, so it is false while a one-shot is heard;
  // voiceCount counts both.
  EXPECT_FALSE(quiet.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 1u);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceBecomesActive) {
  AudioSource& source = Source(Tone(1.0), /*playOnAwake=*/true);
  EXPECT_TRUE(source.isPlaying());
  engine.Step(kStep);

  source.gameObject().SetActive(false);  // a deactivated object's source stops
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);

  source.gameObject().SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  // Becoming active again starts the clip from 0 and does not resume where deactivation cut it
  // off.
  EXPECT_FLOAT_EQ(source.time(), 0);

  source.SetEnabled(false);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceStopsItsSound) {
  AudioSource& source = Source(Tone(1.0));
  source.Play();
  source.PlayOneShot(Tone(1.0));
  engine.Destroy(source.gameObject());
  // Destroy is given a step to take effect before the count, while DestroyImmediate in the device
  // test below is checked at once.
  engine.Step(kStep);
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, WhatCannotPlaySaysWhy) {
  // Three different reasons, each with its own message: no clip, an inactive object and a clip
  // without samples. In each case Play logs a warning and nothing starts.
  LogCapture log;
  AudioSource& empty = Source(nullptr);
  empty.Play();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource on \"Speaker\" has no clip to play"));

  AudioSource& off = Source(Tone(1.0));
  off.gameObject().SetActive(false);
  off.Play();
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "AudioSource on \"Speaker\" cannot play: it is "
                           "disabled or its object is inactive"));

  auto silent = std::make_shared<AudioClip>();
  silent->path = "Sounds/Empty";
  // The first source now has a clip, so the check for a missing one passes and the one for samples
  // is reached.
  empty.clip = silent;
  empty.Play();
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "cannot play the audio clip \"Sounds/Empty\": it has no samples"));
  EXPECT_FALSE(empty.isPlaying());
}

TEST_F(AudioSourceTest, ListenerVolumeIsClamped) {
  audio.SetVolume(0.25f);
  EXPECT_FLOAT_EQ(audio.volume(), 0.25f);
  audio.SetVolume(3);
  // The range is 0 to 1; values outside it are brought to the nearer end, not refused.
  EXPECT_FLOAT_EQ(audio.volume(), 1);
  audio.SetVolume(-1);
  EXPECT_FLOAT_EQ(audio.volume(), 0);
}

TEST(AudioSourceWithoutSystem, WarnsOnceAndStaysSilent) {
  // No fixture here, since the fixture would add the very system this test has to do without.
  Engine engine;
  LogCapture log;
  auto& source = engine.CreateObject("Radio").AddComponent<AudioSource>();
  source.clip = Tone(1.0);
  source.Play();
  // A second call, to show that the warning is not repeated.
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(log.Count("AudioSource on \"Radio\": the engine has no AudioSystem, so nothing plays"),
            1);
}

// Runs with SDL_AUDIODRIVER set for the body of one test.
class AudioDriver {
 public:
  // Create it before the AudioSystem, which opens its device when it is added, and before the
  // Engine, so that it is destroyed after it.
  explicit AudioDriver(const char* name) {
    // Copied into a string at once, because the pointer from getenv may not outlive the setenv on
    // the next line.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    // Empty means there is no value to put back, so the variable is removed.
    if (old_.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

// A real device thread (SDL's file-writing driver, which needs no sound card) mixes while the game
// changes and destroys what plays.
TEST(AudioDevice, OpensAndStopsSafelyWhileItsThreadMixes) {
  AudioDriver driver("disk");
  // The process id keeps test runs at the same time from writing to one file.
  const std::string file = testing::TempDir() + "inkpaw-audio-" + std::to_string(::getpid());
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  // The shortest wait between buffers, 1 ms, so the thread mixes as often as it can while the
  // objects change.
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  LogCapture log;
  {
    // The block ends the engine, and with it the device, before the variables are cleared and the
    // file is removed.
    Engine engine;
    auto& audio = engine.AddSystem<AudioSystem>(engine);
    // The check for an empty log matters, since front() on an empty list is undefined.
    ASSERT_TRUE(audio.deviceOpen()) << (log.Texts().empty() ? "" : log.Texts().front());
    auto& source = engine.CreateObject("Music").AddComponent<AudioSource>();
    source.clip = Tone(0.2);
    source.loop = true;
    source.Play();
    source.PlayOneShot(Tone(0.05));
    for (int i = 0; i < 10; ++i) engine.Step(kStep);
    // Ten frames are 0.33 s, so the 0.2 s loop has already wrapped once while the thread was
    // reading it.
    EXPECT_TRUE(source.isPlaying());
    engine.DestroyImmediate(source.gameObject());  // while the device callback runs
    EXPECT_EQ(audio.voiceCount(), 0u);
  }
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  std::remove(file.c_str());
}

// SDL's silent driver has nothing to play to: no device (and no thread to wait for at the end),
// no warning, and sources run on the game clock as ever.
TEST(AudioDevice, NoDeviceOnTheSilentDriver) {
  AudioDriver driver("dummy");
  LogCapture log;
  Engine engine;
  auto& audio = engine.AddSystem<AudioSystem>(engine);
  EXPECT_FALSE(audio.deviceOpen());
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  auto& source = engine.CreateObject("Music").AddComponent<AudioSource>();
  source.clip = Tone(0.1);
  source.Play();
  engine.Step(kStep);
  EXPECT_TRUE(source.isPlaying());
}

TEST(AudioDevice, WithoutADeviceOneWarningAndTheClockStillRuns) {
  AudioDriver driver("no-such-driver");
  LogCapture log;
  Engine engine;
  auto& audio = engine.AddSystem<AudioSystem>(engine);
  EXPECT_FALSE(audio.deviceOpen());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  // rfind with position 0 tests for a prefix; the reason that follows comes from below and is not
  // compared.
  EXPECT_EQ(log.lines()[0].text.rfind("no sound: ", 0), 0u) << log.lines()[0].text;

  auto& source = engine.CreateObject("Music").AddComponent<AudioSource>();
  source.clip = Tone(0.1);
  source.Play();
  engine.Step(kStep);
  EXPECT_TRUE(source.isPlaying());
  // With the step above this makes 4 frames, 0.133 s, clear of the 0.1 s end where rounding could
  // decide. The source stops by itself, so game code waiting for a sound to end does not hang
  // without a device.
  for (int i = 0; i < 3; ++i) engine.Step(kStep);
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace ink
