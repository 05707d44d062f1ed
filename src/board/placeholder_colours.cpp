// Temporary stand-ins until the colour schemes and images exist; their own
// sources replace this file.
#include "board/colours.h"

void applyColourScheme(int) {}
void rebuildBoardView() {}
void releaseBoardView() {}
