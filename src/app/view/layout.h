// Board geometry: where every checker slot, die, cube and offer spot lies on
// the screen, and which point a touch lands on.
#pragma once

#include <cstdint>

#include "core/formats/options.h"

namespace nuvra::app {
using namespace nuvra::core;

// Codes for boardAnchor's point argument.
constexpr int AnchorBar = 99;
constexpr int OfferLeft = 95;
constexpr int OfferRight = 96;
// Codes for boardAnchor's slot argument.
constexpr int SlotCentre = 99;
constexpr int SlotCubeP2 = 98;
constexpr int SlotCubeP1 = 97;

extern ViewOptions viewOptions;

// Point numbers along the board's long edges, a desktop setting apart from
// the view options; the layout leaves a band for them beyond the bases of
// both rows. Off unless the program turns them on.
extern bool pointNumbersShown;

struct Anchor {
  int x;
  int y;
};

Anchor boardAnchor(int point, int slot);
// The centre of the number of point `point` (board index 1..24): in the
// number band, level with the point's column.
Anchor pointNumberAnchor(int point);

// The board location under a touch: a point 1..24 with zone 1, the bar
// column (99, 1) or the centre band (99, 99).
struct BoardTarget {
  std::int32_t point;
  std::int32_t zone;
};

BoardTarget hitTest(int x, int y);
// Lays the board out in a client area of width x height pixels.
void layoutBoard(int width, int height);

}  // namespace nuvra::app
