// The robot's cube and resignation decisions.
#pragma once

#include "app/session/session.h"

// The money-game thresholds that start-up sets: double above 0.36, not at
// 1.0 or above (too good), pass at 0.5 or above.
void initCubeThresholds(Session& game);

double matchEquity(int need, int oppNeed);
bool decideDouble(Session& game);
bool decideTake(Session& game);
bool decideResign(Session& game);
// Whether the robot, the side not to move, accepts the side to move's
// resignation of `points`: in money play when they are at least what it
// expects to win by playing on (the cube value times its cubeless equity,
// gammons not counting under the Jacoby rule with the cube centred); in a
// match when the match-winning chance they give is at least that of
// playing on.
bool acceptResignation(Session& game, int points);
double truncTenths(double x);
double truncHundredths(double x);
float truncPercent(double x);
