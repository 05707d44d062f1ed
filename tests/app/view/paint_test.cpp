// Painting: checkers and their counts, dice, cube, caret and labels, probed
// pixel by pixel in the frame image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <set>
#include <vector>

#include "core/rules/random.h"
#include "app/input/caret.h"
#include "app/session/animation.h"
#include "app/view/board_view.h"
#include "app/view/colours.h"
#include "app/view/layout.h"
#include "app/view/paint.h"
#include "app/view/pixels.h"
#include "core/rules/flow.h"
#include "app/shell/globals.h"
#include "small_board.h"
#include "common/layers.h"

namespace {

Session painted;  // the game these tests paint, apart from the program's own

class PaintTest : public SmallBoardTest {
 protected:
  void SetUp() override {
    SmallBoardTest::SetUp();
    rebuildBoardView(clientRect.right, clientRect.bottom);
    Session& g = painted;
    g.match.current = Position{};
    setSideToMove(g.match.current, 1);
    g.match.turnStart = g.match.current;
    g.match.state = StateOnRoll1;
    g.match.moveStep = 0;
    g.caret = 0;
    std::memset(g.statusText, 0, sizeof g.statusText);
    g.match.options.cubeInUse = 1;
    g.match.matchLength = 0;
    g.match.scores[0] = g.match.scores[1] = 0;
    g.match.crawfordGame = 0;
    g.movingX = g.movingY = 0;
    g.markerOn = 0;
    g.match.robotDice[0] = g.match.robotDice[1] = 0;
    painted.cubeMovingX = painted.cubeMovingY = 0;
  }
  // Rebuilds after a change of the view options.
  static void view(bool vertical, bool leftHanded) {
    viewOptions.vertical = vertical;
    viewOptions.leftHanded = leftHanded;
    rebuildBoardView(clientRect.right, clientRect.bottom);
  }

  static void roll(int a, int b) {
    Position& p = painted.match.current;
    p.dice[0] = a * p.sign;
    p.dice[1] = b * p.sign;
    painted.match.turnStart = p;
    painted.match.state = p.side == 0 ? StateMoving0 : StateMoving1;
  }

  static void paint() { paintBoard(painted, nullptr); }

  static const BoardImages& im() { return boardView.images; }
  static Colour frame(int x, int y) { return pixelAt(im().frameImage, x, y); }

  // Pixels of exactly `colour` in the square of half-size `half` around
  // (x, y).
  static int countAround(int x, int y, int half, Colour colour) {
    int n = 0;
    for (int j = y - half; j < y + half; ++j)
      for (int i = x - half; i < x + half; ++i) n += frame(i, j) == colour;
    return n;
  }

  // Every pixel of the box, row by row.
  static std::vector<Colour> capture(Box b) {
    std::vector<Colour> pixels;
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) pixels.push_back(frame(x, y));
    return pixels;
  }

  // Draws `text` with drawLabel over what the frame holds now.
  static void labelOver(const char* text, Box box, Colour ink) {
    boardView.images.textColour = ink;
    drawLabel(text, LabelAll, box);
  }

  // True when the pixel near the top of the disc at (point, slot) comes
  // from `side`'s texture.
  static bool discAt(int point, int slot, int side) {
    const int c = boardView.cell;
    const Anchor a = boardAnchor(point, slot);
    Image* t = side == 0 ? im().p2Texture : im().p1Texture;
    std::set<Colour> shades;
    for (int y = 0; y < imageHeight(t); ++y)
      for (int x = 0; x < imageWidth(t); ++x) shades.insert(pixelAt(t, x, y));
    return shades.count(frame(a.x, a.y - c * 2 / 3)) > 0;
  }
};

Box squareAt(Anchor a, int half) { return {a.x - half, a.y - half, a.x + half, a.y + half}; }

Box inset(Box b, int by) { return {b.left + by, b.top + by, b.right - by, b.bottom - by}; }

TEST_F(PaintTest, PointStacksShowFiveDiscsAndTheCount) {
  const int c = boardView.cell;
  const Box box = squareAt(boardAnchor(19, 5), c);
  painted.match.current.points[19] = -5;
  paint();
  const std::vector<Colour> plain = capture(box);
  for (int count : {5, 6, 7, 12}) {
    SCOPED_TRACE(count);
    painted.match.current.points[19] = static_cast<std::int16_t>(-count);
    paint();
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(discAt(19, k, 1)) << k;
    EXPECT_FALSE(discAt(19, 6, 1));
    const std::vector<Colour> drawn = capture(box);
    if (count == 5) continue;
    // The fifth disc carries the count in side 1's mark colour.
    EXPECT_NE(drawn, plain);
    painted.match.current.points[19] = -5;
    paint();
    labelOver(std::to_string(count).c_str(), box, im().p1MarkColour);
    EXPECT_EQ(drawn, capture(box));
  }
}


