// The robot's cube and resignation decisions.
#pragma once

#include "rules/game.h"

// The money-game thresholds that start-up sets: double above 0.36, not at
// 1.0 or above (too good), pass at 0.5 or above.
void initCubeThresholds(Game& game);

double matchEquity(int need, int oppNeed);
bool decideDouble(Game& game);
bool decideTake(Game& game);
bool decideResign(Game& game);
double truncTenths(double x);
double truncHundredths(double x);
float truncPercent(double x);
