// Writes the game's sound clips: short effects, the cues of play, coin chimes, a button click and
// two calm music tracks of over two minutes that loop seamlessly. 16-bit mono WAV at 22050 Hz into
// assets/resources/Sounds (or the folder given as the only argument). The output is the same on
// every run.
//
// Every effect starts and ends at silence (short fades), and every clip is scaled to a peak
// below full scale, so nothing clicks or clips. Music is mixed into a circular buffer: a note
// that rings past the end continues at the beginning, so the loop point cannot be heard.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

Buffer Silence(double seconds) {
  return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f);
}

// A fixed-seed generator, so that noise is the same on every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {  // -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ / 2147483647.5 - 1.0);
  }

 private:
  uint32_t state_;
};

double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Adds a sample at `index`; wraps around in a looping buffer, is dropped past the end otherwise.
void Put(Buffer& out, long index, float value, bool wrap) {
  const long n = static_cast<long>(out.size());
  if (wrap) {
    index %= n;
    if (index < 0) index += n;
  } else if (index < 0 || index >= n) {
    return;
  }
  out[static_cast<size_t>(index)] += value;
}

// Gain over one note: a linear attack, an exponential decay, and a raised-cosine release that
// reaches exactly 0 at the end of the note.
double Envelope(double t, double length, double attack, double decay, double release) {
  if (t < 0 || t >= length) return 0;
  double g = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  g *= std::exp(-t * decay);
  const double left = length - t;
  if (left < release) g *= 0.5 - 0.5 * std::cos(kPi * left / release);
  return g;
}

struct Partial {
  double ratio;      // of the fundamental
  double amplitude;  // relative
  double decay = 1;  // multiplies the note's decay (bright partials fade faster)
};

struct Tone {
  double hz = 440;
  double hzEnd = 0;  // glides (exponentially) to this over the note when set
  double length = 0.3;
  double gain = 0.5;
  double attack = 0.005;
  double decay = 4;  // per second
  double release = 0.03;
  double vibratoHz = 0;
  double vibratoDepth = 0;  // fraction of the frequency
  std::vector<Partial> partials{{1, 1}};
};

void AddTone(Buffer& out, double start, const Tone& tone, bool wrap = false) {
  const long first = std::lround(start * kRate);
  const long count = std::lround(tone.length * kRate);
  double phase = 0;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double hz = tone.hz;
    if (tone.hzEnd > 0) hz *= std::pow(tone.hzEnd / tone.hz, t / tone.length);
    if (tone.vibratoDepth > 0) hz *= 1 + tone.vibratoDepth * std::sin(2 * kPi * tone.vibratoHz * t);
    phase += 2 * kPi * hz / kRate;
    double v = 0;
    for (const Partial& p : tone.partials) {
      if (hz * p.ratio > 0.45 * kRate) continue;  // would fold back as a harsh alias
      v += p.amplitude * std::exp(-t * tone.decay * (p.decay - 1)) * std::sin(phase * p.ratio);
    }
    v *= tone.gain * Envelope(t, tone.length, tone.attack, tone.decay, tone.release);
    Put(out, first + i, static_cast<float>(v), wrap);
  }
}

struct NoiseBurst {
  double length = 0.3;
  double gain = 0.5;
  double attack = 0.003;
  double decay = 6;
  double release = 0.03;
  // One-pole low-pass cut-off, gliding from `cutoff` to `cutoffEnd` (Hz).
  double cutoff = 2000;
  double cutoffEnd = 0;
  bool highPass = false;  // keep what the low-pass removes instead
  uint32_t seed = 1;
};

void AddNoise(Buffer& out, double start, const NoiseBurst& burst) {
  Noise noise(burst.seed);
  const long first = std::lround(start * kRate);
  const long count = std::lround(burst.length * kRate);
  double low = 0;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double cutoff = burst.cutoff;
    if (burst.cutoffEnd > 0) cutoff *= std::pow(burst.cutoffEnd / burst.cutoff, t / burst.length);
    const double k = 1 - std::exp(-2 * kPi * cutoff / kRate);
    const double white = noise.Next();
    low += k * (white - low);
    const double v = burst.highPass ? white - low : low;
    const double g = Envelope(t, burst.length, burst.attack, burst.decay, burst.release);
    Put(out, first + i, static_cast<float>(v * burst.gain * g), false);
  }
}