TEST_F(PaintTest, BarShowsThreeDiscsFromTheCentreOutwards) {
  const int c = boardView.cell;
  painted.match.current.points[25] = 4;
  paint();
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(discAt(25, k, 0)) << k;
  EXPECT_FALSE(discAt(25, 4, 0));
  // Slot 1 sits next to the centre band.
  EXPECT_EQ(boardAnchor(25, 1).y, boardView.breadthMargin + 8 * c);
  EXPECT_LT(boardAnchor(25, 3).y, boardAnchor(25, 1).y);
  const Box box = squareAt(boardAnchor(25, 3), c);
  const std::vector<Colour> drawn = capture(box);
  painted.match.current.points[25] = 3;
  paint();
  EXPECT_NE(drawn, capture(box));
  labelOver("4", box, im().p2MarkColour);
  EXPECT_EQ(drawn, capture(box));
}


TEST_F(PaintTest, CubeShowsItsValueWhereItBelongs) {
  const int c = boardView.cell;
  struct Case {
    int cube, state, point, slot;
    const char* label;
  } cases[] = {
      {0, StateOnRoll1, AnchorBar, SlotCentre, "64"},
      {4, StateOnRoll1, AnchorBar, SlotCubeP2, "4"},
      {-8, StateOnRoll1, AnchorBar, SlotCubeP1, "8"},
      {2, StateDoubled0, OfferLeft, SlotCentre, "4"},
      {0, StateDoubled1, OfferRight, SlotCentre, "2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    SetUp();
    painted.match.current.cube = k.cube;
    painted.match.state = k.state;
    paint();
    const Anchor a = boardAnchor(k.point, k.slot);
    // Face and outline of the cube colour, one pixel larger when spacious.
    const int half = boardView.spacious ? c + 1 : c;
    EXPECT_EQ(frame(a.x - half, a.y), im().cubeColour);
    EXPECT_EQ(frame(a.x + half - 1, a.y), im().cubeColour);
    EXPECT_NE(frame(a.x - half - 1, a.y), im().cubeColour);
    const Box inner = inset(squareAt(a, c), 2);
    const std::vector<Colour> drawn = capture(inner);
    fillImage(boardView.images.frameImage, im().cubeColour);
    EXPECT_NE(drawn, capture(inner));
    labelOver(k.label, squareAt(a, c), im().cubeTextColour);
    EXPECT_EQ(drawn, capture(inner));
  }
}


TEST_F(PaintTest, CubeHiddenWhenItCannotBeUsed) {
  const int c = boardView.cell;
  struct Case {
    const char* name;
    int cubeInUse, crawford, matchLength, score0, score1;
    bool shown;
  } cases[] = {
      {"money game", 1, 0, 0, 0, 0, true},
      {"match", 1, 0, 5, 4, 3, true},
      {"both one away", 1, 0, 5, 4, 4, false},
      {"Crawford game", 1, 1, 5, 4, 2, false},
      {"cube option off", 0, 0, 0, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    painted.match.options.cubeInUse = static_cast<std::uint8_t>(k.cubeInUse);
    painted.match.crawfordGame = static_cast<std::uint8_t>(k.crawford);
    painted.match.matchLength = static_cast<std::int16_t>(k.matchLength);
    painted.match.scores[0] = static_cast<std::int16_t>(k.score0);
    painted.match.scores[1] = static_cast<std::int16_t>(k.score1);
    paint();
    const Anchor a = boardAnchor(AnchorBar, SlotCentre);
    EXPECT_EQ(countAround(a.x, a.y, c, im().cubeColour) > c * c, k.shown);
  }
}

TEST_F(PaintTest, CubeInFlightIsDrawnAtItsCentre) {
  const int c = boardView.cell;
  painted.cubeMovingX = 60;
  painted.cubeMovingY = 40;
  paint();
  EXPECT_GT(countAround(60, 40, c, im().cubeColour), c * c);
  const Anchor home = boardAnchor(AnchorBar, SlotCentre);
  EXPECT_EQ(countAround(home.x, home.y, c, im().cubeColour), 0);
  painted.cubeMovingX = painted.cubeMovingY = 0;
}

// Die A and die B of side 1 on the clockwise horizontal board.
Anchor dieA() { return boardAnchor(9, SlotCentre); }
Anchor dieB() { return boardAnchor(11, SlotCentre); }

TEST_F(PaintTest, NoDiceAgainstAClosedBoard) {
  const int c = boardView.cell;
  struct Case {
    const char* name;
    int bar;
    int open;  // an entry point left open, or 0
    bool dice;
  } cases[] = {
      {"closed out", -1, 0, false},
      {"one point open", -1, 4, true},
      {"not on the bar", 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    Position& p = painted.match.current;
    p.points[0] = static_cast<std::int16_t>(k.bar);
    for (int i = 1; i <= 6; ++i) p.points[i] = i == k.open ? 1 : 2;
    p.points[12] = -3;
    roll(5, 3);
    EXPECT_EQ(isClosedOut(p), !k.dice);
    paint();
    for (Anchor a : {dieA(), dieB()})
      EXPECT_EQ(countAround(a.x, a.y, c, im().p1CheckerColour) > c * c, k.dice);
  }
}

TEST(ClosedOut, EachSideAgainstItsOwnEntryPoints) {
  Position p{};
  setSideToMove(p, 0);
  p.points[25] = 1;
  for (int i = 19; i <= 24; ++i) p.points[i] = -2;
  EXPECT_TRUE(isClosedOut(p));
  p.points[22] = -1;
  EXPECT_FALSE(isClosedOut(p));
  p.points[22] = -2;
  p.points[25] = 0;
  EXPECT_FALSE(isClosedOut(p));
  // Side 1 is not closed out by side 1's own board.
  setSideToMove(p, 1);
  p.points[0] = -1;
  EXPECT_FALSE(isClosedOut(p));
}

TEST_F(PaintTest, UsedDiceTakeTheUsedColour) {
  const int c = boardView.cell;
  struct Case {
    int moveStep;
    bool usedA, usedB;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, false}, {MoveStepDone, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.moveStep);
    SetUp();
    painted.match.current.points[12] = -3;
    roll(6, 2);
    painted.match.moveStep = k.moveStep;
    paint();
    // Inside the face of the smaller used die, clear of the digit.
    const int in = usedDieInset();
    auto fill = [&](Anchor a) { return frame(a.x - c + in + 2, a.y - c + in + 3); };
    EXPECT_EQ(fill(dieA()), k.usedA ? im().usedColour : im().p1CheckerColour);
    EXPECT_EQ(fill(dieB()), k.usedB ? im().usedColour : im().p1CheckerColour);
  }
}

TEST_F(PaintTest, DiceSitOnTheMoversSideWithItsMarks) {
  const int c = boardView.cell;
  painted.match.current.points[24] = 3;
  setSideToMove(painted.match.current, 0);
  roll(4, 1);
  paint();
  // Side 0's dice lie 3 and 7 cells in from the board's low end.
  const Anchor a = boardAnchor(2, SlotCentre), b = boardAnchor(4, SlotCentre);
  EXPECT_EQ(a.x, boardView.lengthMargin + 3 * c);
  EXPECT_EQ(b.x, boardView.lengthMargin + 7 * c);
  EXPECT_GT(countAround(a.x, a.y, c, im().p2CheckerColour), c * c);
  EXPECT_GT(countAround(a.x, a.y, c, im().p2MarkColour), 0);  // the digit
  // With spots: a 1 has one spot in the middle, a 4 none there.
  viewOptions.diceSpots = 1;
  paint();
  const int r = boardView.spotRadius, d = 2 * r;
  EXPECT_EQ(frame(b.x, b.y), im().p2MarkColour);
  EXPECT_EQ(frame(a.x, a.y), im().p2CheckerColour);
  for (Anchor s : {Anchor{a.x - d, a.y - d}, Anchor{a.x + d, a.y + d},
                   Anchor{a.x + d, a.y - d}, Anchor{a.x - d, a.y + d}})
    EXPECT_EQ(frame(s.x, s.y), im().p2MarkColour);
}

TEST_F(PaintTest, SmallCellsGetSinglePixelSpots) {
  clientRect = {0, 0, 176, 180};
  viewOptions.overlap = 0;
  rebuildBoardView(clientRect.right, clientRect.bottom);
  ASSERT_LE(boardView.spotRadius, 1);
  viewOptions.diceSpots = 1;
  painted.match.current.points[12] = -3;
  roll(1, 1);
  paint();
  const Anchor a = dieA();
  EXPECT_EQ(frame(a.x - 1, a.y - 1), im().p1MarkColour);
  EXPECT_EQ(countAround(a.x, a.y, 3, im().p1MarkColour), 1);
}

TEST_F(PaintTest, CaretMarksTheTopCheckerOfTheMovablePoint) {
  const int c = boardView.cell;
  struct Case {
    const char* name;
    int state, moveStep, caret, bar, showCaret;
    int drawnAt;  // the point, 0 for the bar, -1 for none
    int settlesAt;
  } cases[] = {
      {"on its point", StateMoving1, 0, 12, 0, 1, 12, 12},
      {"found from zero", StateMoving1, 0, 0, 0, 1, 1, 1},
      {"moved to the nearest", StateMoving1, 0, 3, 0, 1, 1, 1},
      {"on the bar", StateMoving1, 0, 0, -1, 1, 0, 0},
      {"all dice used", StateMoving1, MoveStepDone, 12, 0, 1, -1, 12},
      {"caret hidden", StateMoving1, 0, 12, 0, 0, -1, 12},
      {"not moving", StateOnRoll1, 0, 12, 0, 1, -1, 12},
      {"nothing movable", StateMoving1, 0, 12, 0, 1, -1, NoPoint},
  };
  // The caret's three candidate places: the bar's first slot, the top of
  // the two on point 1, and the fifth of the seven on point 12.
  const int places[3][3] = {{0, 0, 1}, {1, 1, 2}, {12, 12, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    Position& p = painted.match.current;
    p.points[1] = -2;
    p.points[12] = -7;
    p.points[0] = static_cast<std::int16_t>(k.bar);
    p.points[6] = 3;
    roll(3, 5);
    if (k.settlesAt == NoPoint) {
      // Side 0 holds every point that side 1 could reach.
      for (int i : {4, 6, 15, 17}) p.points[i] = 2;
      painted.match.turnStart = p;
    }
    painted.match.state = k.state;
    painted.match.moveStep = k.moveStep;
    painted.caret = k.caret;
    viewOptions.showCaret = 0;
    paint();
    std::vector<Colour> without[3];
    for (int i = 0; i < 3; ++i)
      without[i] = capture(squareAt(boardAnchor(places[i][1], places[i][2]), c / 2 + 1));
    viewOptions.showCaret = static_cast<std::uint8_t>(k.showCaret);
    paint();
    // The paint only reads the game: the caret is drawn where it settles,
    // and input moves it there.
    EXPECT_EQ(painted.caret, k.caret);
    EXPECT_EQ(settledCaret(painted), k.settlesAt);
    settleCaret(painted);
    EXPECT_EQ(painted.caret, k.settlesAt);
    for (int i = 0; i < 3; ++i) {
      const Box near = squareAt(boardAnchor(places[i][1], places[i][2]), c / 2 + 1);
      EXPECT_EQ(capture(near) != without[i], k.drawnAt == places[i][0]) << places[i][0];
    }
  }
}


TEST_F(PaintTest, CaretLeavesTheCountOfATallStackReadable) {
  // The caret on the fifth of seven checkers: the count "7" is cut out of
  // the caret in the checker's colour, so pixels of that colour show inside
  // the triangle; on a stack of five there is no count and the triangle is
  // solid.
  clientRect = {0, 0, 480, 536};
  rebuildBoardView(clientRect.right, clientRect.bottom);
  const int c = boardView.cell;
  const int h = c / 2;
  const Colour cut = im().p1CheckerColour, mark = im().p1MarkColour;
  for (int count : {5, 7}) {
    SCOPED_TRACE(count);
    painted.match.current.points[12] = static_cast<std::int16_t>(-count);
    roll(3, 5);
    painted.caret = 12;
    paint();
    ASSERT_EQ(painted.caret, 12);
    // Side 1's caret on point 12 points down: its base along the top, its
    // apex at the bottom. Only pixels well inside it are looked at.
    const Anchor a = boardAnchor(12, 5);
    const int top = a.y - h - 1, apex = a.y + h;
    int inside = 0, cutOut = 0, inked = 0;
    for (int y = top + 2; y < apex - 2; ++y) {
      const double half = (h + 0.5) * (apex - y) / (apex - top) - 2;
      for (int x = a.x - static_cast<int>(half); x <= a.x + static_cast<int>(half); ++x) {
        ++inside;
        cutOut += frame(x, y) == cut;
        inked += frame(x, y) == mark;
      }
    }
    ASSERT_GT(inside, 20);
    if (count == 5) {
      EXPECT_EQ(inked, inside);
    } else {
      EXPECT_GT(cutOut, 0);
      EXPECT_GT(inked, inside / 2);  // the caret keeps its shape
    }
  }
}

TEST_F(PaintTest, CaretPointsTheWayTheMoverTravels) {
  // Side 1 on point 3 travels towards point 4: right on the clockwise
  // horizontal board, left on the anticlockwise one, and down the
  // right-handed vertical board.
  struct Case {
    bool vertical, leftHanded, clockwise;
    int dx, dy;  // direction of the apex
  } cases[] = {{false, false, true, 1, 0},
               {false, false, false, -1, 0},
               {true, false, true, 0, 1},
               {true, true, true, 0, -1}};
  const int c = boardView.cell;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.vertical << k.leftHanded << k.clockwise);
    SetUp();
    viewOptions.clockwise = k.clockwise;
    view(k.vertical, k.leftHanded);
    painted.match.current.points[3] = -1;
    roll(2, 1);
    painted.caret = 3;
    paint();
    ASSERT_EQ(painted.caret, 3);
    const Anchor a = boardAnchor(3, 1);
    // The apex side of the triangle has less ink than its base side.
    const int h = c / 2;
    const Colour mark = im().p1MarkColour;
    auto ink = [&](int ox, int oy) {
      return countAround(a.x + ox * h / 2, a.y + oy * h / 2, h / 3 + 1, mark);
    };
    EXPECT_LT(ink(k.dx, k.dy), ink(-k.dx, -k.dy));
    EXPECT_GT(countAround(a.x, a.y, h + 1, mark), h * h / 2);
  }
}

TEST_F(PaintTest, CheckerInFlightLeavesItsSlotEmpty) {
  const int c = boardView.cell;
  // What the point looks like once the checker has gone.
  painted.match.current.points[13] = 2;
  setSideToMove(painted.match.current, 0);
  paint();
  const Box slot = squareAt(boardAnchor(13, 3), c);
  const std::vector<Colour> without = capture(slot);
  // The robot lifts the third of three checkers and slides it away.
  painted.match.current.points[13] = 3;
  paint();
  const std::vector<Colour> with = capture(slot);
  ASSERT_NE(with, without);
  painted.movingX = 30;
  painted.movingY = 100;
  painted.markerOn = 1;
  painted.markerPoint = 13;
  painted.markerSlot = 3;
  paint();
  // The flying checker shows side 0's texture at its top-left corner.
  std::set<Colour> shades;
  for (int y = 0; y < 2 * c; ++y)
    for (int x = 0; x < 2 * c; ++x) shades.insert(pixelAt(im().p2Texture, x, y));
  EXPECT_TRUE(shades.count(frame(30 + c, 100 + c)));
  // No disc marks the slot it left: the point shows two checkers.
  EXPECT_EQ(capture(slot), without);
  EXPECT_TRUE(discAt(13, 2, 0));
  // The flying checker is whole where it still covers its old slot.
  painted.movingX = boardAnchor(13, 3).x - c;
  painted.movingY = boardAnchor(13, 3).y - c + 2;
  paint();
  const Anchor centre = boardAnchor(13, 3);
  EXPECT_TRUE(shades.count(frame(centre.x, centre.y + 2)));
  // Nothing flies when the fields are clear.
  SetUp();
  painted.match.current.points[13] = 2;
  paint();
  EXPECT_FALSE(shades.count(frame(30 + c, 100 + c)));
}

TEST_F(PaintTest, StatusTextNeedsTwoCharacters) {
  const int c = boardView.cell;
  // Side 1 to move: the text sits on the low half's centre band.
  const int L = boardView.boardLength, S = boardView.boardBreadth;
  const int mL = boardView.lengthMargin, mS = boardView.breadthMargin;
  const Box band{mL, mS + 10 * c, mL + 12 * c, S - mS - 10 * c};
  const Box other{L - mL - 12 * c, band.top, L - mL, band.bottom};
  paint();
  const std::vector<Colour> emptyBand = capture(band), emptyOther = capture(other);
  struct Case {
    const char16_t* text;
    bool drawn;
  } cases[] = {{u"X", false}, {u"No", true}, {u"Thinking", true}};
  for (const Case& k : cases) {
    std::u16string text(k.text);
    std::fill(std::begin(painted.statusText), std::end(painted.statusText), 0);
    std::copy(text.begin(), text.end(), painted.statusText);
    paint();
    EXPECT_EQ(capture(band) != emptyBand, k.drawn) << text.size();
    EXPECT_EQ(capture(other), emptyOther);
  }
}


TEST_F(PaintTest, TurnedLabelsArePlacedByHand) {
  const int c = boardView.cell;
  for (bool leftHanded : {false, true}) {
    SCOPED_TRACE(leftHanded ? "left-handed" : "right-handed");
    view(true, leftHanded);
    BoardImages& images = boardView.images;
    const Colour ink = rgb(255, 255, 255);
    fillImage(images.frameImage, 0);
    images.textColour = ink;
    const Box box{60, 80, 60 + 2 * c, 80 + 2 * c};
    drawLabel("8", 1, box);
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < 268; ++y)
      for (int x = 0; x < 240; ++x)
        if (frame(x, y) == ink) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0);
    // The digit runs along the length of the board, its foot towards the
    // player: right-handed to the left of the box's right edge and
    // starting below its top; left-handed from its left edge.
    const int mid = box.top + c;
    if (!leftHanded) {
      EXPECT_LT(right, box.left + 2 * c);
      EXPECT_GT(left, box.left);
    } else {
      EXPECT_GE(left, box.left);
      EXPECT_LT(right, box.right);
    }
    EXPECT_LT(top, mid);
    EXPECT_GT(bottom, mid - 2);
  }
}

