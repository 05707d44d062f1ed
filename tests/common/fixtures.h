// Positions, games and message accessors shared by the test programs.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/rules/unicode.h"
#include "core/rules/random.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "app/session/session.h"
#include "core/rules/position.h"

// No checkers anywhere, none borne off; `side` to move.
inline Position emptyPosition(int side) {
  Position pos;
  std::memset(&pos, 0, sizeof pos);
  resetPositionCaches(pos);
  setSideToMove(pos, side);
  return pos;
}

// A position from (index, signed count) pairs, positive for side 0, with
// `side` to move and the dice given as face values (0: not rolled); every
// checker not on the board counts as borne off. `counts` is any range of
// two-member records, so that tables of cases can hold their own.
template <class Counts>
Position makePosition(const Counts& counts, int side, int die1 = 0, int die2 = 0) {
  Position pos = emptyPosition(side);
  int on[2] = {0, 0};
  for (auto [index, count] : counts) {
    pos.points[index] = static_cast<std::int16_t>(count);
    if (count > 0) on[0] += count;
    if (count < 0) on[1] -= count;
  }
  pos.borneOff[0] = static_cast<std::int16_t>(15 - on[0]);
  pos.borneOff[1] = static_cast<std::int16_t>(15 - on[1]);
  pos.dice[0] = die1 * pos.sign;
  pos.dice[1] = die2 * pos.sign;
  return pos;
}

inline Position makePosition(std::initializer_list<std::pair<int, int>> counts, int side,
                             int die1 = 0, int die2 = 0) {
  return makePosition<std::initializer_list<std::pair<int, int>>>(counts, side, die1, die2);
}

// The starting position with `side` to move and the given dice.
inline Position startPosition(int side, int die1 = 0, int die2 = 0) {
  Position pos;
  std::memset(&pos, 0, sizeof pos);
  setStartPosition(pos, false);
  setSideToMove(pos, side);
  pos.dice[0] = die1 * pos.sign;
  pos.dice[1] = die2 * pos.sign;
  return pos;
}

// Sets a player's name, cut to the nine characters the record holds.
inline void setName(Session& g, int side, const char16_t* name) {
  std::size_t i = 0;
  for (; name[i] && i < 9; ++i) g.match.options.name[side][i] = name[i];
  g.match.options.name[side][i] = 0;
}

// A fresh game on a fresh headless host: two human players named "Nuvra"
// (side 0) and "User" (side 1), the cube in use, the random numbers from
// `seed`. The keypad device is chosen before the game is set up, as the
// host reports it at start.
inline void freshGame(Session& g, unsigned seed, bool keypadDevice = false) {
  host::headless::reset();
  if (keypadDevice) host::headless::setKeypadDevice(true);
  resetRandom(seed);
  initGame(g);
  setName(g, 0, u"Nuvra");
  setName(g, 1, u"User");
  g.match.options.cubeInUse = 1;
}

inline std::string utf8(const std::u16string& s) { return toUtf8(s); }

inline std::string softKey() { return utf8(host::headless::leftSoftKeyLabel()); }
inline std::string statusOf(const Session& g) { return utf8(std::u16string(g.statusText)); }

// The text and caption of the last message box shown, or "" when none was.
inline std::string lastMessage() {
  auto m = host::headless::messages();
  return m.empty() ? "" : utf8(m.back().text);
}
inline std::string lastCaption() {
  auto m = host::headless::messages();
  return m.empty() ? "" : utf8(m.back().caption);
}

// Puts the side of `pos` on roll through the flow (no opening roll).
inline void onRoll(Session& g, const Position& pos) {
  g.match.current = pos;
  g.match.openingRoll = 0;
  g.match.state = StateNoGame;
  enterState(g, pos.side == 0 ? StateOnRoll0 : StateOnRoll1);
}
