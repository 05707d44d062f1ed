// Temporary stand-ins so that the window links before the Hint and Evaluate
// reports exist. The reports' own sources replace this file.
#include "robot/reports.h"

void hintReport(Game&) {}
void evaluateReport(Game&, host::Owner) {}
