// Games for the rules tests.
#pragma once

#include "common/fixtures.h"

// A fresh game with two human players, the cube in use and the Crawford
// rule, on a fresh headless host.
inline void freshRulesGame(Game& g) {
  freshGame(g, 12345);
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