// Scales to the given peak. Effects also get a short fade at both ends as a guard.
void Finish(Buffer& b, double peak, bool fadeEnds) {
  float top = 0;
  for (float v : b) top = std::max(top, std::fabs(v));
  if (top > 0) {
    const float scale = static_cast<float>(peak / top);
    for (float& v : b) v *= scale;
  }
  if (!fadeEnds) return;
  const size_t fade = std::min(b.size() / 2, static_cast<size_t>(0.004 * kRate));
  for (size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    b[i] *= g;
    b[b.size() - 1 - i] *= g;
  }
}

bool WriteWav(const std::filesystem::path& file, const Buffer& samples) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (float v : samples) {
    const double clamped = std::clamp(static_cast<double>(v), -1.0, 1.0);
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767))));
  }
  return static_cast<bool>(out);
}

// ---- instruments ------------------------------------------------------------------------------

const std::vector<Partial> kBell = {{1, 1}, {2.0, 0.35, 1.6}, {3.0, 0.15, 2.2}, {4.2, 0.08, 3}};
const std::vector<Partial> kMarimba = {{1, 1}, {4.0, 0.25, 4}, {10.0, 0.05, 8}};
const std::vector<Partial> kSoft = {{1, 1}, {2, 0.2}, {3, 0.06}};
const std::vector<Partial> kReed = {{1, 1}, {2, 0.5}, {3, 0.33}, {4, 0.2}, {5, 0.12}};
const std::vector<Partial> kPipe = {{1, 1}, {2.76, 0.4, 1.8}, {5.4, 0.15, 3}};

Tone Bell(double hz, double length, double gain) {
  return Tone{.hz = hz,
              .length = length,
              .gain = gain,
              .attack = 0.003,
              .decay = 5,
              .release = 0.05,
              .partials = kBell};
}

// ---- effects ----------------------------------------------------------------------------------

Buffer TakeKey() {
  Buffer b = Silence(0.5);
  AddTone(b, 0.0, Bell(NoteHz(88), 0.3, 0.5));   // E6
  AddTone(b, 0.09, Bell(NoteHz(95), 0.4, 0.5));  // B6
  return b;
}

Buffer OpenChest() {
  Buffer b = Silence(0.9);
  AddTone(b, 0,
          Tone{.hz = 140,
               .hzEnd = 90,
               .length = 0.22,
               .gain = 0.35,
               .attack = 0.01,
               .decay = 6,
               .release = 0.05,
               .vibratoHz = 28,
               .vibratoDepth = 0.04,
               .partials = kReed});
  const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) AddTone(b, 0.16 + 0.08 * i, Bell(NoteHz(notes[i]), 0.55, 0.35));
  return b;
}

Buffer BombExplosion() {
  Buffer b = Silence(1.2);
  AddNoise(b, 0,
           NoiseBurst{.length = 1.2,
                      .gain = 1.0,
                      .attack = 0.004,
                      .decay = 3.5,
                      .release = 0.2,
                      .cutoff = 2500,
                      .cutoffEnd = 250,
                      .seed = 7});
  AddTone(b, 0,
          Tone{.hz = 70,
               .hzEnd = 32,
               .length = 0.9,
               .gain = 0.6,
               .attack = 0.004,
               .decay = 4,
               .release = 0.2});
  return b;
}

Buffer DogAttack() {
  Buffer b = Silence(0.45);
  for (int i = 0; i < 2; ++i) {
    const double at = 0.2 * i;
    AddTone(b, at,
            Tone{.hz = 320,
                 .hzEnd = 170,
                 .length = 0.17,
                 .gain = 0.45,
                 .attack = 0.008,
                 .decay = 7,
                 .release = 0.04,
                 .vibratoHz = 35,
                 .vibratoDepth = 0.06,
                 .partials = kReed});
    AddNoise(b, at,
             NoiseBurst{.length = 0.12,
                        .gain = 0.25,
                        .decay = 14,
                        .release = 0.03,
                        .cutoff = 1800,
                        .seed = 11u + static_cast<uint32_t>(i)});
  }
  return b;
}

