// The Hint and Evaluate reports: the robot's advice and its estimates as
// the texts the player reads. Whoever shows them chooses how.
#pragma once

#include <string>

#include "core/robot/robot.h"
#include "core/rules/match.h"

namespace nuvra::core {

// The Hint on the cube: on roll, whether to double; doubled, whether to
// take; with the figures behind the advice. Empty in other states (while a
// side moves, the hint is a play: see rankPlays and expertHintText).
std::string cubeHintText(Robot& robot, Match& match);
// A play in the usual notation, the mover's own point numbers ("8/5 6/5",
// "bar/22*", "4/off"): its moves (die 0: none) applied to `before` in turn.
std::string playText(const Position& before, const SingleMove moves[4]);
// The Expert's best few plays from `before` and their equities, as
// rankPlays or the Expert's choice ranks them; empty when `count` is 0.
std::string expertHintText(const RankedPlay ranked[], int count, const Position& before);
// The Evaluate report: the six percentages for the side to move, without
// noise. It waits for a running search to finish rather than share the
// evaluator with it. `keypad` pads the figures with spaces instead of the
// tabs a desktop message box lines up.
std::string evaluateText(Robot& robot, const Match& match, bool keypad);

}  // namespace nuvra::core
