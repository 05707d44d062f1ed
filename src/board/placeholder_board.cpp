// Temporary stand-ins so that the game links before the board exists.
// The board's own sources replace this file.
#include "board/animation.h"

void animateCheckerMove(Game&, int, int) {}
void startCubeAnimation(Game&) {}
void onAnimationTimer(Game&) {}
void playCue(Game&, const char*) {}

int cubeMovingX = 0;
int cubeMovingY = 0;