Buffer FireGun() {
  Buffer b = Silence(0.65);
  AddNoise(b, 0,
           NoiseBurst{.length = 0.65,
                      .gain = 1.0,
                      .attack = 0.04,
                      .decay = 3,
                      .release = 0.15,
                      .cutoff = 400,
                      .cutoffEnd = 3500,
                      .seed = 21});
  AddTone(b, 0,
          Tone{.hz = 110,
               .hzEnd = 220,
               .length = 0.5,
               .gain = 0.25,
               .attack = 0.03,
               .decay = 4,
               .release = 0.1,
               .vibratoHz = 18,
               .vibratoDepth = 0.05});
  return b;
}

Buffer LavaDeath() {
  Buffer b = Silence(1.0);
  AddNoise(b, 0,
           NoiseBurst{.length = 1.0,
                      .gain = 0.6,
                      .attack = 0.02,
                      .decay = 2.2,
                      .release = 0.25,
                      .cutoff = 3000,
                      .highPass = true,
                      .seed = 31});
  const double pops[] = {0.05, 0.19, 0.3, 0.47, 0.62};
  for (int i = 0; i < 5; ++i)
    AddTone(b, pops[i],
            Tone{.hz = 520.0 - 60 * i,
                 .hzEnd = 260.0 - 30 * i,
                 .length = 0.07,
                 .gain = 0.35,
                 .attack = 0.004,
                 .decay = 20,
                 .release = 0.02});
  return b;
}

Buffer Death() {
  Buffer b = Silence(1.0);
  const int notes[] = {67, 64, 60};  // G4 E4 C4
  for (int i = 0; i < 3; ++i)
    AddTone(b, 0.2 * i,
            Tone{.hz = NoteHz(notes[i]),
                 .length = i == 2 ? 0.6 : 0.22,
                 .gain = 0.4,
                 .attack = 0.01,
                 .decay = i == 2 ? 3.0 : 5.0,
                 .release = 0.06,
                 .vibratoHz = 5.5,
                 .vibratoDepth = i == 2 ? 0.012 : 0,
                 .partials = kSoft});
  return b;
}

Buffer No() {
  Buffer b = Silence(0.38);
  AddTone(b, 0,
          Tone{.hz = NoteHz(57),
               .length = 0.14,
               .gain = 0.35,
               .attack = 0.005,
               .decay = 5,
               .release = 0.03,
               .partials = kReed});
  AddTone(b, 0.17,
          Tone{.hz = NoteHz(53),
               .length = 0.2,
               .gain = 0.35,
               .attack = 0.005,
               .decay = 5,
               .release = 0.04,
               .partials = kReed});
  return b;
}

Buffer GameoverWin() {
  Buffer b = Silence(1.5);
  const int notes[] = {72, 76, 79};  // C5 E5 G5, then the chord
  for (int i = 0; i < 3; ++i) AddTone(b, 0.13 * i, Bell(NoteHz(notes[i]), 0.3, 0.35));
  for (int note : {72, 76, 79, 84})
    AddTone(b, 0.42,
            Tone{.hz = NoteHz(note),
                 .length = 1.05,
                 .gain = 0.22,
                 .attack = 0.01,
                 .decay = 2.2,
                 .release = 0.2,
                 .vibratoHz = 5,
                 .vibratoDepth = 0.004,
                 .partials = kBell});
  return b;
}

Buffer GameoverLose() {
  Buffer b = Silence(1.5);
  const int notes[] = {67, 66, 65};  // G4 F#4 F4, then a sliding E4
  for (int i = 0; i < 3; ++i)
    AddTone(b, 0.28 * i,
            Tone{.hz = NoteHz(notes[i]),
                 .length = 0.26,
                 .gain = 0.35,
                 .attack = 0.015,
                 .decay = 2,
                 .release = 0.05,
                 .partials = kReed});
  AddTone(b, 0.84,
          Tone{.hz = NoteHz(64),
               .hzEnd = NoteHz(62),
               .length = 0.64,
               .gain = 0.35,
               .attack = 0.015,
               .decay = 1.6,
               .release = 0.15,
               .vibratoHz = 5,
               .vibratoDepth = 0.015,
               .partials = kReed});
  return b;
}

