// The window's paint event draws the one game.
#include "app/view/paint.h"
#include "core/rules/flow.h"

void paintBoard(cairo_t* target) { paintBoard(game, target); }
