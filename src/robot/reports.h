// The Hint and Evaluate reports: the robot's advice and its estimates,
// shown to the player in message boxes.
#pragma once

#include "host/host.h"
#include "rules/game.h"

// The Hint command: on roll, whether to double; doubled, whether to take;
// while a human moves, the robot plays the whole roll for them. Nothing in
// other states. The caller holds the game lock.
void hintReport(Game& game);
// The Evaluate command: the six percentages for the side to move, without
// noise. It waits for a running search to finish rather than share the
// evaluator with it.
void evaluateReport(Game& game, host::Owner owner);
