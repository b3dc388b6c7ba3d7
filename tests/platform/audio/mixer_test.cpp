// The mixer's output, called directly with a buffer.

#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/assets.h"

namespace ink {
namespace {

std::shared_ptr<const AudioClip> Clip(std::vector<float> data, int channels, int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->channels = channels;
  clip->frequency = frequency;
  // Counts frames, not floats: the ten stereo values below make 5. `channels` must not be zero,
  // and the size has to be read before the move empties `data`.
  clip->samples = static_cast<int>(data.size()) / channels;
  clip->data = std::move(data);
  return clip;
}

std::vector<float> Mix(Mixer& mixer, size_t frames) {
  std::vector<float> out(2 * frames, 99.0f);  // Mix overwrites whatever was there
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(Mixer, GainsMultiplyIntoTheOutput) {
  struct Case {
    const char* name;
    std::vector<float> data;
    int channels, frequency;
    float listener, volume;
    bool mute;
    float left, right;
  };
  // The stereo clip is just long enough: its 5 frames run at a quarter of the device rate, so 16
  // output frames reach position 3.75 and stay inside it.
  const Case cases[] = {
      {"mono at the device rate", std::vector<float>(64, 0.5f), 1, 44100, 1, 0.5f, false, 0.25f,
       0.25f},
      {"mono resampled", std::vector<float>(64, 0.5f), 1, 22050, 1, 0.5f, false, 0.25f, 0.25f},
      {"stereo keeps its sides",
       {0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f},
       2,
       11025,
       1,
       0.5f,
       false,
       0.25f,
       -0.25f},
      {"listener volume", std::vector<float>(64, 0.5f), 1, 44100, 0.5f, 1, false, 0.25f, 0.25f},
      {"muted", std::vector<float>(64, 0.5f), 1, 44100, 1, 1, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixer mixer(44100);
    mixer.SetVolume(c.listener);
    // The braces give volume, pitch, loop and mute in that order. A muted voice still has to get a
    // real id, since 0 means refused.
    ASSERT_NE(mixer.Add(Clip(c.data, c.channels, c.frequency), {c.volume, 1, false, c.mute}), 0u);
    std::vector<float> out = Mix(mixer, 16);
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_FLOAT_EQ(out[2 * i], c.left) << "frame " << i;
      EXPECT_FLOAT_EQ(out[2 * i + 1], c.right) << "frame " << i;
    }
  }
}

TEST(Mixer, ResamplesLinearlyAndEndsOrLoops) {
  // A ramp at half the device rate: every second output frame lies halfway between two.
  const std::vector<float> ramp = {0.0f, 0.2f, 0.4f, 0.6f};
  Mixer once(44100);
  // At 22050 Hz the position moves half a sample per output frame. Frame 7 sits at 3.5, past the
  // last sample, and holds 0.6; from frame 8, position 4, the voice is silent.
  once.Add(Clip(ramp, 1, 22050), {});
  std::vector<float> out = Mix(once, 10);
  const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.6f, 0.0f, 0.0f};
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(out[2 * i], expected[i], 1e-6) << "frame " << i;

  Mixer looping(44100);
  // Looping changes what frame 7 blends with: the next sample is the first one again, giving (0.6
  // + 0.0) / 2 = 0.3, and frame 8 starts over at 0.
  looping.Add(Clip(ramp, 1, 22050), {1, 1, true, false});
  out = Mix(looping, 10);
  const float wrapped[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f, 0.0f, 0.1f};
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(out[2 * i], wrapped[i], 1e-6) << "frame " << i;
}

TEST(Mixer, PitchReadsFasterAndVoicesSumWithinRange) {
  Mixer mixer(44100);
  // At pitch 2 the four frames read positions 0, 2, 4 and 6, while the clip has samples 0 to 5.
  mixer.Add(Clip({0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 1, 44100), {1, 2, false, false});
  std::vector<float> out = Mix(mixer, 4);
  EXPECT_NEAR(out[2], 0.2f, 1e-6);
  EXPECT_NEAR(out[4], 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(out[6], 0.0f);  // read past the end

  Mixer loud(44100);
  loud.Add(Clip(std::vector<float>(8, 0.8f), 1, 44100), {});
  loud.Add(Clip(std::vector<float>(8, 0.8f), 1, 44100), {});
  // The negative voice shows that the limit applies to the finished sum: 0.8 + 0.8 - 0.1 = 1.5
  // becomes 1, where limiting after each voice in this order would give 0.9.
  loud.Add(Clip(std::vector<float>(8, -0.1f), 1, 44100), {});
  EXPECT_FLOAT_EQ(Mix(loud, 1)[0], 1.0f);
}

TEST(Mixer, PausedVoicesAreSilentAndKeepTheirPlace) {
  Mixer mixer(44100);
  VoiceId id = mixer.Add(Clip({0.1f, 0.2f, 0.3f, 0.4f}, 1, 44100), {});
  mixer.SetPaused(id, true);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], 0.0f);
  mixer.Advance(10);
  EXPECT_TRUE(mixer.Has(id));
  mixer.SetPaused(id, false);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], 0.1f);
}

