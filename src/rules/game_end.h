// The end of a game: points won, match scoring, the Crawford game, and the
// Scores and Pip Count reports.
#pragma once

#include "host/host.h"

struct Game;

int pointsWon(const Game& game, int winner, bool byPass, bool judgeResign);
void gameOver(Game& game, host::Owner owner, int winner, bool byPass,
              bool resigned);
void passDouble(Game& game);
void resign(Game& game, host::Owner owner);
void showScores(const Game& game, host::Owner owner);
void showPipCount(Game& game, host::Owner owner);
