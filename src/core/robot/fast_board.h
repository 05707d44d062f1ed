// A compact board for self-play: both sides in their own numbering, the side
// about to move always first. Training and the bear-off table generate
// millions of plays, and this form makes a play, a hit and the change of
// turn a handful of byte operations.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/rules/position.h"

namespace nuvra::core {

// c[s][p - 1] holds side s's checkers on its own point p (1..24); c[s][24]
// its bar. Side 0 is the side to move.
struct FastBoard {
  std::int8_t c[2][25];
};

inline int borneOffOf(const FastBoard& b, int s) {
  // The 25 counts eight at a time: no byte of the sums can carry, since
  // all of them together are at most 15, and the multiplication gathers
  // the eight bytes' total in the top byte.
  std::uint64_t w[3];
  std::memcpy(w, b.c[s], sizeof w);
  const std::uint64_t sum = (w[0] + w[1] + w[2]) * 0x0101010101010101ull;
  return 15 - static_cast<int>(sum >> 56) - b.c[s][24];
}

inline void swapSides(FastBoard& b) {
  std::int8_t t[25];
  std::memcpy(t, b.c[0], 25);
  std::memcpy(b.c[0], b.c[1], 25);
  std::memcpy(b.c[1], t, 25);
}

inline bool sameBoard(const FastBoard& a, const FastBoard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Contact: some checker of the side to move still has to pass an opposing
// checker.
bool fastHasContact(const FastBoard& b);
// Every checker of side s is in its home board (own points 1..6).
bool fastAllHome(const FastBoard& b, int s);

void fastStartBoard(FastBoard& b);

// Every distinct position after a legal play of dice d1, d2 (faces) by side
// 0, with as many dice used as possible and the larger die when only one can
// be played. Side 0 is still the mover in the results. Returns the count
// (at most MaxPlays); no legal play gives one result equal to `b`.
constexpr int MaxPlays = 1024;
int generatePlays(const FastBoard& b, int d1, int d2, FastBoard* out);

// Conversions to and from the game's Position; `pos.side` is the mover.
void boardFromPosition(const Position& pos, FastBoard& b);
void positionFromBoard(const FastBoard& b, int side, Position& pos);

}  // namespace nuvra::core
