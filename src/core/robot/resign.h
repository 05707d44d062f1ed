// The robot's resignations: when it gives up a game, and when it accepts
// the other side's.
#pragma once

#include "core/robot/robot.h"
#include "core/rules/match.h"

namespace nuvra::core {

// Whether the side to move resigns before it rolls.
bool decideResign(Robot& robot, const Match& match);
// Whether the robot, the side not to move, accepts the side to move's
// resignation of `points`: in money play when they are at least what it
// expects to win by playing on (the cube value times its cubeless equity,
// gammons not counting under the Jacoby rule with the cube centred); in a
// match when the match-winning chance they give is at least that of
// playing on.
bool acceptResignation(Robot& robot, const Match& match, int points);

}  // namespace nuvra::core
