// Games for the input and prompt tests.
#pragma once

#include <string>

#include "app/view/layout.h"
#include "common/fixtures.h"

// Two human players, "Nuvra" (side 0) and "User" (side 1), money play with
// the cube, sound on, a horizontal board; a fresh headless host on the
// keypad device.
inline void freshHumanGame(Game& g) {
  freshGame(g, 4242, true);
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

inline int pieceSounds() {
  int n = 0;
  for (const std::string& w : host::headless::playedWaves())
    if (w.size() >= 9 && w.compare(w.size() - 9, 9, "piece.wav") == 0) ++n;
  return n;
}
