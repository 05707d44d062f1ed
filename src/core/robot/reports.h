// The Hint and Evaluate reports: the robot's advice and its estimates,
// shown to the player in message boxes.
#pragma once

#include <string>

#include "platform/platform.h"
#include "app/session/session.h"

// The Hint command: on roll, whether to double; doubled, whether to take;
// while a human moves, the robot plays the whole roll for them. Nothing in
// other states. The caller holds the game lock.
void hintReport(Session& game);
// A play in the usual notation, the mover's own point numbers ("8/5 6/5",
// "bar/22*", "4/off"): its moves (die 0: none) applied to `before` in turn.
std::string playText(const Position& before, const SingleMove moves[4]);
// After the Expert has played a hint for a human: its best few plays and
// their equities, in a message box captioned "Hint". Called by the worker
// with the game lock held (the box releases it while open).
void showExpertHint(Session& game, const Position& before);
// The Evaluate command: the six percentages for the side to move, without
// noise. It waits for a running search to finish rather than share the
// evaluator with it.
void evaluateReport(Session& game, host::Owner owner);