Buffer Pin() {
  Buffer b = Silence(0.32);
  AddTone(b, 0,
          Tone{.hz = 900,
               .hzEnd = 1700,
               .length = 0.3,
               .gain = 0.4,
               .attack = 0.003,
               .decay = 9,
               .release = 0.05,
               .partials = {{1, 1}, {2.4, 0.3, 1.5}, {3.9, 0.15, 2}}});
  AddNoise(b, 0,
           NoiseBurst{.length = 0.06,
                      .gain = 0.15,
                      .decay = 30,
                      .release = 0.02,
                      .cutoff = 5000,
                      .highPass = true,
                      .seed = 41});
  return b;
}

// A rope cut through: the snip of the blade, then the loose end's low twang falling away.
Buffer RopeCut() {
  Buffer b = Silence(0.42);
  AddNoise(b, 0,
           NoiseBurst{.length = 0.05,
                      .gain = 0.45,
                      .attack = 0.001,
                      .decay = 45,
                      .release = 0.015,
                      .cutoff = 6000,
                      .highPass = true,
                      .seed = 77});
  AddTone(b, 0.012,
          Tone{.hz = 2600,
               .hzEnd = 1900,
               .length = 0.05,
               .gain = 0.18,
               .attack = 0.001,
               .decay = 40,
               .release = 0.015});
  AddTone(b, 0.03,
          Tone{.hz = 190,
               .hzEnd = 120,
               .length = 0.38,
               .gain = 0.35,
               .attack = 0.004,
               .decay = 7,
               .release = 0.08,
               .vibratoHz = 14,
               .vibratoDepth = 0.02,
               .partials = {{1, 1}, {2, 0.45, 1.4}, {3, 0.2, 2}}});
  AddNoise(b, 0.03,
           NoiseBurst{.length = 0.22,
                      .gain = 0.12,
                      .decay = 12,
                      .release = 0.05,
                      .cutoff = 1800,
                      .cutoffEnd = 500,
                      .seed = 78});
  return b;
}

Buffer Lift() {
  Buffer b = Silence(0.6);
  AddTone(b, 0,
          Tone{.hz = 110,
               .hzEnd = 150,
               .length = 0.6,
               .gain = 0.4,
               .attack = 0.05,
               .decay = 1.5,
               .release = 0.15,
               .vibratoHz = 12,
               .vibratoDepth = 0.03,
               .partials = kReed});
  AddNoise(b, 0,
           NoiseBurst{.length = 0.6,
                      .gain = 0.15,
                      .attack = 0.05,
                      .decay = 1.5,
                      .release = 0.15,
                      .cutoff = 700,
                      .seed = 51});
  return b;
}

Buffer Teleport() {
  Buffer b = Silence(0.7);
  AddTone(b, 0,
          Tone{.hz = 300,
               .hzEnd = 1500,
               .length = 0.7,
               .gain = 0.35,
               .attack = 0.03,
               .decay = 2.5,
               .release = 0.15,
               .vibratoHz = 22,
               .vibratoDepth = 0.05,
               .partials = kSoft});
  AddTone(b, 0.05,
          Tone{.hz = 450,
               .hzEnd = 2250,
               .length = 0.6,
               .gain = 0.18,
               .attack = 0.03,
               .decay = 3,
               .release = 0.15,
               .vibratoHz = 17,
               .vibratoDepth = 0.05});
  return b;
}

Buffer Trube() {
  Buffer b = Silence(0.32);
  AddTone(b, 0,
          Tone{.hz = 330,
               .length = 0.32,
               .gain = 0.5,
               .attack = 0.002,
               .decay = 12,
               .release = 0.05,
               .partials = kPipe});
  return b;
}

