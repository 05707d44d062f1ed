// Checker and cube animations, the timed pause and the sound cues, driven
// through the headless host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/rules/random.h"
#include "app/session/animation.h"
#include "app/view/board_view.h"
#include "app/view/layout.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "core/robot/cube.h"
#include "core/rules/position.h"
#include "app/session/threads.h"
#include "app/shell/globals.h"
#include "common/layers.h"

namespace {

// A game of its own, so that nothing else in the program interferes.
Session& testGame() {
  static Session g;
  return g;
}

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRect_ = clientRect;
    savedOptions_ = viewOptions;
    // 234 x 198 without overlap: the reference cell of 9 pixels, both
    // margins 0, so neighbouring columns lie 18 pixels apart.
    clientRect = {0, 0, 234, 198};
    viewOptions.vertical = 0;
    viewOptions.leftHanded = 0;
    viewOptions.clockwise = 1;
    viewOptions.overlap = 0;
    layoutBoard(clientRect.right, clientRect.bottom);
    resetGame();
  }

  // Fresh animation fields, an empty board with side 0 to move, sound on.
  static void resetGame() {
    Session& g = testGame();
    g.robot.robotStop = 0;
    std::memset(g.match.current.points, 0, sizeof g.match.current.points);
    setSideToMove(g.match.current, 0);
    g.match.options.fastAnimation = 0;
    g.match.options.soundOn = 1;
    g.match.state = StateAnimating;
    g.match.afterAnimState = StateNoGame;
    g.markerOn = 0;
    g.markerPoint = -1;
    g.markerSlot = -1;
    g.movingX = g.movingY = 0;
    g.cubeMovingX = g.cubeMovingY = 0;

    platform::headless::reset();
    platform::setTimerHandler([] { onAnimationTimer(testGame()); });
    skipAnimations = true;
  }

  void TearDown() override {
    platform::setTimerHandler(nullptr);
    platform::headless::reset();
    skipAnimations = false;
    clientRect = savedRect_;
    viewOptions = savedOptions_;
    layoutBoard(clientRect.right, clientRect.bottom);
  }

  static void setCubeFlight(int fromX, int fromY, int toX, int toY) {
    Session& g = testGame();
    g.animFromX = fromX;
    g.animFromY = fromY;
    g.animToX = toX;
    g.animToY = toY;
  }

 private:
  ClientRect savedRect_;
  ViewOptions savedOptions_;
};

TEST_F(AnimationTest, CubeFlightShowsEveryPositionThenEntersTheNextState) {
  struct Case {
    bool fast;
    int positions;
  };
  for (const Case& k : {Case{false, 16}, Case{true, 8}}) {
    SCOPED_TRACE(k.fast ? "fast" : "normal");
    resetGame();
    Session& g = testGame();
    g.match.options.fastAnimation = k.fast;
    // 80 pixels straight down.
    setCubeFlight(100, 50, 100, 130);
    startCubeAnimation(g);
    EXPECT_EQ(g.animActive, 1);
    EXPECT_EQ(g.cubeMovingX, 100);
    EXPECT_EQ(g.cubeMovingY, 50);
    EXPECT_EQ(platform::headless::repaintCount(), 0);

    const int pixelsPerTick = k.fast ? 10 : 5;
    for (int tick = 1; tick <= k.positions; ++tick) {
      ASSERT_TRUE(platform::headless::fireTimer()) << "tick " << tick;
      EXPECT_EQ(g.cubeMovingX, 100);
      EXPECT_EQ(g.cubeMovingY, 50 + pixelsPerTick * tick) << "tick " << tick;
      EXPECT_EQ(platform::headless::repaintCount(), tick);
      EXPECT_EQ(g.match.state, StateAnimating);
    }
    EXPECT_EQ(g.cubeMovingY, 130);  // the last position is exactly the end

    ASSERT_TRUE(platform::headless::fireTimer());
    EXPECT_EQ(g.cubeMovingX, 0);
    EXPECT_EQ(g.cubeMovingY, 0);
    EXPECT_EQ(g.match.state, StateNoGame);
    EXPECT_FALSE(platform::headless::timerRunning());
    EXPECT_FALSE(platform::headless::fireTimer());
    // One 40 ms start, then one restart per position shown.
    EXPECT_EQ(platform::headless::timerStarts(),
              std::vector<int>(k.positions + 1, 40));
  }
}

