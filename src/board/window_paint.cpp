// The window's paint event draws the one game.
#include "board/paint.h"
#include "rules/game.h"

void paintBoard(cairo_t* target) { paintBoard(game, target); }