TEST_F(PaintTest, FrameReachesTheTargetInOneCopy) {
  painted.match.current.points[19] = -7;
  const std::unique_ptr<Image> target = createImage(240, 268);
  paintBoard(painted, canvasOn(*target).get());
  int differing = 0;
  for (int y = 0; y < 268; y += 3)
    for (int x = 0; x < 240; x += 3) differing += pixelAt(target.get(), x, y) != frame(x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace

namespace {

TEST_F(PaintTest, TheRobotsLastRollStaysUntilThePlayerRolls) {
  // Nuvra (side 0) has moved 6-5; the player (side 1) is on roll. Its dice
  // lie in side 0's half as used dice, and nowhere once the player rolls or
  // when there is no roll to show.
  const int c = boardView.cell;
  painted.match.current.points[12] = -3;
  painted.match.current.points[13] = 3;
  painted.match.robotDice[0] = 6;
  painted.match.robotDice[1] = 5;
  const Anchor robotDie = boardAnchor(2, SlotCentre);
  // Inside the smaller used die's corner, which lies inside a full die too.
  const int in = c - usedDieInset();
  auto fill = [&](Anchor a) { return frame(a.x - in + 2, a.y - in + 3); };
  paint();
  EXPECT_EQ(fill(robotDie), im().usedColour);
  EXPECT_EQ(fill(boardAnchor(4, SlotCentre)), im().usedColour);
  EXPECT_NE(fill(dieA()), im().usedColour);

  roll(3, 1);  // the player's roll replaces it
  paint();
  EXPECT_NE(fill(robotDie), im().usedColour);
  EXPECT_EQ(fill(dieA()), im().p1CheckerColour);

  SetUp();
  paint();
  EXPECT_NE(fill(robotDie), im().usedColour);
}

}  // namespace

namespace {

// The width of the die centred at `a` along its middle row: the run of
// pixels around the centre that differ from the board under it.
int dieWidth(Anchor a, Colour board) {
  int left = a.x, right = a.x;
  while (pixelAt(boardView.images.frameImage, left - 1, a.y) != board) --left;
  while (pixelAt(boardView.images.frameImage, right + 1, a.y) != board) ++right;
  return right - left + 1;
}

// A used die and an unused one of the same face side by side: in every
// scheme, for either side and either kind of die face, the used one is
// plainly smaller, filled with the scheme's used colour, and keeps its
// marks on its own face.
TEST_F(PaintTest, UsedDiceArePlainlySmallerInEveryScheme) {
  const int c = boardView.cell;
  for (int scheme = SchemeClassic; scheme <= SchemePinks; ++scheme) {
    for (int side : {0, 1}) {
      for (bool spots : {false, true}) {
        SCOPED_TRACE(testing::Message() << scheme << " side " << side << (spots ? " spots" : ""));
        SetUp();
        viewOptions.colourScheme = static_cast<std::uint16_t>(scheme);
        viewOptions.diceSpots = spots;
        applyColourScheme(scheme);
        rebuildBoardView(clientRect.right, clientRect.bottom);
        setSideToMove(painted.match.current, side);
        painted.match.current.points[side == 0 ? 24 : 1] = side == 0 ? 2 : -2;
        roll(5, 5);
        painted.match.moveStep = 1;  // die A used
        paint();
        const Anchor usedAt = boardAnchor(side == 0 ? 2 : 9, SlotCentre);
        const Anchor freshAt = boardAnchor(side == 0 ? 4 : 11, SlotCentre);
        const int used = dieWidth(usedAt, im().boardColour);
        const int fresh = dieWidth(freshAt, im().boardColour);
        EXPECT_GE(fresh, 2 * c);
        EXPECT_LE(used * 4, fresh * 3) << used << " against " << fresh;
        const int in = usedDieInset();
        EXPECT_EQ(frame(usedAt.x - c + in + 2, usedAt.y - c + in + 3), im().usedColour);
        // The used die's marks stay inside its own face.
        const Box face = squareAt(usedAt, c - in);
        int inside = 0, outside = 0;
        for (int y = usedAt.y - c - 1; y <= usedAt.y + c + 1; ++y)
          for (int x = usedAt.x - c - 1; x <= usedAt.x + c + 1; ++x) {
            const bool in = x >= face.left && x < face.right && y >= face.top && y < face.bottom;
            if (frame(x, y) == im().usedMarkColour) ++(in ? inside : outside);
          }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        viewOptions.diceSpots = 0;
      }
    }
  }
}

// ---- point numbers ----------------------------------------------------------

class PointNumbersTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    pointNumbersShown = false;
  }
  void TearDown() override {
    pointNumbersShown = false;
    PaintTest::TearDown();
  }
  // Paints with the numbers on or off (laid out again for either).
  static std::vector<Colour> paintWith(bool numbers) {
    pointNumbersShown = numbers;
    resetRandom(7);  // the same checker textures every time
    rebuildBoardView(clientRect.right, clientRect.bottom);
    paint();
    return capture({0, 0, clientRect.right, clientRect.bottom});
  }
  // The box of point `point`'s number: two cells along the board, the
  // number band across it.
  static Box numberBox(int point) {
    const Anchor a = pointNumberAnchor(point);
    const int c = boardView.cell, half = (boardView.numberBand + 1) / 2;
    return viewOptions.vertical ? Box{a.x - half, a.y - c, a.x + half, a.y + c}
                                : Box{a.x - c, a.y - half, a.x + c, a.y + half};
  }
  // Extent of the pixels in `box` that differ from `ground`, along the
  // direction the text reads (x for horizontal boards, y for vertical).
  static int inkLength(Box box, Colour ground) {
    int lo = 1 << 20, hi = -1;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (frame(x, y) != ground) {
          const int along = viewOptions.vertical ? y : x;
          lo = std::min(lo, along);
          hi = std::max(hi, along);
        }
    return hi < 0 ? 0 : hi - lo + 1;
  }
};

// Every orientation: a number beside each point's base, beyond the board's
// edge and level with its column, clear of the checkers; a touch on it is a
// touch on its point; and nothing else on the board changes colour.
TEST_F(PointNumbersTest, EachPointsNumberLiesBeyondItsBase) {
  struct Case {
    const char* name;
    bool clockwise, vertical, leftHanded;
    int width, height;
  } cases[] = {
      {"horizontal clockwise", true, false, false, 240, 268},
      {"horizontal", false, false, false, 480, 536},
      {"vertical clockwise", true, true, false, 268, 240},
      {"vertical", false, true, false, 536, 480},
      {"vertical left-handed clockwise", true, true, true, 268, 240},
      {"vertical left-handed", false, true, true, 536, 480},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    clientRect = {0, 0, k.width, k.height};
    viewOptions.clockwise = k.clockwise;
    viewOptions.vertical = k.vertical;
    viewOptions.leftHanded = k.leftHanded;
    painted.match.current.points[6] = -5;
    painted.match.current.points[19] = 5;
    const std::vector<Colour> off = paintWith(false);
    const std::vector<Colour> on = paintWith(true);
    const int c = boardView.cell;
    ASSERT_GE(boardView.numberBand, c);
    std::vector<bool> inBox(on.size(), false);
    for (int p = 1; p <= 24; ++p) {
      SCOPED_TRACE(p);
      const Anchor n = pointNumberAnchor(p), base = boardAnchor(p, 1), top = boardAnchor(p, 5);
      // Level with the column, on the base's side, a whole band clear of
      // the first checker's disc.
      const int along = k.vertical ? n.y - base.y : n.x - base.x;
      const int across = k.vertical ? n.x - base.x : n.y - base.y;
      const int towardsTop = k.vertical ? top.x - base.x : top.y - base.y;
      EXPECT_EQ(along, 0);
      EXPECT_LT(across * towardsTop, 0);
      EXPECT_GE(std::abs(across), c + boardView.numberBand / 2);
      const BoardTarget hit = hitTest(n.x, n.y);
      EXPECT_EQ(hit.point, p);
      EXPECT_EQ(hit.zone, 1);
      // Drawn on the margin, inside the window.
      const Box b = numberBox(p);
      EXPECT_GE(b.left, 0);
      EXPECT_GE(b.top, 0);
      EXPECT_LE(b.right, clientRect.right);
      EXPECT_LE(b.bottom, clientRect.bottom);
      EXPECT_EQ(pixelAt(im().boardImage, n.x, n.y), im().backgroundColour);
      EXPECT_GT(inkLength(b, im().backgroundColour), 0);
      for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) inBox[y * clientRect.right + x] = true;
    }
    // With room to spare the numbers take no room from the board, and
    // every pixel outside their boxes keeps its colour.
    int changedElsewhere = 0;
    for (std::size_t i = 0; i < on.size(); ++i) changedElsewhere += on[i] != off[i] && !inBox[i];
    EXPECT_EQ(changedElsewhere, 0);
  }
}