TEST_F(AnimationTest, FlightsThatEndOnTheirFirstTick) {
  Session& g = testGame();

  // Start and end at the same place: nothing to show.
  setCubeFlight(120, 110, 120, 110);
  startCubeAnimation(g);
  ASSERT_TRUE(platform::headless::fireTimer());
  EXPECT_EQ(g.cubeMovingY, 0);
  EXPECT_EQ(g.match.state, StateNoGame);
  EXPECT_EQ(platform::headless::timerStarts(), std::vector<int>{40});

  // The pause after "Can't move", as the game flow starts it.
  platform::headless::reset();
  g.match.state = StateAnimating;
  g.match.afterAnimState = StateNoGame;
  g.animProgress = 1.1;
  g.animActive = 1;
  platform::startTimer(1000);
  EXPECT_EQ(platform::headless::repaintCount(), 0);
  ASSERT_TRUE(platform::headless::fireTimer());
  EXPECT_EQ(g.match.state, StateNoGame);
  EXPECT_FALSE(platform::headless::timerRunning());
}

TEST_F(AnimationTest, EndOfAFlightLeavesAReplacedGameAlone) {
  Session& g = testGame();
  setCubeFlight(100, 50, 100, 60);
  startCubeAnimation(g);
  ASSERT_TRUE(platform::headless::fireTimer());
  // A new game begins while the cube is in the air.
  g.match.state = StateOnRoll1;
  while (platform::headless::fireTimer()) {
  }
  EXPECT_EQ(g.match.state, StateOnRoll1);
  EXPECT_EQ(g.cubeMovingX, 0);
  EXPECT_EQ(g.cubeMovingY, 0);
}

TEST_F(AnimationTest, TickAfterACheckerAnimationOnlyHidesTheMarker) {
  Session& g = testGame();
  g.animActive = 0;
  g.animProgress = 1.5;
  g.markerOn = 1;
  g.movingX = 7;
  g.movingY = 9;
  g.match.state = StateThinking;
  platform::startTimer(40);
  ASSERT_TRUE(platform::headless::fireTimer());
  EXPECT_EQ(g.markerOn, 0);
  EXPECT_EQ(g.movingX, 0);
  EXPECT_EQ(g.movingY, 0);
  EXPECT_EQ(g.match.state, StateThinking);
  EXPECT_FALSE(platform::headless::timerRunning());
}

TEST_F(AnimationTest, CheckerSlidesInFivePixelStepsOrTenWhenFast) {
  struct Case {
    bool fast;
    int frames;
  };
  // 72 pixels at 5 a frame: 14 frames, the last within a step of the end.
  for (const Case& k : {Case{false, 14}, Case{true, 7}}) {
    SCOPED_TRACE(k.fast ? "fast" : "normal");
    resetGame();
    Session& g = testGame();
    g.match.options.fastAnimation = k.fast;
    // Side 0's lone checker on point 6 moves 4 to the empty point 2: 72
    // pixels along the near row.
    g.match.current.points[6] = 1;
    const Position before = g.match.current;
    std::u16string thinking = u"Thinking";
    std::memcpy(g.statusText, thinking.c_str(), (thinking.size() + 1) * 2);

    animateCheckerMove(g, 6, 4);

    EXPECT_EQ(platform::headless::repaintCount(), k.frames);
    Anchor from = boardAnchor(6, 1);
    Anchor to = boardAnchor(2, 1);
    EXPECT_EQ(g.animFromX, from.x);
    EXPECT_EQ(g.animFromY, from.y);
    EXPECT_EQ(g.animToX, to.x);
    EXPECT_EQ(g.animToY, to.y);
    EXPECT_EQ(g.animToX - g.animFromX, -72);
    EXPECT_DOUBLE_EQ(g.animStep, (k.fast ? 10.0 : 5.0) / 72);
    EXPECT_EQ(g.animActive, 0);
    EXPECT_EQ(g.statusText[0], u'\0');
    EXPECT_EQ(g.movingX, 0);
    EXPECT_EQ(g.movingY, 0);
    EXPECT_EQ(g.markerOn, 0);
    EXPECT_EQ(0, std::memcmp(before.points, g.match.current.points,
                             sizeof before.points));
  }
}

