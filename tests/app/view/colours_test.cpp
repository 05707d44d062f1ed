// Colour schemes, shading, checker textures and the prepared images.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/rules/random.h"
#include "app/view/board_view.h"
#include "app/view/colours.h"
#include "app/view/layout.h"
#include "app/view/pixels.h"
#include "platform/platform.h"
#include "app/shell/globals.h"
#include "platform/cairo/cairo_canvas.h"
#include "small_board.h"
#include "common/layers.h"

namespace {

using BoardImagesTest = SmallBoardTest;

// The initialisers below fill the fields by position, and p2Checker comes before p1Checker. All
// are the same type, so a swapped pair would still compile.
struct SchemeCase {
  int scheme;
  Colour board, pointA, pointB, p2Checker, p1Checker, used, background;
};

TEST_F(BoardImagesTest, EachSchemeSetsItsColours) {
  const SchemeCase cases[] = {
      {SchemeClassic, rgb(64, 156, 64), rgb(255, 255, 255), rgb(0, 0, 0), rgb(221, 221, 51),
       rgb(221, 51, 51), rgb(0, 102, 0), rgb(16, 140, 16)},
      {SchemeContemporary, rgb(156, 156, 156), rgb(0, 0, 0), rgb(255, 255, 255),
       rgb(217, 64, 121), rgb(36, 50, 204), rgb(128, 128, 128), rgb(172, 172, 172)},
      {SchemeWood, rgb(228, 208, 160), rgb(153, 102, 51), rgb(204, 102, 0), rgb(51, 34, 17),
       rgb(255, 238, 221), rgb(204, 180, 158), rgb(220, 190, 150)},
      {SchemeBlues, rgb(204, 204, 255), rgb(172, 172, 255), rgb(140, 140, 255),
       rgb(238, 238, 255), rgb(36, 50, 204), rgb(140, 140, 255), rgb(164, 172, 255)},
      {SchemePinks, rgb(255, 153, 204), rgb(255, 204, 204), rgb(204, 51, 153),
       rgb(238, 221, 204), rgb(204, 0, 51), rgb(221, 119, 170), rgb(255, 128, 172)},
  };
  for (const SchemeCase& k : cases) {
    SCOPED_TRACE(k.scheme);
    // No rebuild is needed here: the scheme's colours can be read from boardView.images as soon as
    // this returns.
    applyColourScheme(k.scheme);
    const BoardImages& im = boardView.images;
    EXPECT_EQ(im.boardColour, k.board);
    EXPECT_EQ(im.pointColourA, k.pointA);
    EXPECT_EQ(im.pointColourB, k.pointB);
    EXPECT_EQ(im.p2CheckerColour, k.p2Checker);
    EXPECT_EQ(im.p1CheckerColour, k.p1Checker);
    EXPECT_EQ(im.usedColour, k.used);
    EXPECT_EQ(im.backgroundColour, k.background);
    // A die of either side must never look used.
    EXPECT_NE(im.p2CheckerColour, im.p1CheckerColour);
    EXPECT_NE(im.p2CheckerColour, im.usedColour);
    EXPECT_NE(im.p1CheckerColour, im.usedColour);
  }
}

TEST_F(BoardImagesTest, UnknownSchemeLeavesTheColours) {
  applyColourScheme(SchemeWood);
  // A copy, not a reference, so that it keeps the Wood colours whatever the calls below do. All
  // the numbers are compared with this one snapshot, so a colour changed by one of them would also
  // show up in the passes after it.
  const BoardImages before = boardView.images;
  for (int scheme : {0, 1021, 1027, 40001, -1022}) {
    applyColourScheme(scheme);
    const BoardImages& im = boardView.images;
    EXPECT_EQ(im.boardColour, before.boardColour) << scheme;
    EXPECT_EQ(im.statusTextColour, before.statusTextColour) << scheme;
    EXPECT_EQ(im.cubeTextColour, before.cubeTextColour) << scheme;
    EXPECT_EQ(im.backgroundColour, before.backgroundColour) << scheme;
  }
}

// Each channel stops at its own limit without touching the others. With 32 added, 240 would become
// 272 and stays at 255, while 20 becomes 52; with 32 taken away, 20 stops at 0 and 240 becomes
// 208.
TEST(ShadeColour, AddsToEveryChannelAndClamps) {
  struct Case {
    Colour in;
    int delta;
    Colour out;
  } cases[] = {
      {rgb(240, 20, 128), 32, rgb(255, 52, 160)},
      {rgb(240, 20, 128), -32, rgb(208, 0, 96)},
      {rgb(0, 0, 0), -32, rgb(0, 0, 0)},
      {rgb(255, 255, 255), 64, rgb(255, 255, 255)},
      {rgb(1, 2, 3), 0, rgb(1, 2, 3)},
  };
  for (const Case& k : cases) EXPECT_EQ(shadeColour(k.in, k.delta), k.out) << k.delta;
}

TEST_F(BoardImagesTest, TextureIsGrainedShadesWithBlackEnds) {
  const int n = 26;
  Image* texture = newImage(n, n);
  // Distinct channels show whether red, green and blue keep their roles.
  const Colour base = rgb(180, 110, 40);
  makeCheckerTexture(texture, base);
  // The first and last pixels are the black ends, which the loop below skips because they lie
  // outside the shade limits.
  EXPECT_EQ(pixelAt(texture, 0, 0), 0u);
  EXPECT_EQ(pixelAt(texture, n - 1, n - 1), 0u);
  int distinct = 0;
  Colour last = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if ((x == 0 && y == 0) || (x == n - 1 && y == n - 1)) continue;
      const Colour p = pixelAt(texture, x, y);
      // Mixtures of base - 32 .. base + 64 (less a little truncation).
      EXPECT_GE(redOf(p), 180 - 32 - 2);
      EXPECT_LE(redOf(p), 180 + 64);
      EXPECT_GE(greenOf(p), 110 - 32 - 2);
      EXPECT_LE(greenOf(p), 110 + 64);
      EXPECT_GE(blueOf(p), 40 - 32 - 2);
      EXPECT_LE(blueOf(p), 40 + 64);
      // The ranges overlap, so a value of 150 would pass as red or as green. Comparing the
      // channels within one pixel catches a swap that the limits alone would let through.
      EXPECT_GT(redOf(p), greenOf(p));
      EXPECT_GT(greenOf(p), blueOf(p));
      // Counts changes from one visited pixel to the next, not different colours. A flat texture
      // would score 1, for the step away from the initial 0.
      if (p != last) ++distinct;
      last = p;
    }
  EXPECT_GT(distinct, n);  // grained, not flat
  freeImage(texture);
}