Buffer Roulette() {
  Buffer b = Silence(1.3);
  // Ticks of a spinning wheel, quick at first, then slowing.
  double at = 0;
  double gap = 0.045;
  for (uint32_t i = 0; at < 1.0; ++i) {
    AddNoise(b, at,
             NoiseBurst{.length = 0.025,
                        .gain = 0.5,
                        .attack = 0.001,
                        .decay = 120,
                        .release = 0.01,
                        .cutoff = 3500,
                        .seed = 61 + i});
    AddTone(b, at,
            Tone{.hz = 1800,
                 .length = 0.025,
                 .gain = 0.2,
                 .attack = 0.001,
                 .decay = 120,
                 .release = 0.01});
    at += gap;
    gap *= 1.09;
  }
  AddTone(b, 1.0, Bell(NoteHz(84), 0.3, 0.3));
  return b;
}

Buffer PlusMoney(int variant) {
  Buffer b = Silence(0.45);
  const int pairs[3][2] = {{83, 88}, {86, 91}, {88, 95}};  // B5-E6, D6-G6, E6-B6
  AddTone(b, 0, Bell(NoteHz(pairs[variant][0]), 0.18, 0.4));
  AddTone(b, 0.07, Bell(NoteHz(pairs[variant][1]), 0.38, 0.45));
  return b;
}

Buffer Click() {
  Buffer b = Silence(0.06);
  AddTone(b, 0,
          Tone{.hz = 1400,
               .hzEnd = 900,
               .length = 0.05,
               .gain = 0.5,
               .attack = 0.001,
               .decay = 60,
               .release = 0.01,
               .partials = {{1, 1}, {2.1, 0.2, 2}}});
  return b;
}

// The chalk on the board: a soft scratchy hiss with a slow wobble, looping while the finger draws.
// The tail is crossfaded into the head, so the loop has no seam.
Buffer Mel() {
  constexpr double kLength = 1.2, kJoin = 0.2;
  Buffer b = Silence(kLength + kJoin);
  AddNoise(b, 0,
           NoiseBurst{.length = kLength + kJoin,
                      .gain = 0.4,
                      .attack = 0,
                      .decay = 0,
                      .release = 0,
                      .cutoff = 3200,
                      .seed = 97});
  // Grain: short high bursts, as chalk catches on the board.
  for (uint32_t i = 0; i < 14; ++i) {
    AddNoise(b, 0.04 + 0.09 * i,
             NoiseBurst{.length = 0.03,
                        .gain = 0.25,
                        .attack = 0.002,
                        .decay = 60,
                        .release = 0.01,
                        .cutoff = 5000,
                        .highPass = true,
                        .seed = 131 + i});
  }
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] *= static_cast<float>(0.85 + 0.15 * std::sin(2 * kPi * t / kLength * 3));
  }
  const size_t length = static_cast<size_t>(kLength * kRate),
               join = static_cast<size_t>(kJoin * kRate);
  for (size_t i = 0; i < join; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(join);
    b[i] = b[i] * w + b[length + i] * (1 - w);
  }
  b.resize(length);
  return b;
}

// A stroke landing on something: a dull wooden knock.
Buffer Knock() {
  Buffer b = Silence(0.18);
  AddTone(b, 0,
          Tone{.hz = 190,
               .hzEnd = 140,
               .length = 0.16,
               .gain = 0.6,
               .attack = 0.001,
               .decay = 30,
               .release = 0.03,
               .partials = {{1, 1}, {2.7, 0.3, 3}}});
  AddNoise(b, 0,
           NoiseBurst{.length = 0.03,
                      .gain = 0.4,
                      .attack = 0.001,
                      .decay = 90,
                      .release = 0.01,
                      .cutoff = 1800,
                      .seed = 211});
  return b;
}

// ---- cues of play -------------------------------------------------------------------------------

// A level begins: a quick rising arpeggio over a soft swell.
Buffer LevelStart() {
  Buffer b = Silence(0.9);
  const int notes[] = {67, 72, 76, 79};  // G4 C5 E5 G5
  for (int i = 0; i < 4; ++i) AddTone(b, 0.07 * i, Bell(NoteHz(notes[i]), 0.45, 0.3));
  AddTone(b, 0.05,
          Tone{.hz = NoteHz(60),
               .length = 0.8,
               .gain = 0.12,
               .attack = 0.15,
               .decay = 1.5,
               .release = 0.3,
               .partials = kSoft});
  return b;
}