TEST_F(AnimationTest, StepGrowsWithTheCell) {
  struct Case {
    int cell;
    bool fast;
    double pixels;
  };
  const Case cases[] = {
      {9, false, 5.0},  {9, true, 10.0},   {18, false, 10.0}, {18, true, 20.0},
      {27, false, 15.0}, {36, false, 20.0}, {6, false, 5.0 * 6 / 9},
      // A degenerate layout still moves.
      {0, false, 5.0 / 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cell);
    EXPECT_DOUBLE_EQ(pixelsPerFrame(k.cell, k.fast), k.pixels);
  }
}

TEST_F(AnimationTest, AMoveTakesAsManyFramesOnEveryBoardSize) {
  // Boards of 2, 3 and 4 times the reference cell, without margins: the
  // same move covers proportionally more pixels in the same frames, and
  // the cube's flight between the same places takes the same ticks.
  for (int cell : {9, 18, 27, 36}) {
    SCOPED_TRACE(cell);
    clientRect = {0, 0, 26 * cell, 22 * cell};
    layoutBoard(clientRect.right, clientRect.bottom);
    ASSERT_EQ(boardView.cell, cell);
    resetGame();
    Session& g = testGame();
    g.match.current.points[6] = 1;
    animateCheckerMove(g, 6, 4);
    EXPECT_EQ(platform::headless::repaintCount(), 14);

    resetGame();
    const Anchor centre = boardAnchor(AnchorBar, SlotCentre);
    const Anchor offer = boardAnchor(OfferLeft, SlotCentre);
    setCubeFlight(centre.x, centre.y, offer.x, offer.y);
    startCubeAnimation(g);
    int ticks = 0;
    while (platform::headless::fireTimer() && ticks < 1000) ++ticks;
    // About 6.5 cells at 5/9 of a cell a tick: 11 positions, then the end.
    EXPECT_EQ(ticks, 12);
  }
}

TEST_F(AnimationTest, AWholePlayFitsTheTurnsFrames) {
  // Side 0 plays 6-6 from point 24 to 18, 12, 6 and off: at five pixels a
  // frame these long moves take 20 frames and more each. Capped, the four
  // together fit the turn's frames, and a short move keeps its own pace.
  struct Case {
    bool fast;
    int moves;
  };
  for (const Case& k : {Case{false, 4}, Case{true, 4}, Case{false, 2}, Case{false, 3}}) {
    SCOPED_TRACE(testing::Message() << (k.fast ? "fast, " : "normal, ") << k.moves << " moves");
    resetGame();
    Session& g = testGame();
    g.match.options.fastAnimation = k.fast;
    g.match.current.points[24] = 1;
    const int cap = framesPerMove(k.moves, k.fast);
    int total = 0;
    for (int from = 24, m = 0; m < k.moves; ++m, from -= 6) {
      const int before = platform::headless::repaintCount();
      animateCheckerMove(g, from, 6, cap);
      applyMove(g.match.current, from, 6);
      total += platform::headless::repaintCount() - before;
    }
    EXPECT_LE(total, k.fast ? TurnFrames / 2 : TurnFrames);
    EXPECT_GE(total, k.moves * cap - k.moves);  // long moves use what they are given
  }
  resetGame();
  Session& g = testGame();
  g.match.current.points[6] = 1;
  animateCheckerMove(g, 6, 4, framesPerMove(2, false));
  EXPECT_EQ(platform::headless::repaintCount(), 14);
}

