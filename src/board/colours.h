// Colour schemes and the prepared images of the board view.
#pragma once

// Applies the colour scheme with command number 1022..1026 to the board
// view's colours (unknown numbers leave them unchanged).
void applyColourScheme(int scheme);
// Lays the board out again and rebuilds every prepared image.
void rebuildBoardView();
// Releases every prepared image.
void releaseBoardView();