// One second of a countdown: a dry wooden tick, lower and shorter than a button's click.
Buffer CountdownTick() {
  Buffer b = Silence(0.12);
  AddTone(b, 0,
          Tone{.hz = 880,
               .hzEnd = 820,
               .length = 0.09,
               .gain = 0.5,
               .attack = 0.001,
               .decay = 45,
               .release = 0.02,
               .partials = kPipe});
  AddNoise(b, 0,
           NoiseBurst{.length = 0.02,
                      .gain = 0.25,
                      .attack = 0.001,
                      .decay = 120,
                      .release = 0.008,
                      .cutoff = 5000,
                      .highPass = true,
                      .seed = 307});
  return b;
}

// A stroke is finished: the chalk lifts off the board with a small upward pop.
Buffer StrokeDone() {
  Buffer b = Silence(0.25);
  AddTone(b, 0,
          Tone{.hz = 520,
               .hzEnd = 820,
               .length = 0.14,
               .gain = 0.4,
               .attack = 0.002,
               .decay = 16,
               .release = 0.03,
               .partials = kSoft});
  AddNoise(b, 0,
           NoiseBurst{.length = 0.06,
                      .gain = 0.18,
                      .attack = 0.001,
                      .decay = 50,
                      .release = 0.02,
                      .cutoff = 3000,
                      .seed = 311});
  return b;
}

// The level comes to life: a whoosh that opens up, and a bright chord on top of it.
Buffer PhysicsStart() {
  Buffer b = Silence(0.9);
  AddNoise(b, 0,
           NoiseBurst{.length = 0.45,
                      .gain = 0.35,
                      .attack = 0.12,
                      .decay = 3,
                      .release = 0.12,
                      .cutoff = 500,
                      .cutoffEnd = 4200,
                      .seed = 313});
  for (int note : {72, 79, 84}) AddTone(b, 0.28, Bell(NoteHz(note), 0.55, 0.22));
  return b;
}

// A coin lands on its counter; the game raises the pitch of each coin of one fly-in.
Buffer CoinLand() {
  Buffer b = Silence(0.3);
  AddTone(b, 0, Bell(NoteHz(93), 0.22, 0.4));      // A6
  AddTone(b, 0.035, Bell(NoteHz(100), 0.2, 0.2));  // E7
  return b;
}

// ---- music ------------------------------------------------------------------------------------
//
// A song is a form of sections over two chord progressions: an intro of pads, A and B sections
// with a melody of their own, and a breakdown of pads and slow arpeggios. Every bar's melody is
// composed from its chord by a seeded walk, and an A that comes back is varied, so the track
// runs for minutes before anything repeats, and its end rings into its beginning.

struct Song {
  double bpm;
  std::vector<std::vector<int>> chordsA;  // one per bar, repeated over a section
  std::vector<std::vector<int>> chordsB;
  std::string form;  // one letter a section: I intro, A, B, C breakdown
  int sectionBars;
  std::vector<Partial> lead;
  uint32_t seed;
};

// The rhythms a bar's melody can take: eighth notes that sound (1) or rest (0).
const int kRhythms[][8] = {{1, 0, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 0, 1, 0, 0, 0},
                           {1, 0, 0, 1, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 1, 0},
                           {0, 1, 1, 1, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 1, 1, 0}};