TEST_F(AnimationTest, CheckerStartsOnItsTopSlotAndAimsAboveTheTarget) {
  struct Case {
    const char* name;
    int side;
    std::vector<std::pair<int, int>> points;  // index, count
    int from, die;
    int fromSlot;
    int markerSlot;  // -1: no marker
    int toPoint, toSlot;
  };
  const Case cases[] = {
      {"from a stack of 7", 0, {{13, 7}}, 13, 5, 5, -1, 8, 1},
      {"from a stack of 3", 0, {{13, 3}}, 13, 5, 3, 3, 8, 1},
      {"onto 5 of its own", 0, {{13, 1}, {8, 5}}, 13, 5, 1, 1, 8, 6},
      {"onto 7 of its own", 0, {{13, 1}, {8, 7}}, 13, 5, 1, 1, 8, 6},
      {"onto a blot", 0, {{13, 1}, {8, -1}}, 13, 5, 1, 1, 8, 1},
      {"side 1 onto 2 of its own", 1, {{1, -2}, {4, -2}}, 1, -3, 2, 2, 4, 3},
      {"from the bar holding 4", 0, {{25, 4}}, 25, 3, 3, -1, 22, 1},
      {"from the bar holding 2", 1, {{0, -2}}, 0, -3, 2, 2, 3, 1},
      {"side 0 bearing off", 0, {{3, 2}}, 3, 4, 2, 2, 1, SlotCentre},
      {"side 1 bearing off", 1, {{22, -1}}, 22, -5, 1, 1, 1, SlotCentre},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    resetGame();
    Session& g = testGame();
    setSideToMove(g.match.current, k.side);
    for (auto [index, count] : k.points) g.match.current.points[index] = count;

    animateCheckerMove(g, k.from, k.die);

    Anchor from = boardAnchor(k.from, k.fromSlot);
    Anchor to = boardAnchor(k.toPoint, k.toSlot);
    EXPECT_EQ(g.animFromX, from.x);
    EXPECT_EQ(g.animFromY, from.y);
    EXPECT_EQ(g.animToX, to.x);
    EXPECT_EQ(g.animToY, to.y);
    if (k.markerSlot < 0) {
      EXPECT_EQ(g.markerPoint, -1);
    } else {
      EXPECT_EQ(g.markerPoint, k.from);
      EXPECT_EQ(g.markerSlot, k.markerSlot);
    }
    EXPECT_EQ(g.markerOn, 0);
    EXPECT_GT(platform::headless::repaintCount(), 0);
  }
}

TEST_F(AnimationTest, StopRequestEndsTheCheckerAnimationAtOnce) {
  Session& g = testGame();
  g.match.current.points[6] = 3;
  g.robot.robotStop = 1;
  animateCheckerMove(g, 6, 4);
  EXPECT_EQ(platform::headless::repaintCount(), 0);
  EXPECT_EQ(g.movingX, 0);
  EXPECT_EQ(g.movingY, 0);
  EXPECT_EQ(g.markerOn, 0);
  EXPECT_EQ(g.match.current.points[6], 3);
  EXPECT_EQ(g.match.current.points[2], 0);
}

TEST_F(AnimationTest, StopRequestRaisedMidwayEndsTheSlide) {
  // The worker slides with real 40 ms sleeps; the window's thread raises
  // the stop request while it is under way.
  Session& g = testGame();
  g.match.current.points[24] = 1;
  animateCheckerMove(g, 24, 23);
  const int fullSlide = platform::headless::repaintCount();
  ASSERT_GT(fullSlide, 30);

  platform::headless::reset();
  skipAnimations = false;
  {
    GameLock lock(g);
    launchWorker(g, [](Session& worker) { animateCheckerMove(worker, 24, 23); });
  }
  while (platform::headless::repaintCount() < 2) platform::sleepMs(1);
  {
    GameLock lock(g);
    stopRobotTurn(g);
  }
  EXPECT_LT(platform::headless::repaintCount(), fullSlide);
  GameLock lock(g);
  EXPECT_EQ(g.movingX, 0);
  EXPECT_EQ(g.movingY, 0);
  EXPECT_EQ(g.markerOn, 0);
  EXPECT_EQ(g.robot.robotStop.load(), 0);
}

