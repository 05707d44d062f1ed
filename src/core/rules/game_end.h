// The end of a game: points won, match scoring, the Crawford game, and the
// Scores and Pip Count reports.
#pragma once

#include "platform/platform.h"

struct Evaluator;
struct Match;
struct Session;

// The points `winner` scores if the game ended now. With `judgeResign` a
// gammon or backgammon that `judge` finds no longer possible is dropped.
int pointsWon(const Match& match, Evaluator& judge, int winner, bool byPass, bool judgeResign);
int pointsWon(const Session& game, int winner, bool byPass, bool judgeResign);
// `conceded`, when above 0, is the number of points a resignation offered
// and the winner accepted; otherwise the points are counted from the board.
void gameOver(Session& game, host::Owner owner, int winner, bool byPass,
              bool resigned, int conceded = 0);
void passDouble(Session& game);
void resign(Session& game, host::Owner owner, int conceded = 0);
void showScores(const Session& game, host::Owner owner);
void showPipCount(Session& game, host::Owner owner);
