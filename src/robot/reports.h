// The Hint and Evaluate reports.
#pragma once

#include "host/host.h"

struct Game;

void hintReport(Game& game);
void evaluateReport(Game& game, host::Owner owner);
