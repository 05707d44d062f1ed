// The end of a game: points won, match scoring, the Crawford game, and the
// Scores and Pip Count reports.
#pragma once

#include "platform/platform.h"

struct Game;

int pointsWon(const Game& game, int winner, bool byPass, bool judgeResign);
// `conceded`, when above 0, is the number of points a resignation offered
// and the winner accepted; otherwise the points are counted from the board.
void gameOver(Game& game, host::Owner owner, int winner, bool byPass,
              bool resigned, int conceded = 0);
void passDouble(Game& game);
void resign(Game& game, host::Owner owner, int conceded = 0);
void showScores(const Game& game, host::Owner owner);
void showPipCount(Game& game, host::Owner owner);