TEST_F(BoardImagesTest, TextureFollowsTheRandomSequence) {
  Image* a = newImage(26, 26);
  Image* b = newImage(26, 26);
  // The same seed before each of the first two textures makes them equal pixel for pixel.
  resetRandom(11);
  makeCheckerTexture(a, rgb(221, 51, 51));
  resetRandom(11);
  makeCheckerTexture(b, rgb(221, 51, 51));
  int differing = 0;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) differing += pixelAt(a, x, y) != pixelAt(b, x, y);
  EXPECT_EQ(differing, 0);
  // Without a new seed the sequence simply runs on, so this texture must differ from a. The count
  // was just found to be 0, so it can be used again as it is.
  makeCheckerTexture(b, rgb(221, 51, 51));
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) differing += pixelAt(a, x, y) != pixelAt(b, x, y);
  EXPECT_GT(differing, 0);
  freeImage(a);
  freeImage(b);
}

TEST_F(BoardImagesTest, RebuildMakesImagesOfTheLayoutSizes) {
  struct Case {
    bool vertical;
    int cell, pointW, pointH;
  } cases[] = {{false, 9, 18, 81}, {true, 10, 90, 20}};
  // The board is 26 cells long. Lying down, 26 x 9 = 234 fits the width of 240 but 26 x 10 = 260
  // does not; upright, 260 fits the height of 268. A point is 2 cells wide and 9 long, and its two
  // sizes change places with the orientation.
  for (const Case& k : cases) {
    viewOptions.vertical = k.vertical;
    rebuildBoardView(clientRect.right, clientRect.bottom);
    const BoardImages& im = boardView.images;
    // All the sizes expected below are worked out from the cell, so a wrong one ends the test
    // here.
    ASSERT_EQ(boardView.cell, k.cell);
    const int c = k.cell;
    EXPECT_EQ(imageWidth(im.pointImageA), k.pointW);
    EXPECT_EQ(imageHeight(im.pointImageA), k.pointH);
    EXPECT_EQ(imageWidth(im.pointImageB), k.pointW);
    EXPECT_EQ(imageHeight(im.pointImageB), k.pointH);
    // The textures are 8 pixels larger each way than the checker they cover: a cell of 9 gives 26
    // against 18.
    for (Image* t : {im.p2Texture, im.p1Texture}) {
      EXPECT_EQ(imageWidth(t), 2 * c + 8);
      EXPECT_EQ(imageHeight(t), 2 * c + 8);
    }
    for (Image* s : {im.checkerMask, im.checkerWork}) {
      EXPECT_EQ(imageWidth(s), 2 * c);
      EXPECT_EQ(imageHeight(s), 2 * c);
    }
    for (Image* s : {im.boardImage, im.frameImage}) {
      EXPECT_EQ(imageWidth(s), 240);
      EXPECT_EQ(imageHeight(s), 268);
    }
    EXPECT_EQ(im.textColour, im.statusTextColour);
  }
}

