// Sessions for the tests of the flow and of the game's end.
#pragma once

#include "common/fixtures.h"
#include "common/layers.h"

// A fresh game with two human players, the cube in use and the Crawford
// rule, on a fresh headless host.
inline void freshRulesGame(Session& g) {
  freshGame(g, 12345);
  g.match.options.crawfordRule = 1;
}

// Puts `pos` on the board as the position just rolled, in the moving state
// of its side.
inline void setMoving(Session& g, const Position& pos) { setMoving(g.match, pos); }
