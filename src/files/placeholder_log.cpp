// Temporary stand-ins so that the game links before the match log exists.
// The match log's own sources replace this file.
#include "files/match_log.h"
#include "rules/game.h"

void openMatchLog(Game&) {}
void startMatchLog(Game& game) {
  game.scores[0] = game.scores[1] = 0;
  game.crawfordGame = 0;
}
void logGameStart(Game&) {}
void logRoll(Game&) {}
void logMove(Game&, int, int) {}
void logTurnEnd(Game&) {}
void logDouble(Game&) {}
void logTake(Game&) {}
void logDrop(Game&) {}
void logGameEnd(Game&, int, int) {}
void forgetTurnMoves(Game&) {}
