// Temporary stand-ins so that the game links before the board exists.
// The board's own sources replace this file.
#include "board/animation.h"
#include "board/layout.h"

Anchor boardAnchor(int, int) { return {0, 0}; }
void animateCheckerMove(Game&, int, int) {}
void startCubeAnimation(Game&) {}
void onAnimationTimer(Game&) {}
void playCue(Game&, const char*) {}