// Off, the board is the scheme's picture to the pixel; the numbers follow
// the side on roll's own numbering: side 0 counts the board's points as
// they are, side 1 from the other end.
TEST_F(PointNumbersTest, OffByDefaultAndInTheNumberingOfTheSideOnRoll) {
  const std::vector<Colour> plain = paintWith(false);
  for (int p = 1; p <= 24; ++p)
    EXPECT_EQ(inkLength(numberBox(p), im().backgroundColour), 0) << p;

  std::vector<std::vector<Colour>> boxes[2];
  for (int side : {0, 1}) {
    setSideToMove(painted.match.current, side);
    paintWith(true);
    for (int p = 1; p <= 24; ++p) boxes[side].push_back(capture(numberBox(p)));
  }
  for (int p = 1; p <= 24; ++p) {
    SCOPED_TRACE(p);
    // Side 1's number at point p is side 0's number at point 25 - p.
    EXPECT_EQ(boxes[1][p - 1], boxes[0][24 - p]);
    EXPECT_NE(boxes[0][p - 1], boxes[0][24 - p]);
  }
  // Side 0's own point 1 reads "1", much shorter than side 1's "24" there.
  setSideToMove(painted.match.current, 0);
  paintWith(true);
  const int one = inkLength(numberBox(1), im().backgroundColour);
  setSideToMove(painted.match.current, 1);
  paintWith(true);
  EXPECT_LT(one * 3, inkLength(numberBox(1), im().backgroundColour) * 2);
}

