// Temporary stand-ins so that the window links before the key and touch
// input exists. The input's own sources replace this file.
#include "interaction/input.h"
#include "interaction/prompts.h"

void onKey(Game&, int) {}
void onTouch(Game&, BoardTarget) {}
void onLeftSoftKey(Game&) {}
void showHelp(Game&) {}
