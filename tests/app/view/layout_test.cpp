// Board geometry: cell grid, anchors and hit-testing in every orientation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/view/board_view.h"
#include "app/view/layout.h"
#include "app/shell/globals.h"
#include "common/layers.h"

namespace {

struct Orientation {
  const char* name;
  bool vertical;
  bool leftHanded;
  bool clockwise;
};

constexpr Orientation AllOrientations[] = {
    {"horizontal clockwise", false, false, true},
    {"horizontal anticlockwise", false, false, false},
    // Left-handedness has no effect on a horizontal board.
    {"horizontal left-handed clockwise", false, true, true},
    {"vertical clockwise", true, false, true},
    {"vertical anticlockwise", true, false, false},
    {"vertical left-handed clockwise", true, true, true},
    {"vertical left-handed anticlockwise", true, true, false},
};

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRect_ = clientRect;
    savedOptions_ = viewOptions;
  }
  void TearDown() override {
    clientRect = savedRect_;
    viewOptions = savedOptions_;
    layoutBoard(clientRect.right, clientRect.bottom);
  }

  static void lay(int width, int height, const Orientation& o, bool overlap) {
    clientRect = {0, 0, width, height};
    viewOptions.vertical = o.vertical;
    viewOptions.leftHanded = o.leftHanded;
    viewOptions.clockwise = o.clockwise;
    viewOptions.overlap = overlap;
    layoutBoard(clientRect.right, clientRect.bottom);
  }

 private:
  ClientRect savedRect_;
  ViewOptions savedOptions_;
};

bool isAllowedTarget(BoardTarget t) {
  if (t.point >= 1 && t.point <= 24) return t.zone == 1;
  return t.point == 99 && (t.zone == 1 || t.zone == 99);
}

TEST_F(LayoutTest, CellAndMarginsFollowTheArea) {
  struct Case {
    int width, height;
    bool vertical, overlap;
    int cell, lengthMargin, breadthMargin, spacious;
  };
  const Case cases[] = {
      {240, 268, false, false, 9, 1, 33, 1},
      {240, 268, false, true, 9, 1, 33, 1},
      {240, 268, true, false, 10, 2, 8, 1},
      {240, 268, true, true, 10, 2, 8, 1},
      {176, 180, false, false, 6, 8, 22, 1},
      // Overlap enlarges the cell; the board then spills 3 pixels past
      // both ends and there is no room to spare.
      {176, 180, false, true, 7, -3, 13, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) +
                 (k.vertical ? " vertical" : " horizontal") +
                 (k.overlap ? " overlap" : ""));
    lay(k.width, k.height, {"", k.vertical, false, true}, k.overlap);
    EXPECT_EQ(boardView.boardLength, k.vertical ? k.height : k.width);
    EXPECT_EQ(boardView.boardBreadth, k.vertical ? k.width : k.height);
    EXPECT_EQ(boardView.cell, k.cell);
    EXPECT_EQ(boardView.lengthMargin, k.lengthMargin);
    EXPECT_EQ(boardView.breadthMargin, k.breadthMargin);
    EXPECT_EQ(boardView.spacious, k.spacious);
    EXPECT_EQ(boardView.spotRadius, k.cell / 4);
  }
}

TEST_F(LayoutTest, RebuildWithOverlapClearsSpacious) {
  lay(176, 180, AllOrientations[0], false);
  ASSERT_EQ(boardView.spacious, 1);
  lay(176, 180, AllOrientations[0], true);
  EXPECT_EQ(boardView.spacious, 0);
  EXPECT_EQ(boardView.lengthMargin, -3);
}

TEST_F(LayoutTest, TinyAreaStillHasACellAndTouchesStayOnTheBoard) {
  lay(12, 10, AllOrientations[0], false);
  EXPECT_GE(boardView.cell, 1);
  for (int x = 0; x < 40; x += 3)
    for (int y = 0; y < 40; y += 3) EXPECT_TRUE(isAllowedTarget(hitTest(x, y)));
}

TEST_F(LayoutTest, AnchorsOfTheHorizontalClockwiseBoard) {
  // c = 9, mL = 1, mS = 33 on a 240 x 268 area.
  lay(240, 268, AllOrientations[0], false);
  struct Case {
    int point, slot, x, y;
  };
  const Case cases[] = {
      {1, 1, 10, 42},      {6, 1, 100, 42},    {7, 1, 140, 42},
      {12, 1, 230, 42},    {13, 1, 230, 226},  {24, 5, 10, 154},
      {25, 1, 120, 105},   {0, 3, 120, 199},   {AnchorBar, SlotCentre, 120, 134},
      {AnchorBar, SlotCubeP2, 120, 42},        {AnchorBar, SlotCubeP1, 120, 226},
      {OfferLeft, SlotCentre, 60, 134},        {OfferRight, SlotCentre, 180, 134},
      {1, SlotCentre, 10, 134},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("point " + std::to_string(k.point) + " slot " +
                 std::to_string(k.slot));
    Anchor a = boardAnchor(k.point, k.slot);
    EXPECT_EQ(a.x, k.x);
    EXPECT_EQ(a.y, k.y);
  }
}

