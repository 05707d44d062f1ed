// Keys, touches and the left soft key of the human players.
#pragma once

#include "board/layout.h"

struct Game;

void onKey(Game& game, int key);
void onTouch(Game& game, BoardTarget target);
void onLeftSoftKey(Game& game);
