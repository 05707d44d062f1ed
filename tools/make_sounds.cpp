// Synthesises the three sound cues of the board into a folder:
//   piece.wav  a wooden click, a checker set down on a point
//   dice.wav   two dice rattling in the cup and tumbling onto the board
//   cube.wav   a solid knock, the doubling cube put down
// Each is 16-bit PCM mono at 22050 Hz, built from damped resonances and
// short noise bursts; the random parts use a fixed seed, so the output is
// the same on every run.
//
// Build and run (or let CMake build the target make_sounds):
//   g++ -std=c++20 -O2 -Wall -Wextra -o make_sounds tools/make_sounds.cpp
//   ./make_sounds data
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A small fixed-seed generator, so the files do not change between runs.
struct Noise {
  std::uint64_t state;
  double next() {  // uniform in [-1, 1)
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 4503599627370496.0 - 1.0;
  }
};

Samples silence(double seconds) {
  return Samples(static_cast<std::size_t>(seconds * Rate), 0.0);
}

// One struck resonance: a sine of `freq` Hz dying away with time constant
// `decay` seconds, starting at `start` seconds.
void addMode(Samples& s, double start, double freq, double amplitude,
             double decay) {
  const auto first = static_cast<std::size_t>(start * Rate);
  for (std::size_t i = first; i < s.size(); ++i) {
    const double t = static_cast<double>(i - first) / Rate;
    const double envelope = std::exp(-t / decay);
    if (envelope < 1e-4) break;
    s[i] += amplitude * envelope * std::sin(2.0 * Pi * freq * t);
  }
}

// The contact itself: a burst of noise a few milliseconds long, smoothed by
// a one-pole low-pass whose coefficient sets how bright it sounds.
void addBurst(Samples& s, Noise& noise, double start, double length,
              double amplitude, double smoothing) {
  const auto first = static_cast<std::size_t>(start * Rate);
  const auto count = static_cast<std::size_t>(length * Rate);
  double low = 0.0;
  for (std::size_t k = 0; k < count && first + k < s.size(); ++k) {
    const double t = static_cast<double>(k) / static_cast<double>(count);
    low += (noise.next() - low) * smoothing;
    s[first + k] += amplitude * low * (1.0 - t) * (1.0 - t);
  }
}

// Scales to `peak` of full scale and fades the last few milliseconds, so
// that no cue ends on a step.
void finish(Samples& s, double peak) {
  double top = 0.0;
  for (double v : s) top = std::max(top, std::fabs(v));
  if (top > 0.0)
    for (double& v : s) v *= peak / top;
  const std::size_t fade = std::min<std::size_t>(s.size(), Rate / 200);
  for (std::size_t k = 0; k < fade; ++k)
    s[s.size() - 1 - k] *= static_cast<double>(k) / static_cast<double>(fade);
}

Samples pieceClick() {
  Samples s = silence(0.12);
  Noise noise{0x5eed01};
  // A hard wooden disc on a wooden board: a few inharmonic modes that die
  // within a few hundredths of a second, and a bright contact burst.
  addBurst(s, noise, 0.0, 0.004, 0.9, 0.55);
  addMode(s, 0.0, 820.0, 0.8, 0.012);
  addMode(s, 0.0, 1730.0, 0.5, 0.008);
  addMode(s, 0.0, 2940.0, 0.3, 0.005);
  addMode(s, 0.0, 360.0, 0.35, 0.018);
  // A faint second touch as the checker settles.
  addBurst(s, noise, 0.021, 0.002, 0.25, 0.5);
  addMode(s, 0.021, 1730.0, 0.12, 0.006);
  finish(s, 0.7);
  return s;
}

Samples diceRattle() {
  Samples s = silence(0.55);
  Noise noise{0xd1ce};
  // Clicks of the dice against the cup and each other, denser at first,
  // then two dice tumbling onto the board and coming to rest.
  double t = 0.005;
  int hit = 0;
  while (t < 0.30) {
    const double strength = 0.45 + 0.35 * (0.5 + 0.5 * noise.next());
    const double pitch = 2600.0 + 900.0 * noise.next();
    addBurst(s, noise, t, 0.0025, strength, 0.7);
    addMode(s, t, pitch, 0.35 * strength, 0.004);
    addMode(s, t, pitch * 1.63, 0.2 * strength, 0.003);
    t += 0.014 + 0.022 * (0.5 + 0.5 * noise.next()) + 0.0015 * hit;
    ++hit;
  }
  // Landing: each die bounces a few times, the bounces shorter and softer.
  const double landings[] = {0.33, 0.352};
  for (double land : landings) {
    double gap = 0.045;
    double strength = 1.0;
    double when = land;
    for (int bounce = 0; bounce < 4 && when < 0.52; ++bounce) {
      addBurst(s, noise, when, 0.003, 0.8 * strength, 0.5);
      addMode(s, when, 1450.0 + 150.0 * noise.next(), 0.5 * strength, 0.010);
      addMode(s, when, 3100.0, 0.2 * strength, 0.004);
      when += gap;
      gap *= 0.6;
      strength *= 0.55;
    }
  }
  finish(s, 0.65);
  return s;
}

Samples cubeKnock() {
  Samples s = silence(0.22);
  Noise noise{0xc0be};
  // A heavier, lower knock than a checker: a thump with a woody body.
  addBurst(s, noise, 0.0, 0.006, 0.8, 0.25);
  addMode(s, 0.0, 170.0, 0.9, 0.035);
  addMode(s, 0.0, 410.0, 0.7, 0.025);
  addMode(s, 0.0, 1040.0, 0.35, 0.012);
  addMode(s, 0.0, 2210.0, 0.12, 0.006);
  finish(s, 0.75);
  return s;
}

void put16(std::FILE* f, unsigned v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff),
                              static_cast<unsigned char>((v >> 8) & 0xff)};
  std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, std::uint32_t v) {
  put16(f, v & 0xffff);
  put16(f, v >> 16);
}

bool writeWave(const std::string& path, const Samples& s) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto dataBytes = static_cast<std::uint32_t>(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  put32(f, 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);         // size of the format chunk
  put16(f, 1);          // PCM
  put16(f, 1);          // mono
  put32(f, Rate);
  put32(f, Rate * 2);   // bytes per second
  put16(f, 2);          // bytes per frame
  put16(f, 16);         // bits per sample
  std::fwrite("data", 1, 4, f);
  put32(f, dataBytes);
  for (double v : s) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    put16(f, static_cast<unsigned>(q) & 0xffff);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "data";
  struct Cue {
    const char* name;
    Samples (*make)();
  };
  const Cue cues[] = {{"piece.wav", pieceClick},
                      {"dice.wav", diceRattle},
                      {"cube.wav", cubeKnock}};
  for (const Cue& cue : cues) {
    const std::string path = folder + "/" + cue.name;
    if (!writeWave(path, cue.make())) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("wrote %s\n", path.c_str());
  }
  return 0;
}
