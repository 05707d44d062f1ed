// The match log being written: the session's log file, fed piece by piece
// as the match is played. Pieces that cannot be written whole set the
// session's logWriteFailed and play goes on.
#pragma once

namespace nuvra::app {

struct Session;

// Start-up: the log's counters start again, and the log is opened for
// appending when matches are stored.
void openMatchLog(Session& game);
// Store matches was turned on: the log is opened for appending unless it is
// open already.
void reopenMatchLog(Session& game);
// A new match: the score starts again and, when matches are stored, the
// last match's log is kept under a dated name and a new log begins.
void startMatchLog(Session& game);
void logGameStart(Session& game);
void logRoll(Session& game);
// Collects one checker's move of the turn in progress.
void logMove(Session& game, int from, int die);
void logTurnEnd(Session& game);
void logDouble(Session& game);
void logTake(Session& game);
void logDrop(Session& game);
void logGameEnd(Session& game, int winner, int points);
// Forgets the moves collected for the turn in progress (Undo).
void forgetTurnMoves(Session& game);

}  // namespace nuvra::app
