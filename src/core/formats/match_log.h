// The two-column match log.
#pragma once

#include "platform/platform.h"

struct Game;

// Start-up: the log's counters start again, and the log is opened for
// appending when matches are stored.
void openMatchLog(Game& game);
// Store matches was turned on: the log is opened for appending unless it is
// open already.
void reopenMatchLog(Game& game);
void startMatchLog(Game& game);
void logGameStart(Game& game);
void logRoll(Game& game);
void logMove(Game& game, int from, int die);
void logTurnEnd(Game& game);
void logDouble(Game& game);
void logTake(Game& game);
void logDrop(Game& game);
void logGameEnd(Game& game, int winner, int points);
// Forgets the moves collected for the turn in progress (Undo).
void forgetTurnMoves(Game& game);
