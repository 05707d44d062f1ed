// Checker and cube animations, the timed pause, and the sound cues.
#pragma once

#include "rules/game.h"

// Worker thread: slides the top checker of `from` by the signed `die`.
void animateCheckerMove(Game& game, int from, int die);
// Starts the cube's flight from (animFromX, animFromY) to (animToX, animToY);
// the caller has set afterAnimState and enters state 9.
void startCubeAnimation(Game& game);
// One tick of window timer 1.
void onAnimationTimer(Game& game);
// Plays "\piece.wav", "\dice.wav" or "\cube.wav" from the program folder.
void playCue(Game& game, const char* name);

constexpr const char* CuePiece = "\\piece.wav";
constexpr const char* CueDice = "\\dice.wav";
constexpr const char* CueCube = "\\cube.wav";

// Centre of the cube in flight; 0 when the cube is not moving.
extern int cubeMovingX;
extern int cubeMovingY;
