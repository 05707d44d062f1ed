// Small helpers for building positions and games in tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "host/headless/headless.h"
#include "rules/game.h"

// A position from (index, signed count) pairs; every checker not on the
// board counts as borne off.
inline Position makePosition(std::initializer_list<std::pair<int, int>> counts,
                             int side, int die1 = 0, int die2 = 0) {
  Position pos;
  std::memset(&pos, 0, sizeof pos);
  int on[2] = {0, 0};
  for (auto [index, count] : counts) {
    pos.points[index] = static_cast<std::int16_t>(count);
    if (count > 0) on[0] += count;
    if (count < 0) on[1] -= count;
  }
  pos.borneOff[0] = static_cast<std::int16_t>(15 - on[0]);
  pos.borneOff[1] = static_cast<std::int16_t>(15 - on[1]);
  resetPositionCaches(pos);
  setSideToMove(pos, side);
  pos.dice[0] = die1 * pos.sign;
  pos.dice[1] = die2 * pos.sign;
  return pos;
}

inline void setName(Game& g, int side, const char16_t* name) {
  std::size_t i = 0;
  for (; name[i] && i < 9; ++i) g.options.name[side][i] = name[i];
  g.options.name[side][i] = 0;
}

// A fresh game with two human players named as the defaults and the cube
// in use, on a fresh headless host.
inline void freshGame(Game& g) {
  host::headless::reset();
  host::resetRandom(12345);
  initGame(g);
  setName(g, 0, u"Nuvra");
  setName(g, 1, u"User");
  g.options.cubeInUse = 1;
  g.options.crawfordRule = 1;
}

// Puts `pos` on the board as the position just rolled, in the moving state
// of its side.
inline void setMoving(Game& g, const Position& pos) {
  g.current = pos;
  copyPositionForSide(g.turnStart, pos);
  g.moveStep = 0;
  g.state = pos.side == 0 ? StateMoving0 : StateMoving1;
}

inline std::string utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c));
  return out;
}
