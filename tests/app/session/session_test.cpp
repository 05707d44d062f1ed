// The session's part of the flow: a game the robot's worker ends asks its
// question on the window's thread, not on the worker's.
#include <gtest/gtest.h>

#include <thread>

#include "app/session/session.h"
#include "app/session/animation.h"
#include "app/session/threads.h"
#include "common/fixtures.h"
#include "common/layers.h"

namespace {

class WorkerEndsGame : public ::testing::Test {
 protected:
  void SetUp() override {
    freshGame(g, 99);
    // Money play; the robot (side 0) has just borne off its last checker.
    g.match.options.robot[0] = 1;
    g.match.current = makePosition({{20, -3}}, 0);
    g.match.state = StateThinking;
    platform::setTimerHandler([this] { onAnimationTimer(g); });
    platform::headless::onMessageBox([this](const platform::headless::MessageRecord&) {
      askedOn = std::this_thread::get_id();
    });
  }
  void TearDown() override {
    platform::headless::onMessageBox(nullptr);
    platform::setTimerHandler(nullptr);
  }
  // What the robot's worker does when its play is made.
  void workerHandsBack() {
    launchWorker(g, [](Session& s) {
      GameLock lock(s);
      enterState(s, StateRobotDone);
    });
    waitForWorkers(g);
  }

  Session g;
  std::thread::id askedOn;
};

TEST_F(WorkerEndsGame, TheQuestionWaitsForTheWindowsThread) {
  platform::headless::scriptChoices({1});  // Close
  workerHandsBack();
  EXPECT_TRUE(platform::headless::messages().empty()) << "no box from the worker";
  EXPECT_EQ(g.match.state, StateNoGame);
  EXPECT_TRUE(g.match.resultBoxOpen);
  EXPECT_EQ(g.match.scores[0], 1) << "the score is counted at once";

  ASSERT_TRUE(platform::headless::fireTimer());
  const auto m = platform::headless::messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].caption, u"Game over");
  EXPECT_EQ(askedOn, std::this_thread::get_id());
  EXPECT_FALSE(g.match.resultBoxOpen);
  EXPECT_FALSE(platform::headless::timerRunning());
}

TEST_F(WorkerEndsGame, TheAnswerStartsTheNextGame) {
  platform::headless::scriptChoices({0});  // Next Game
  workerHandsBack();
  ASSERT_TRUE(platform::headless::fireTimer());
  EXPECT_NE(g.match.state, StateNoGame);
  EXPECT_TRUE(g.match.openingRoll);
  waitForWorkers(g);
  GameLock lock(g);
  haltGameActivity(g);
}

TEST_F(WorkerEndsGame, ACommandThatReplacesTheGameDropsTheQuestion) {
  platform::headless::scriptChoices({0});
  workerHandsBack();
  GameLock lock(g);
  haltGameActivity(g);
  EXPECT_FALSE(platform::headless::timerRunning());
  EXPECT_FALSE(platform::headless::fireTimer());
  EXPECT_TRUE(platform::headless::messages().empty());
  EXPECT_FALSE(g.match.resultBoxOpen);
  EXPECT_EQ(g.match.state, StateNoGame) << "no game follows a box never shown";
}

}  // namespace
