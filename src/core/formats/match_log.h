// The two-column match log.
#pragma once

#include "platform/platform.h"

struct Session;

// Start-up: the log's counters start again, and the log is opened for
// appending when matches are stored.
void openMatchLog(Session& game);
// Store matches was turned on: the log is opened for appending unless it is
// open already.
void reopenMatchLog(Session& game);
void startMatchLog(Session& game);
void logGameStart(Session& game);
void logRoll(Session& game);
void logMove(Session& game, int from, int die);
void logTurnEnd(Session& game);
void logDouble(Session& game);
void logTake(Session& game);
void logDrop(Session& game);
void logGameEnd(Session& game, int winner, int points);
// Forgets the moves collected for the turn in progress (Undo).
void forgetTurnMoves(Session& game);