TEST_F(BoardImagesTest, MaskIsADiscOnBlack) {
  rebuildBoardView(clientRect.right, clientRect.bottom);
  const BoardImages& im = boardView.images;
  const int c = boardView.cell;
  EXPECT_EQ(pixelAt(im.checkerMask, c, c), rgb(255, 255, 255));
  EXPECT_EQ(pixelAt(im.checkerMask, 0, 0), 0u);
  EXPECT_EQ(pixelAt(im.checkerMask, 2 * c - 1, 2 * c - 1), 0u);
  // The rim is smoothed, yet never brighter than the disc.
  int grey = 0;
  for (int x = 0; x < 2 * c; ++x) {
    // Row c / 3 cuts the disc near its top, where the rim runs at a slant and leaves partly
    // covered pixels.
    const Colour p = pixelAt(im.checkerMask, x, c / 3);
    EXPECT_EQ(redOf(p), blueOf(p));
    // Adds 1 for each pixel that is neither black nor white; a rim with hard edges would leave the
    // count at 0.
    grey += p != 0 && p != rgb(255, 255, 255);
  }
  EXPECT_GT(grey, 0);
}

// Where the board image shows each point colour: the middle of a point's
// base, a cell in from the board's edge.
TEST_F(BoardImagesTest, BoardImageAlternatesThePointColours) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    viewOptions.vertical = vertical;
    rebuildBoardView(clientRect.right, clientRect.bottom);
    const BoardImages& im = boardView.images;
    const int c = boardView.cell, mL = boardView.lengthMargin, mS = boardView.breadthMargin;
    const int w = 240, h = 268;
    // Lets one set of checks serve both orientations, by turning a place along and across the
    // board into x and y.
    auto at = [&](int along, int across) {
      return vertical ? pixelAt(im.boardImage, across, along)
                      : pixelAt(im.boardImage, along, across);
    };
    // L is the extent along the board and S the one across it, whichever is larger: lying down, L
    // is 240 and S is 268.
    const int L = vertical ? h : w, S = vertical ? w : h;
    for (int i = 0; i < 6; ++i) {
      const int low = mL + 2 * c * i + c;   // column centres of the low half
      const int high = L - low;             // and their mirror in the high half
      // Facing points have opposite colours, and so do the two halves along one edge. The
      // alternation thus carries on over the bar: on the near edge the last low column (i = 5) has
      // colour B and the high column beside the bar has colour A.
      const Colour first = i % 2 == 0 ? im.pointColourA : im.pointColourB;
      const Colour second = i % 2 == 0 ? im.pointColourB : im.pointColourA;
      // Two pixels inside the margin, where a point is still broad. S - mS - 3 is the same depth
      // from the other edge, whose last row is S - mS - 1.
      EXPECT_EQ(at(low, mS + 2), first) << i;
      EXPECT_EQ(at(low, S - mS - 3), second) << i;
      EXPECT_EQ(at(high, S - mS - 3), first) << i;
      EXPECT_EQ(at(high, mS + 2), second) << i;
    }
    // The bar and the margins are background; beyond an apex, board.
    EXPECT_EQ(at(L / 2, S / 2), im.backgroundColour);
    EXPECT_EQ(at(L / 2, mS + 1), im.backgroundColour);
    // The centre of the first column, halfway between the tips of two facing points.
    EXPECT_EQ(at(mL + c, S / 2), im.boardColour);
    EXPECT_EQ(at(1, 1), im.backgroundColour);
  }
}

TEST_F(BoardImagesTest, RebuildingReleasesThePreviousImages) {
  rebuildBoardView(clientRect.right, clientRect.bottom);
  // A reference, so that after each rebuild and release it shows the current pointers and not
  // those of the first layout.
  BoardImages& im = boardView.images;
  // The test keeps its own hold on the cairo surfaces behind the images.
  auto surface = [](Image* image) { return static_cast<CairoImage*>(image)->surface(); };
  cairo_surface_t* held[] = {surface(im.pointImageA), surface(im.pointImageB),
                             surface(im.checkerMask), surface(im.checkerWork),
                             surface(im.p2Texture),   surface(im.p1Texture),
                             surface(im.boardImage),  surface(im.frameImage)};
  // The extra reference keeps each surface alive after its image is freed, so that its count can
  // still be read below.
  for (cairo_surface_t* s : held) cairo_surface_reference(s);
  for (int i = 0; i < 5; ++i) {
    applyColourScheme(SchemeClassic + i);
    rebuildBoardView(clientRect.right, clientRect.bottom);
  }
  // Only this test still holds the first layout's images.
  for (cairo_surface_t* s : held) {
    // A count of 1 is the test's own reference. Anything higher would mean that an old image still
    // holds its surface, and the destroy that follows gives up this last hold.
    EXPECT_EQ(cairo_surface_get_reference_count(s), 1u);
    cairo_surface_destroy(s);
  }
  // Taken after the last rebuild, since the surfaces in held belong to images that have already
  // been replaced.
  cairo_surface_t* last = surface(im.boardImage);
  cairo_surface_reference(last);
  releaseBoardView();
  EXPECT_EQ(cairo_surface_get_reference_count(last), 1u);
  cairo_surface_destroy(last);
  // Release also clears the pointers, so nothing can reach a freed image through boardView and a
  // repeated call finds nothing left to free.
  EXPECT_EQ(im.boardImage, nullptr);
  EXPECT_EQ(im.frameImage, nullptr);
  EXPECT_EQ(im.frameCanvas, nullptr);
  EXPECT_EQ(im.frameText, nullptr);
  releaseBoardView();  // a second release is harmless
}

}  // namespace
