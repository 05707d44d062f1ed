// The robot's cube and resignation decisions.
#pragma once

#include "rules/game.h"

double matchEquity(int need, int oppNeed);
bool decideDouble(Game& game);
bool decideTake(Game& game);
bool decideResign(Game& game);
double truncTenths(double x);
double truncHundredths(double x);
float truncPercent(double x);
