// Temporary stand-ins so that the game links before the board exists.
// The board's own sources replace this file.
#include "board/animation.h"
#include "board/layout.h"

Anchor boardAnchor(int, int) { return {0, 0}; }
void animateCheckerMove(Game&, int, int) {}
void startCubeAnimation(Game&) {}
void onAnimationTimer(Game&) {}
void playCue(Game&, const char*) {}

#include "board/board_view.h"
ViewOptions viewOptions = {0, 0, 0, 0, 1, 1, 1022};
BoardView boardView;
int cubeMovingX = 0;
int cubeMovingY = 0;
BoardTarget hitTest(int, int) { return {99, 99}; }
void layoutBoard() {}