// The notes of a C major scale from `low` up to `high` (midi numbers).
std::vector<int> Scale(int low, int high) {
  static const bool kInScale[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
  std::vector<int> notes;
  for (int n = low; n <= high; ++n)
    if (kInScale[((n % 12) + 12) % 12]) notes.push_back(n);
  return notes;
}

// Eight eighths of melody over `chord`: steps along the scale, landing on chord tones on the
// strong beats, from the seed alone.
std::vector<int> BarMelody(const std::vector<int>& chord, uint32_t seed) {
  Noise noise(seed * 2654435761u + 17);
  auto pick = [&](int n) { return static_cast<int>((noise.Next() * 0.5 + 0.5) * n * 0.999); };
  const std::vector<int> scale = Scale(69, 88);
  const int* rhythm = kRhythms[pick(6)];
  auto isChordTone = [&](int note) {
    for (int c : chord)
      if ((note - c) % 12 == 0) return true;
    return false;
  };
  int at = 3 + pick(static_cast<int>(scale.size()) - 6);
  std::vector<int> bar(8, 0);
  for (int i = 0; i < 8; ++i) {
    if (!rhythm[i]) continue;
    const int step = pick(5) - 2;  // -2..2 scale steps
    at = std::clamp(at + step, 0, static_cast<int>(scale.size()) - 1);
    if (i % 4 == 0)  // strong beats land on the chord
      while (!isChordTone(scale[static_cast<size_t>(at)]) && at > 0) --at;
    bar[static_cast<size_t>(i)] = scale[static_cast<size_t>(at)];
  }
  return bar;
}

Buffer Music(const Song& song) {
  const double beat = 60.0 / song.bpm;
  const double barLength = 4 * beat;
  const int bars = static_cast<int>(song.form.size()) * song.sectionBars;
  Buffer b = Silence(bars * barLength);
  int timesA = 0;
  for (size_t section = 0; section < song.form.size(); ++section) {
    const char kind = song.form[section];
    const auto& chords = kind == 'B' ? song.chordsB : song.chordsA;
    if (kind == 'A') ++timesA;
    for (int i = 0; i < song.sectionBars; ++i) {
      const int bar = static_cast<int>(section) * song.sectionBars + i;
      const std::vector<int>& chord = chords[static_cast<size_t>(i) % chords.size()];
      const double start = bar * barLength;
      // A soft pad that swells over the bar and rings into the next one.
      for (int note : chord)
        AddTone(b, start,
                Tone{.hz = NoteHz(note),
                     .length = 4.6 * beat,
                     .gain = kind == 'C' || kind == 'I' ? 0.09 : 0.07,
                     .attack = 0.8 * beat,
                     .decay = 0.25,
                     .release = 1.2 * beat,
                     .vibratoHz = 4,
                     .vibratoDepth = 0.003,
                     .partials = kSoft},
                true);
      // The bass on the first and third beats.
      for (int half = 0; half < 2; ++half)
        AddTone(b, start + half * 2 * beat,
                Tone{.hz = NoteHz(chord[0] - 12),
                     .length = 1.9 * beat,
                     .gain = kind == 'C' ? 0.1 : 0.16,
                     .attack = 0.02,
                     .decay = 1.2,
                     .release = 0.3 * beat,
                     .partials = kSoft},
                true);
      if (kind == 'I') continue;
      if (kind == 'C') {
        // The breakdown: the chord climbs in slow quarter notes.
        for (int q = 0; q < 4; ++q)
          AddTone(b, start + q * beat,
                  Bell(NoteHz(chord[static_cast<size_t>(q) % chord.size()] + 12 * (1 + q / 3)),
                       1.2 * beat, 0.1),
                  true);
        continue;
      }
      // A shaker on the off-beats.
      for (int e = 1; e < 8; e += 2)
        AddNoise(b, start + e * beat / 2,
                 NoiseBurst{.length = 0.06,
                            .gain = 0.05,
                            .attack = 0.004,
                            .decay = 60,
                            .release = 0.02,
                            .cutoff = 6000,
                            .highPass = true,
                            .seed = static_cast<uint32_t>(bar * 8 + e + 1)});
      // The melody: the same for every A (and every B), but a returning A varies every other
      // bar.
      uint32_t seed = song.seed + static_cast<uint32_t>(kind) * 101 + static_cast<uint32_t>(i);
      if (kind == 'A' && timesA > 1 && i % 2 == 1) seed += 7919u * static_cast<uint32_t>(timesA);
      const std::vector<int> melody = BarMelody(chord, seed);
      for (int e = 0; e < 8; ++e) {
        const int note = melody[static_cast<size_t>(e)];
        if (!note) continue;
        AddTone(b, start + e * beat / 2,
                Tone{.hz = NoteHz(note),
                     .length = 1.5 * beat,
                     .gain = 0.13,
                     .attack = 0.004,
                     .decay = 3.2,
                     .release = 0.2 * beat,
                     .partials = song.lead},
                true);
      }
    }
  }
  return b;
}

Buffer Music1() {
  // 100 beats a minute, 15 sections of 4 bars: 2 min 24 s. C - Am - F - G, and F - G - Em - Am.
  Song song{100,
            {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}},
            {{53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {57, 60, 64}},
            "IAAABBAACCAABBA",
            4,
            kMarimba,
            11};
  return Music(song);
}

Buffer Music2() {
  // 84 beats a minute, 12 sections of 4 bars: 2 min 17 s. Am - F - C - G, and Dm - E - F - E.
  Song song{84,
            {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}},
            {{50, 53, 57}, {52, 56, 59}, {53, 57, 60}, {52, 56, 59}},
            "IAABBACCAABA",
            4,
            kBell,
            23};
  return Music(song);
}

