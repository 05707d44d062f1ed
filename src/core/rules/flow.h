// The state machine that leads a game from roll to roll.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/rules/position.h"

#include "core/rules/match.h"
#include "app/session/session.h"

void initGame(Session& game);
void enterState(Session& game, int newState);
int rollDie(Session& game);
bool mayDouble(const Match& match);
bool mayDouble(const Session& game);
void offerDouble(Session& game);
void acceptDouble(Session& game);
void endTurn(Session& game);
void undoMove(Session& game);
void playOut(Session& game);
void restoreRobotFlags(Session& game);
void startNewGame(Session& game);
void startNewMatch(Session& game, host::Owner owner, int length);

// Sets the status text shown on the board ("" to clear).
void setStatusText(Session& game, const char16_t* text);

// Cube after a take: twice the old value, owned by the taker.
void takeCube(Session& game);
