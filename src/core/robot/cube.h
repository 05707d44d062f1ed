// The robot's cube and resignation decisions on a match's current
// position, at the robot's level in that match.
#pragma once

#include "core/robot/robot.h"
#include "core/rules/match.h"

namespace nuvra::core {

// The money-game thresholds that start-up sets: double above 0.36, not at
// 1.0 or above (too good), pass at 0.5 or above.
void initCubeThresholds(Robot& robot, Match& match);

double matchEquity(int need, int oppNeed);
// Whether the side to move doubles. In match play it also leaves the
// figures the Hint shows in the robot (noDoubleEquity, the take and pass
// equities, alreadyForMatch).
bool decideDouble(Robot& robot, const Match& match);
// Whether the side not to move takes the side to move's double. A money
// take raises the match's double point (the game file keeps it).
bool decideTake(Robot& robot, Match& match);
double truncTenths(double x);
double truncHundredths(double x);
float truncPercent(double x);

}  // namespace nuvra::core