TEST_F(LayoutTest, HitTestInvertsEveryCheckerAnchor) {
  struct Area {
    int width, height;
    bool overlap;
  };
  const Area areas[] = {{240, 268, false}, {176, 180, true}, {800, 480, true}};
  for (const Area& area : areas) {
    for (const Orientation& o : AllOrientations) {
      lay(area.width, area.height, o, area.overlap);
      for (int p = 1; p <= 24; ++p) {
        for (int k = 1; k <= 5; ++k) {
          Anchor a = boardAnchor(p, k);
          BoardTarget t = hitTest(a.x, a.y);
          ASSERT_EQ(t.point, p) << o.name << " " << area.width << "x"
                                << area.height << " slot " << k;
          ASSERT_EQ(t.zone, 1) << o.name << " point " << p << " slot " << k;
        }
      }
    }
  }
}

TEST_F(LayoutTest, TouchesOnBarAndCentreBand) {
  lay(240, 268, AllOrientations[0], false);
  struct Case {
    int x, y, point, zone;
  };
  const Case cases[] = {
      {10, 50, 1, 1},
      {120, 50, 99, 1},
      {10, 130, 99, 99},
      // The bar column wins where it crosses the centre band.
      {120, 130, 99, 1},
      // Both limits of the bar and of the band belong to them.
      {109, 50, 99, 1},
      {131, 50, 99, 1},
      {108, 50, 6, 1},
      {132, 50, 7, 1},
      {10, 123, 99, 99},
      {10, 145, 99, 99},
      {10, 122, 1, 1},
      {10, 146, 24, 1},
  };
  for (const Case& k : cases) {
    BoardTarget t = hitTest(k.x, k.y);
    EXPECT_EQ(t.point, k.point) << "touch " << k.x << "," << k.y;
    EXPECT_EQ(t.zone, k.zone) << "touch " << k.x << "," << k.y;
  }
}

TEST_F(LayoutTest, TouchesBeyondTheOutermostColumnsTakeTheOutermostPoint) {
  // An 800 x 268 area leaves wide margins at both ends of the board.
  lay(800, 268, AllOrientations[0], false);
  const int c = boardView.cell;
  const int mL = boardView.lengthMargin;
  ASSERT_GT(mL, 4 * c);
  struct Case {
    int x, y, point;
  };
  const Case cases[] = {
      {mL - 1, 50, 1},           // just outside, within two cells
      {mL - 2 * c + 1, 50, 1},
      {mL - 2 * c, 50, 1},       // two cells out and beyond
      {0, 50, 1},
      {0, 200, 24},
      {800 - mL + 1, 50, 12},
      {799, 50, 12},
      {799, 200, 13},
      {65535, 65535, 13},        // the largest coordinates a touch carries
      {0, 65535, 24},
  };
  for (const Case& k : cases) {
    BoardTarget t = hitTest(k.x, k.y);
    EXPECT_EQ(t.point, k.point) << "touch " << k.x << "," << k.y;
    EXPECT_EQ(t.zone, 1) << "touch " << k.x << "," << k.y;
  }
}

TEST_F(LayoutTest, EveryTouchGivesOneOfTheThreeKindsOfTarget) {
  for (const Orientation& o : AllOrientations) {
    lay(800, 480, o, true);
    for (int x = 0; x <= 1000; x += 7) {
      for (int y = 0; y <= 1000; y += 7) {
        BoardTarget t = hitTest(x, y);
        ASSERT_TRUE(isAllowedTarget(t))
            << o.name << " touch " << x << "," << y << " gave " << t.point
            << "," << t.zone;
      }
    }
    for (int v : {0, 65535}) {
      for (int w : {0, 65535}) EXPECT_TRUE(isAllowedTarget(hitTest(v, w)));
    }
  }
}

