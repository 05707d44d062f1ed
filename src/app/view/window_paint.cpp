// The window's paint event draws the one game.
#include "app/view/paint.h"
#include "app/session/session.h"

void paintBoard(cairo_t* target) { paintBoard(game, target); }
