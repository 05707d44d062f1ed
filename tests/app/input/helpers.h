// Games for the input and prompt tests.
#pragma once

#include <string>

#include "app/view/layout.h"
#include "common/fixtures.h"
#include "common/layers.h"

// Two human players, "Nuvra" (side 0) and "User" (side 1), money play with
// the cube, sound on, a horizontal board; a fresh headless host on the
// keypad device.
inline void freshHumanGame(Session& g) {
  freshGame(g, 4242, true);
  g.match.options.soundOn = 1;
  viewOptions = ViewOptions{};
}

// Puts `pos` on the board just rolled, with its side moving and the caret
// where the flow would place it.
inline void moving(Session& g, const Position& pos) {
  g.match.current = pos;
  copyPositionForSide(g.match.turnStart, pos);
  g.match.moveStep = 0;
  g.match.openingRoll = 0;
  g.match.state = pos.side == 0 ? StateMoving0 : StateMoving1;
  placeCaret(g);
}

inline int pieceSounds() {
  int n = 0;
  for (const std::string& w : platform::headless::playedWaves())
    if (w.size() >= 9 && w.compare(w.size() - 9, 9, "piece.wav") == 0) ++n;
  return n;
}