TEST(Mixer, TheGameClockEndsVoicesAndWrapsLoops) {
  Mixer mixer(44100);
  auto clip = Clip(std::vector<float>(44100, 0.1f), 1, 44100);  // one second
  VoiceId once = mixer.Add(clip, {});
  VoiceId loop = mixer.Add(clip, {1, 1, true, false});
  VoiceId fast = mixer.Add(clip, {1, 2, false, false});
  // Advance moves voices by seconds times pitch and can end them without Mix being called.
  mixer.Advance(0.6);
  EXPECT_FALSE(mixer.Has(fast));  // 1.2 s of clip at double speed
  EXPECT_NEAR(*mixer.Position(once), 0.6, 1e-9);
  mixer.Advance(0.6);
  EXPECT_FALSE(mixer.Has(once));
  EXPECT_FALSE(mixer.Position(once));
  // 0.6 + 0.6 = 1.2 s, less one whole second of clip. Seek below wraps the same way.
  EXPECT_NEAR(*mixer.Position(loop), 0.2, 1e-9);

  mixer.Seek(loop, 2.25);
  EXPECT_NEAR(*mixer.Position(loop), 0.25, 1e-9);
}

// A 16-bit mono WAV file of `samples`.
std::string Wav16(const std::vector<int16_t>& samples, uint32_t rate) {
  auto u32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  for (int16_t s : samples) data += u16(static_cast<uint16_t>(s));
  // The RIFF size counts what follows its own field: 4 bytes of WAVE, 24 of format chunk and 8 of
  // data header make 36, plus the samples. Mono 16-bit means 2 bytes per frame.
  return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
         u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// A clip loaded from a file but not decoded yet plays as silence that keeps its time; once
// decoded it is heard from where its voice has got to.
TEST(Mixer, AClipNotDecodedYetIsSilentButKeepsTime) {
  const std::string wav = Wav16({0, 8192, 16384, -16384, 4096, 0}, 44100);
  auto clip = std::make_shared<AudioClip>();
  std::string error;
  ASSERT_TRUE(ReadWavFormat(wav, *clip, error)) << error;
  clip->KeepEncoded(wav);
  ASSERT_FALSE(clip->ready());
  Mixer mixer(44100);
  VoiceId id = mixer.Add(clip, {});
  ASSERT_NE(id, 0u);
  // These two frames use up samples 0 and 8192, so after decoding the next ones are 16384 / 32768
  // = 0.5 and its negative.
  EXPECT_EQ(Mix(mixer, 2), (std::vector<float>{0, 0, 0, 0}));
  clip->Decode();
  ASSERT_TRUE(clip->ready());
  std::vector<float> out = Mix(mixer, 2);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2], -0.5f);
  EXPECT_TRUE(mixer.Has(id));
}

TEST(Mixer, ClipsWithoutSamplesAreRefused) {
  Mixer mixer(44100);
  EXPECT_EQ(mixer.Add(nullptr, {}), 0u);
  EXPECT_EQ(mixer.Add(Clip({}, 1, 44100), {}), 0u);
  EXPECT_EQ(mixer.Add(Clip({0.5f}, 1, 0), {}), 0u);
  auto lying = std::make_shared<AudioClip>();  // claims more frames than it holds
  lying->channels = 2;
  lying->frequency = 44100;
  lying->samples = 1000;
  lying->data = {0.5f, 0.5f};
  // Accepted, because it does hold some data. Frame 0 plays, frame 1 lies beyond the two stored
  // floats and is silent, and the voice still counts after three frames.
  ASSERT_NE(mixer.Add(lying, {}), 0u);
  std::vector<float> out = Mix(mixer, 3);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
  EXPECT_EQ(mixer.voiceCount(), 1u);
}

}  // namespace
}  // namespace ink
