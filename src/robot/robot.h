// The robot's move choice: a worker thread that searches the plays of a
// roll, plays the best one on the board and hands back to the game flow.
#pragma once

#include "rules/game.h"

// Starts the worker for the side to move. The caller holds the game lock
// and has set state 7 and the "Thinking" status.
void startRobotTurn(Game& game);
// The worker's procedure.
void robotTurn(Game& game);
void searchPlays(Game& game, int depth, Position& pos);