TEST_F(AnimationTest, CuesPlayFromTheProgramFolderWhenSoundIsOn) {
  Session& g = testGame();
  const std::string folder = platform::programFolder();
  for (const char* cue : {CuePiece, CueDice, CueCube}) playCue(g, cue);
  EXPECT_EQ(platform::headless::playedWaves(),
            (std::vector<std::string>{folder + "\\piece.wav",
                                      folder + "\\dice.wav",
                                      folder + "\\cube.wav"}));

  platform::headless::reset();
  g.match.options.soundOn = 0;
  for (const char* cue : {CuePiece, CueDice, CueCube}) playCue(g, cue);
  EXPECT_TRUE(platform::headless::playedWaves().empty());
}

}  // namespace

// The ends of the pause and of the cube's flight hand the game back to the
// flow.
class AnimationFlowTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    resetRandom(777);
    initGame(testGame());
  }
};

TEST_F(AnimationFlowTest, RobotThatCannotMoveHandsOverAfterItsPause) {
  Session& g = testGame();
  g.match.options.robot[1] = 1;
  // Side 1, a robot, on the bar against a closed board.
  const std::pair<int, int> counts[] = {{0, -1}, {1, 2},  {2, 2},
                                        {3, 2},  {4, 2},  {5, 2},
                                        {6, 2},  {13, 3}, {20, -14}};
  for (auto [index, count] : counts) g.match.current.points[index] = count;
  setSideToMove(g.match.current, 1);
  g.match.current.dice[0] = -3;
  g.match.current.dice[1] = -5;
  g.match.state = StateReenter;
  enterState(g, StateMoving1);
  ASSERT_EQ(g.match.state, StateAnimating);
  ASSERT_EQ(platform::headless::timerStarts(), std::vector<int>{1000});

  ASSERT_TRUE(platform::headless::fireTimer());
  EXPECT_EQ(g.match.state, StateOnRoll0);
  EXPECT_EQ(g.match.current.side, 0);
  EXPECT_EQ(g.statusText[0], u'\0');
  EXPECT_FALSE(platform::headless::timerRunning());
}

TEST_F(AnimationFlowTest, RobotsTakeFliesTheCubeToItsSideThenTheDoublerRolls) {
  Session& g = testGame();
  g.match.options.cubeInUse = 1;
  g.match.options.robot[1] = 1;
  // The thresholds start-up sets: with untrained (zero) networks every
  // equity is 0, below the take point, so the robot takes.
  initCubeThresholds(g.robot, g.match);
  setStartPosition(g.match.current, false);
  setSideToMove(g.match.current, 0);
  g.match.state = StateOnRoll0;

  offerDouble(g);
  ASSERT_EQ(g.match.state, StateAnimating);
  const Anchor offer = boardAnchor(OfferLeft, SlotCentre);
  const Anchor owned = boardAnchor(AnchorBar, SlotCubeP1);
  EXPECT_EQ(g.cubeMovingX, offer.x);
  EXPECT_EQ(g.cubeMovingY, offer.y);

  int ticks = 0;
  while (platform::headless::fireTimer() && ticks < 1000) {
    ++ticks;
    if (g.match.state == StateAnimating) {
      // Every position shown lies on the way from the offer spot to the
      // taker's end of the bar.
      EXPECT_GE(g.cubeMovingY, std::min(offer.y, owned.y));
      EXPECT_LE(g.cubeMovingY, std::max(offer.y, owned.y));
    }
  }
  EXPECT_GT(ticks, 1);
  EXPECT_EQ(g.cubeMovingY, 0);
  EXPECT_EQ(g.match.current.cube, -2);
  EXPECT_EQ(g.match.state, StateMoving0);
  EXPECT_NE(g.match.current.dice[0], 0);
}
