// A Hint asked while a person moves at the Expert level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/session/animation.h"
#include "app/session/robot_turn.h"
#include "app/session/threads.h"
#include "common/fixtures.h"
#include "core/robot/cube.h"
#include "core/robot/reports.h"
#include "core/robot/robot.h"
#include "core/rules/flow.h"
#include "platform/headless/headless.h"
#include "common/layers.h"

namespace {

// A hint while a human moves at the Expert level plays the Expert's
// choice and lists its best plays, the one played first.
TEST(ExpertHint, ListsTheBestPlaysWithTheirEquities) {
  skipAnimations = true;
  auto g = std::make_unique<Session>();
  freshGame(*g, 99);
  initCubeThresholds(g->robot, g->match);
  ASSERT_TRUE(loadWeights(g->robot.evaluator, platform::programFolder()));
  g->match.options.robotSkill = 9;
  g->robot.robotExpert = 1;
  platform::headless::reset();
  {
    GameLock lock(*g);
    setStartPosition(g->match.current, false);
    setSideToMove(g->match.current, 1);
    g->match.current.dice[0] = 6 * g->match.current.sign;
    g->match.current.dice[1] = 2 * g->match.current.sign;
    g->match.openingRoll = 0;
    g->match.state = StateReenter;
    enterState(*g, StateMoving1);
    hintReport(*g);
  }
  waitForWorkers(*g);
  skipAnimations = false;
  GameLock lock(*g);
  EXPECT_EQ(g->match.state, StateMoving1);
  const auto shown = platform::headless::messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Hint");
  const std::string text = toUtf8(shown[0].text);
  const std::string played = playText(g->match.turnStart, g->robot.bestPlay);
  const std::string heading = g->robot.rankedPlays[0].by == RankedTwoRolls ? "Best plays two rolls ahead:\n"
                                                                            : "Best plays a roll ahead:\n";
  EXPECT_EQ(text.rfind(heading + played + "\t", 0), 0u) << text;
  EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 4) << "several plays listed";
}

}  // namespace
