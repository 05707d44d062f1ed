// Random numbers for the dice, the noise and the textures.
#pragma once

#include <cstdint>

namespace nuvra::core {

// The one random generator of the program, shared by the dice, the
// evaluator's noise and the textures; safe to call from two threads.
// `seedRandom` stirs the seed into the generator's state, so that seeding
// twice with the same tick value never repeats a sequence;
// `resetRandom` makes the sequence a pure function of the seed (tests,
// reproducible engine runs).
void seedRandom(std::uint32_t seed);
void resetRandom(std::uint64_t seed);
int nextRandom();  // 0..32767

}  // namespace nuvra::core