TEST_F(PointNumbersTest, AHumanAgainstTheRobotKeepsTheirOwnNumbers) {
  struct Case {
    const char* name;
    int robot0, robot1, saved0, saved1, onRoll, numbering;
  } cases[] = {
      {"human on roll", 1, 0, 1, 0, 1, 1},
      {"robot on roll", 1, 0, 1, 0, 0, 1},
      {"human as P2, robot on roll", 0, 1, 0, 1, 1, 0},
      {"two humans, P2 on roll", 0, 0, 0, 0, 0, 0},
      {"two humans, P1 on roll", 0, 0, 0, 0, 1, 1},
      {"Play Out for the human P1", 1, 1, 1, 0, 0, 1},
      {"Play Out for the human P2", 1, 1, 0, 1, 1, 0},
      {"robots on both sides", 1, 1, 1, 1, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Session& g = painted;
    g.match.options.robot[0] = static_cast<std::uint8_t>(k.robot0);
    g.match.options.robot[1] = static_cast<std::uint8_t>(k.robot1);
    g.match.options.savedRobot[0] = static_cast<std::uint8_t>(k.saved0);
    g.match.options.savedRobot[1] = static_cast<std::uint8_t>(k.saved1);
    setSideToMove(g.match.current, k.onRoll);
    EXPECT_EQ(pointNumberingSide(g), k.numbering);
  }
}

// A board as wide as a panorama has no margin of its own: the numbers make
// one, in full, also with overlap, and the touches still find the points.
TEST_F(PointNumbersTest, AWideBoardMakesRoomForTheNumbers) {
  for (int overlap : {0, 1}) {
    SCOPED_TRACE(overlap);
    clientRect = {0, 0, 1000, 220};
    viewOptions.overlap = static_cast<std::uint8_t>(overlap);
    pointNumbersShown = false;
    layoutBoard(clientRect.right, clientRect.bottom);
    EXPECT_LT(boardView.breadthMargin, 10);
    pointNumbersShown = true;
    layoutBoard(clientRect.right, clientRect.bottom);
    EXPECT_GE(boardView.numberBand, 10);
    EXPECT_GE(boardView.breadthMargin, boardView.numberBand);
    for (int p = 1; p <= 24; ++p) {
      const Anchor a = pointNumberAnchor(p);
      EXPECT_GE(a.y - boardView.numberBand / 2, 0) << p;
      EXPECT_LE(a.y + boardView.numberBand / 2, 220) << p;
      for (int slot = 1; slot <= 5; ++slot) {
        const Anchor s = boardAnchor(p, slot);
        EXPECT_EQ(hitTest(s.x, s.y).point, p);
      }
    }
  }
}

// The numbers' colour reads well on every scheme's margin, and is the
// scheme's own text colour wherever that does.
TEST(PointNumberColour, LegibleOnEveryMargin) {
  for (int scheme = SchemeClassic; scheme <= SchemePinks; ++scheme) {
    SCOPED_TRACE(scheme);
    applyColourScheme(scheme);
    const BoardImages& im = boardView.images;
    const Colour ink = numberColourOn(im.backgroundColour, im.statusTextColour);
    EXPECT_GE(contrastRatio(ink, im.backgroundColour), MinNumberContrast);
    if (contrastRatio(im.statusTextColour, im.backgroundColour) >= MinNumberContrast) {
      EXPECT_EQ(ink, im.statusTextColour);
    }
  }
  EXPECT_NEAR(contrastRatio(rgb(0, 0, 0), rgb(255, 255, 255)), 21.0, 1e-9);
  applyColourScheme(SchemeWood);
  EXPECT_EQ(numberColourOn(boardView.images.backgroundColour, boardView.images.statusTextColour),
            rgb(0, 0, 0));
  applyColourScheme(SchemeClassic);
}

}  // namespace
