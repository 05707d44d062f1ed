// Board geometry: the cell grid, the screen position of every slot, die,
// cube and offer spot, and the point under a touch.
//
// Everything is first worked out in the board frame, X along the board's
// length (0..L) and Y across it (0..S), unmirrored; the view options then
// mirror it along or across and, in vertical mode, swap the axes.
#include "app/view/layout.h"

#include <algorithm>

#include "app/view/board_view.h"

namespace nuvra::app {

ViewOptions viewOptions = {0, 0, 0, 0, 1, 1, 1022};
bool pointNumbersShown = false;
BoardView boardView;

namespace {

// The thinnest band in which digits stay readable.
constexpr int MinNumberBand = 10;

}  // namespace

void layoutBoard(int width, int height) {
  const int length = viewOptions.vertical ? height : width;
  const int breadth = viewOptions.vertical ? width : height;
  boardView.boardLength = length;
  boardView.boardBreadth = breadth;

  // With overlap the board may spill 4 pixels past each edge of the area.
  const int grow = viewOptions.overlap ? 8 : 0;
  int cell = std::min((length + grow) / 26, (breadth + grow) / 22);
  int numberBand = 0;
  if (pointNumbersShown) {
    // A band of a cell (at least MinNumberBand) beyond each row's bases,
    // plus the 2 pixels a spacious board takes back. The breadth gets no
    // overlap: a number cut by the window's edge could not be read.
    cell = std::min((length + grow) / 26, (breadth - 4) / 24);
    if (cell < MinNumberBand)
      cell = std::min((length + grow) / 26, (breadth - 4 - 2 * MinNumberBand) / 22);
    numberBand = std::max(cell, MinNumberBand);
  }
  // An area too small for the board still gets a cell of one pixel, so that
  // nothing downstream divides by zero.
  if (cell < 1) cell = 1;
  boardView.cell = cell;

  int lengthMargin = (length - 26 * cell) / 2;
  int breadthMargin = (breadth - 22 * cell) / 2;
  boardView.spacious = 0;
  if (lengthMargin > 2 && breadthMargin > 2) {
    // Room to spare: the bar and the centre band widen by 4 pixels and the
    // dice and cube grow by a pixel on every side.
    boardView.spacious = 1;
    lengthMargin -= 2;
    breadthMargin -= 2;
  }
  boardView.lengthMargin = lengthMargin;
  boardView.breadthMargin = breadthMargin;
  boardView.spotRadius = cell / 4;
  boardView.numberBand = numberBand;
}

namespace {

// A place in the board frame to the screen: mirrored along the length for
// the high half, the direction of play and the left-handed turn, across
// for the far row and the right-handed turn, and turned in vertical mode.
Anchor toScreen(int x0, int y0, bool highHalf, bool farRow, bool offerSpot) {
  const int length = boardView.boardLength;
  const int breadth = boardView.boardBreadth;
  const bool vertical = viewOptions.vertical != 0;
  const bool leftHanded = vertical && viewOptions.leftHanded != 0;
  const bool mirrorAlong =
      (highHalf != !viewOptions.clockwise) != leftHanded;
  const bool mirrorAcross = farRow != (vertical && !leftHanded);

  // The offer spots belong to a side, not to a direction of play: they stay
  // put whatever the orientation.
  const int x = (mirrorAlong && !offerSpot) ? length - x0 : x0;
  const int y = mirrorAcross ? breadth - y0 : y0;
  if (vertical) return {y, x};
  return {x, y};
}

// Point 1..24's column n (1..6, from the board's outer end) and its
// quarter.
int pointColumn(int point, bool& highHalf, bool& farRow) {
  highHalf = point >= 7 && point <= 18;
  farRow = point >= 13;
  if (point <= 6) return point;
  if (point <= 12) return 13 - point;
  if (point <= 18) return point - 12;
  return 25 - point;
}

}  // namespace

Anchor boardAnchor(int point, int slot) {
  const int length = boardView.boardLength;
  const int breadth = boardView.boardBreadth;
  const int c = boardView.cell;
  const int mL = boardView.lengthMargin;
  const int mS = boardView.breadthMargin;

  int x0 = 0;
  int y0 = mS + (2 * slot - 1) * c;
  bool highHalf = false;
  bool farRow = false;
  bool offerSpot = false;

  if (point >= 1 && point <= 24) {
    const int column = pointColumn(point, highHalf, farRow);
    x0 = mL + (2 * column - 1) * c;
  } else if (point == 25 || point == 0) {
    // Bar stacks grow from the centre band outwards.
    x0 = length / 2;
    y0 = mS + (10 - 2 * slot) * c;
    farRow = point == 0;
  } else if (point == AnchorBar) {
    x0 = length / 2;
  } else if (point == OfferLeft) {
    x0 = length / 4;
    offerSpot = true;
  } else if (point == OfferRight) {
    x0 = (3 * length) / 4;
    offerSpot = true;
  }

  if (slot == SlotCentre) {
    y0 = breadth / 2;
  } else if (slot == SlotCubeP2) {
    y0 = mS + c;
  } else if (slot == SlotCubeP1) {
    y0 = mS + c;
    farRow = true;
  }

  return toScreen(x0, y0, highHalf, farRow, offerSpot);
}

Anchor pointNumberAnchor(int point) {
  if (point < 1 || point > 24) point = 1;
  bool highHalf, farRow;
  const int column = pointColumn(point, highHalf, farRow);
  const int x0 = boardView.lengthMargin + (2 * column - 1) * boardView.cell;
  const int y0 = boardView.breadthMargin - (boardView.numberBand + 1) / 2;
  return toScreen(x0, y0, highHalf, farRow, false);
}

// Touches beyond the outermost point columns (the side margins of a wide
// board) count as the outermost point of their row, whatever their distance:
// near the board that is what the player aimed at, and farther out no other
// target is any closer.
BoardTarget hitTest(int x, int y) {
  const int length = boardView.boardLength;
  const int breadth = boardView.boardBreadth;
  const int c = boardView.cell;
  const int mL = boardView.lengthMargin;
  const int mS = boardView.breadthMargin;
  if (c <= 0) return {99, 99};  // no layout yet

  int bx;
  int by;
  if (!viewOptions.vertical) {
    bx = x;
    by = y;
  } else if (!viewOptions.leftHanded) {
    bx = y;
    by = breadth - x;
  } else {
    bx = length - y;
    by = x;
  }
  if (!viewOptions.clockwise) bx = length - bx;

  bool highHalf;
  if (bx < mL + 12 * c) {
    highHalf = false;
  } else if (bx > length - mL - 12 * c) {
    highHalf = true;
  } else {
    return {99, 1};
  }

  bool farRow;
  if (by < mS + 10 * c) {
    farRow = false;
  } else if (by > breadth - mS - 10 * c) {
    farRow = true;
  } else {
    return {99, 99};
  }

  int q = highHalf ? (length - mL - bx) / (2 * c) : (bx - mL) / (2 * c);
  q = std::max(q, 0);
  int pointNumber;
  if (!highHalf && !farRow) {
    pointNumber = q + 1;
  } else if (highHalf && !farRow) {
    pointNumber = 12 - q;
  } else if (!highHalf && farRow) {
    pointNumber = 24 - q;
  } else {
    pointNumber = 13 + q;
  }
  return {pointNumber, 1};
}

}  // namespace nuvra::app
