// Positions and games for the input and prompt tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "board/layout.h"
#include "host/headless/headless.h"
#include "rules/game.h"
#include "rules/position.h"

// A position from (index, signed count) pairs with `side` to move and its
// dice rolled (face values); every checker not on the board is borne off.
inline Position boardOf(std::initializer_list<std::pair<int, int>> counts,
                        int side, int die1, int die2) {
  Position pos;
  std::memset(&pos, 0, sizeof pos);
  int on[2] = {0, 0};
  for (auto [index, count] : counts) {
    pos.points[index] = static_cast<std::int16_t>(count);
    on[count > 0 ? 0 : 1] += count > 0 ? count : -count;
  }
  pos.borneOff[0] = static_cast<std::int16_t>(15 - on[0]);
  pos.borneOff[1] = static_cast<std::int16_t>(15 - on[1]);
  resetPositionCaches(pos);
  setSideToMove(pos, side);
  pos.dice[0] = die1 * pos.sign;
  pos.dice[1] = die2 * pos.sign;
  return pos;
}

// The starting position with `side` to move and the given dice.
inline Position startOf(int side, int die1, int die2) {
  Position pos;
  std::memset(&pos, 0, sizeof pos);
  setStartPosition(pos, false);
  setSideToMove(pos, side);
  pos.dice[0] = die1 * pos.sign;
  pos.dice[1] = die2 * pos.sign;
  return pos;
}

inline void nameSide(Game& g, int side, const char16_t* name) {
  std::size_t i = 0;
  for (; name[i] && i < 9; ++i) g.options.name[side][i] = name[i];
  g.options.name[side][i] = 0;
}

// Two human players, "Nuvra" (side 0) and "User" (side 1), money play with
// the cube, sound on, a horizontal board; a fresh headless host on the
// keypad device.
inline void freshHumanGame(Game& g) {
  host::headless::reset();
  host::headless::setKeypadDevice(true);
  host::resetRandom(4242);
  initGame(g);
  nameSide(g, 0, u"Nuvra");
  nameSide(g, 1, u"User");
  g.options.cubeInUse = 1;
  g.options.soundOn = 1;
  viewOptions = ViewOptions{};
}

// Puts `pos` on the board just rolled, with its side moving and the caret
// where the flow would place it.
inline void moving(Game& g, const Position& pos) {
  g.current = pos;
  copyPositionForSide(g.turnStart, pos);
  g.moveStep = 0;
  g.openingRoll = 0;
  g.state = pos.side == 0 ? StateMoving0 : StateMoving1;
  placeCaret(g);
}

// Puts the side of `pos` on roll through the flow (no opening roll).
inline void onRoll(Game& g, const Position& pos) {
  g.current = pos;
  g.openingRoll = 0;
  g.state = StateNoGame;
  enterState(g, pos.side == 0 ? StateOnRoll0 : StateOnRoll1);
}

inline std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c));
  return out;
}

inline std::string softKey() { return narrow(host::headless::leftSoftKeyLabel()); }
inline std::string statusOf(const Game& g) { return narrow(std::u16string(g.statusText)); }

inline int pieceSounds() {
  int n = 0;
  for (const std::string& w : host::headless::playedWaves())
    if (w.size() >= 9 && w.compare(w.size() - 9, 9, "piece.wav") == 0) ++n;
  return n;
}