struct Output {
  const char* name;
  std::function<Buffer()> make;
  bool music;
};

// A laser coming on: a falling buzzy zap over a short crackle, then a hum that fades.
Buffer LaserBeam() {
  Buffer b = Silence(0.6);
  AddTone(b, 0,
          Tone{.hz = 2400,
               .hzEnd = 420,
               .length = 0.22,
               .gain = 0.3,
               .attack = 0.002,
               .decay = 6,
               .release = 0.03,
               .partials = {{1, 1}, {2, 0.5, 1}, {3, 0.35, 1.5}, {5, 0.2, 2}}});
  AddTone(b, 0.12,
          Tone{.hz = 110,
               .length = 0.45,
               .gain = 0.22,
               .attack = 0.03,
               .decay = 4,
               .release = 0.12,
               .vibratoHz = 30,
               .vibratoDepth = 0.03,
               .partials = {{1, 1}, {2, 0.6, 1}, {3, 0.4, 1}, {4, 0.25, 1}}});
  AddNoise(
      b, 0,
      NoiseBurst{
          .length = 0.12, .gain = 0.12, .decay = 25, .release = 0.03, .cutoff = 7000, .seed = 71});
  return b;
}

// A mirror taken by the finger: a short glassy tick.
Buffer Mirror() {
  Buffer b = Silence(0.2);
  AddTone(b, 0,
          Tone{.hz = 2600,
               .length = 0.18,
               .gain = 0.25,
               .attack = 0.002,
               .decay = 22,
               .release = 0.03,
               .partials = {{1, 1}, {2.76, 0.35, 2}, {5.4, 0.15, 3}}});
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::path(INK_SOURCE_DIR) / "assets/resources/Sounds";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  const Output outputs[] = {
      {"takeKey", TakeKey, false},
      {"openChest", OpenChest, false},
      {"bombExplosion", BombExplosion, false},
      {"dogAttack", DogAttack, false},
      {"fireGun", FireGun, false},
      {"lavaDeath", LavaDeath, false},
      {"death", Death, false},
      {"no", No, false},
      {"gameover_win", GameoverWin, false},
      {"gameover_lose", GameoverLose, false},
      {"pin", Pin, false},
      {"lift", Lift, false},
      {"ropeCut", RopeCut, false},
      {"teleport", Teleport, false},
      {"laserBeam", LaserBeam, false},
      {"mirror", Mirror, false},
      {"trube", Trube, false},
      {"roulette", Roulette, false},
      {"plusMoney1", [] { return PlusMoney(0); }, false},
      {"plusMoney2", [] { return PlusMoney(1); }, false},
      {"plusMoney3", [] { return PlusMoney(2); }, false},
      {"click", Click, false},
      {"knock", Knock, false},
      {"levelStart", LevelStart, false},
      {"countdownTick", CountdownTick, false},
      {"strokeDone", StrokeDone, false},
      {"physicsStart", PhysicsStart, false},
      {"coinLand", CoinLand, false},
      {"mel", Mel, true},  // a loop: no fades at its ends
      {"music1", Music1, true},
      {"music2", Music2, true},
  };
  int failures = 0;
  for (const Output& o : outputs) {
    Buffer samples = o.make();
    Finish(samples, o.music ? 0.6 : 0.8, !o.music);
    const std::filesystem::path file = folder / (std::string(o.name) + ".wav");
    if (!WriteWav(file, samples)) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", file.c_str());
      ++failures;
      continue;
    }
    std::printf("%s  %.2f s\n", file.c_str(), static_cast<double>(samples.size()) / kRate);
  }
  return failures ? 1 : 0;
}