TEST_F(LayoutTest, QuartersLandWhereThePlayerExpectsThem) {
  // For each orientation: the screen quadrant (sign of x and y relative to
  // the centre of the area) of the outermost points 1, 12, 13 and 24, and of
  // the bar stacks of side 0 (25) and side 1 (0).
  struct Quadrant {
    int sx, sy;
  };
  struct Case {
    Orientation o;
    Quadrant p1, p12, p13, p24;
    Quadrant bar25, bar0;  // 0 on the axis the bar runs along
  };
  const Quadrant TL{-1, -1}, TR{1, -1}, BL{-1, 1}, BR{1, 1};
  const Quadrant Up{0, -1}, Down{0, 1}, Left{-1, 0}, Right{1, 0};
  const Case cases[] = {
      {AllOrientations[0], TL, TR, BR, BL, Up, Down},
      {AllOrientations[1], TR, TL, BL, BR, Up, Down},
      {AllOrientations[3], TR, BR, BL, TL, Right, Left},
      {AllOrientations[4], BR, TR, TL, BL, Right, Left},
      {AllOrientations[5], BL, TL, TR, BR, Left, Right},
      {AllOrientations[6], TL, BL, BR, TR, Left, Right},
  };
  const int width = 300;
  const int height = 320;
  const int cx = width / 2;
  const int cy = height / 2;
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  auto checkQuadrant = [&](int point, int slot, Quadrant q) {
    Anchor a = boardAnchor(point, slot);
    if (q.sx != 0) {
      EXPECT_EQ(sign(a.x - cx), q.sx) << "point " << point;
    }
    if (q.sy != 0) {
      EXPECT_EQ(sign(a.y - cy), q.sy) << "point " << point;
    }
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.o.name);
    lay(width, height, k.o, false);
    const int outer[4] = {1, 12, 13, 24};
    const int inner[4] = {6, 7, 18, 19};
    const Quadrant quads[4] = {k.p1, k.p12, k.p13, k.p24};
    for (int i = 0; i < 4; ++i) {
      checkQuadrant(outer[i], 1, quads[i]);
      checkQuadrant(inner[i], 5, quads[i]);
      // The outermost point lies at the end of the board, and stacks grow
      // from the board's edge towards the centre band.
      Anchor out = boardAnchor(outer[i], 1);
      Anchor in = boardAnchor(inner[i], 1);
      Anchor top = boardAnchor(outer[i], 5);
      if (k.o.vertical) {
        EXPECT_GT(std::abs(out.y - cy), std::abs(in.y - cy)) << outer[i];
        EXPECT_LT(std::abs(top.x - cx), std::abs(out.x - cx)) << outer[i];
      } else {
        EXPECT_GT(std::abs(out.x - cx), std::abs(in.x - cx)) << outer[i];
        EXPECT_LT(std::abs(top.y - cy), std::abs(out.y - cy)) << outer[i];
      }
    }
    checkQuadrant(25, 1, k.bar25);
    checkQuadrant(0, 1, k.bar0);
    // Bar stacks grow from the centre band outwards.
    Anchor first = boardAnchor(25, 1);
    Anchor third = boardAnchor(25, 3);
    if (k.o.vertical) {
      EXPECT_LT(std::abs(first.x - cx), std::abs(third.x - cx));
    } else {
      EXPECT_LT(std::abs(first.y - cy), std::abs(third.y - cy));
    }
  }
}

TEST_F(LayoutTest, OfferSpotsStayAtAQuarterOfTheLength) {
  for (const Orientation& o : AllOrientations) {
    SCOPED_TRACE(o.name);
    lay(300, 320, o, false);
    const int L = boardView.boardLength;
    Anchor left = boardAnchor(OfferLeft, SlotCentre);
    Anchor right = boardAnchor(OfferRight, SlotCentre);
    Anchor cube = boardAnchor(AnchorBar, SlotCentre);
    EXPECT_EQ(o.vertical ? left.y : left.x, L / 4);
    EXPECT_EQ(o.vertical ? right.y : right.x, (3 * L) / 4);
    // Across the board the offered cube sits on the centre band.
    EXPECT_EQ(o.vertical ? left.x : left.y, o.vertical ? cube.x : cube.y);
    EXPECT_EQ(o.vertical ? right.x : right.y, o.vertical ? cube.x : cube.y);
  }
}

TEST_F(LayoutTest, LeftHandedMirrorsTheDiceButNotTheOfferSpot) {
  // Side 0's dice lie at points 2 and 4 (clockwise): on the same half as its
  // offer spot in every orientation but the vertical left-handed one.
  for (const Orientation& o : AllOrientations) {
    if (!o.clockwise) continue;
    SCOPED_TRACE(o.name);
    lay(300, 320, o, false);
    const int half = boardView.boardLength / 2;
    Anchor die = boardAnchor(2, SlotCentre);
    Anchor offer = boardAnchor(OfferLeft, SlotCentre);
    const int dieAlong = o.vertical ? die.y : die.x;
    const int offerAlong = o.vertical ? offer.y : offer.x;
    const bool sameHalf = (dieAlong < half) == (offerAlong < half);
    EXPECT_EQ(sameHalf, !(o.vertical && o.leftHanded));
  }
}

}  // namespace
