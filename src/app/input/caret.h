// The caret while a side moves: it settles on the nearest checker that can
// move, so that a key acts on a checker the player can see.
#pragma once

namespace nuvra::app {

struct Session;

// Where `game`'s caret settles: the nearest movable point to where it is,
// while a side is moving with dice left and the caret shown; otherwise
// where it is.
int settledCaret(const Session& game);
// Moves `game`'s caret to where it settles.
void settleCaret(Session& game);

}  // namespace nuvra::app
