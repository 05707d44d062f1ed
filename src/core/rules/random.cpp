/*
 * One 256-bit generator state serves the whole process and is guarded by a mutex. The three public
 * functions take the lock before they touch the state; nextRaw does not lock, so it must be called
 * with the mutex held. Seeding spreads one number over the four state words through splitmix64,
 * and drawing keeps the top 15 bits of one step.
 */
#include "core/rules/random.h"

#include <mutex>

namespace nuvra::core {

namespace {

// xoshiro256** with splitmix64 seeding: fast, and good enough that the dice,
// the noise and the textures never show a pattern.
struct Generator {
  std::uint64_t s[4];
};
std::mutex randomMutex;
Generator gen = {{0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull,
                  0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull}};

std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t nextRaw() {
  std::uint64_t* s = gen.s;
  std::uint64_t result = rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}

}  // namespace

void seedRandom(std::uint32_t seed) {
  std::lock_guard<std::mutex> lock(randomMutex);
  std::uint64_t x = seed ^ nextRaw();
  for (auto& w : gen.s) w ^= splitmix(x);
  // An all-zero state would yield zeros forever, so one bit is set if the XOR happens to cancel
  // all four words.
  if (!(gen.s[0] | gen.s[1] | gen.s[2] | gen.s[3])) gen.s[0] = 1;
}

void resetRandom(std::uint64_t seed) {
  std::lock_guard<std::mutex> lock(randomMutex);
  std::uint64_t x = seed;
  for (auto& w : gen.s) w = splitmix(x);
}

int nextRandom() {
  std::lock_guard<std::mutex> lock(randomMutex);
  return static_cast<int>(nextRaw() >> 49);  // 15 bits
}

}  // namespace nuvra::core
