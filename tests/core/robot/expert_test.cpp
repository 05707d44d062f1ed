// The Expert level: its choice where looking a roll ahead overrules the
// one-ply choice, its bear-offs by the exact table, its cube decisions on
// its own estimates, and the plays it ranks for a Hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/formats/position_id.h"
#include "core/robot/bearoff.h"
#include "core/robot/cube.h"
#include "core/robot/fast_board.h"
#include "core/robot/legal_plays.h"
#include "core/robot/lookahead.h"
#include "core/robot/reports.h"
#include "core/robot/search.h"
#include "core/robot/expert.h"
#include "core/robot/net/expert_net.h"
#include "core/robot/robot.h"
#include "common/core_fixtures.h"
#include "test_support.h"
#include "common/layers.h"

namespace {

// The moves of a play in the usual notation, in a fixed order, so that
// the same play found through another order of its moves compares equal.
std::string sortedMoves(const std::string& play) {
  std::istringstream in(play);
  std::vector<std::string> moves;
  for (std::string m; in >> m;) moves.push_back(m);
  std::sort(moves.begin(), moves.end());
  std::string out;
  for (const std::string& m : moves) out += (out.empty() ? "" : " ") + m;
  return out;
}

// The look-ahead and the exact bear-offs over skill 9's own two nets,
// whose one-ply mistakes these positions were picked for (the Expert's
// own net, shipped beside them, is set aside).
struct ExpertTest : ::testing::Test {
  std::unique_ptr<robot_test::Table> g = robot_test::makeGame(9);
  void SetUp() override {
    ASSERT_TRUE(loadWeights(g->robot.evaluator, weightsFolder())) << weightsFolder();
    ASSERT_NE(g->robot.evaluator.expertNet, nullptr) << "the Expert's net is shipped with the others";
    g->robot.evaluator.expertNet.reset();
  }
  // The player on roll in `id`, with the dice a, b.
  static Position rolled(const std::string& id, int a, int b) {
    Position pos;
    pos.side = 0;
    EXPECT_TRUE(parsePositionId(id, pos)) << id;
    setSideToMove(pos, 0);
    resetPositionCaches(pos);
    pos.dice[0] = a;
    pos.dice[1] = b;
    return pos;
  }
  // The play chosen at `level` for the player on roll in `id` with the
  // dice a, b, in the usual notation.
  std::string playAt(int level, const std::string& id, int a, int b) {
    Position pos = rolled(id, a, b);
    Position after;
    std::string moves;
    chooseRobotPlay(g->robot, pos, level, after, &moves);
    return sortedMoves(moves);
  }
};

// Positions from self-play with the shipped nets where the play they like
// best at one ply (skill 9) is clearly worse a roll ahead, by 0.12 to 0.19
// points: the Expert must play the other.
TEST_F(ExpertTest, LooksARollAheadWhereOnePlyIsWrong) {
  struct Case {
    const char* id;
    int a, b;
    const char* onePly;
    const char* expert;
  };
  const Case cases[] = {
      {"ZuYxQAPvbYgCAA", 1, 3, "11/8 12/11", "11/8 2/1"},
      {"2M6GASLg8+ABFA", 2, 5, "13/8 8/6", "6/1* 6/4*"},
      {"NrsGLAA8zoMHAA", 5, 6, "13/8 8/2", "13/7 13/8"},
      {"3PYMBgCz2wzAAA", 5, 5, "18/13 18/13 8/3 8/3", "13/8 13/8 18/13 18/13"},
      {"bM7gigCM5+AAWA", 2, 2, "13/11* 6/4 6/4 bar/23", "11/9 13/11* 9/7* bar/23"},
  };
  g->robot.expertDeeper = 0;  // the look a roll ahead alone
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(playAt(9, c.id, c.a, c.b), c.onePly);
    EXPECT_EQ(playAt(ExpertLevel, c.id, c.a, c.b), c.expert);
    EXPECT_EQ(g->robot.playFound, 1);
    // The Hint's ranking starts with the play it chose.
    ASSERT_GT(g->robot.rankedCount, 1);
    EXPECT_EQ(g->robot.rankedPlays[0].by, RankedLookAhead);
    EXPECT_EQ(g->robot.rankedPlays[0].equity, g->robot.bestEquity);
    for (int k = 1; k < g->robot.rankedCount; ++k) {
      if (g->robot.rankedPlays[k].by == RankedLookAhead) {
        EXPECT_LE(g->robot.rankedPlays[k].equity, g->robot.bestEquity);
      }
    }
  }
}

// The Hint's ranking asked for any position and roll, without playing:
// the same plays as the Expert's own choice ranks, its pick first, and the
// position handed in untouched. No roll, nothing ranked.
TEST_F(ExpertTest, RanksPlaysForAnyPositionAndRoll) {
  Position pos = rolled("2M6GASLg8+ABFA", 5, 2);
  const Position before = pos;
  RankedPlay ranked[MaxRankedPlays];
  const int n = rankPlays(g->robot, pos, ranked);
  ASSERT_GT(n, 1);
  EXPECT_EQ(std::memcmp(&pos, &before, sizeof pos), 0);
  EXPECT_EQ(playText(pos, ranked[0].moves), "6/1* 6/4*");
  for (int k = 1; k < n; ++k) {
    if (ranked[k].by == ranked[0].by) {
      EXPECT_LE(ranked[k].equity, ranked[0].equity);
    }
  }
  // The heading names how far the first of them was looked at.
  const std::string hint = expertHintText(ranked, n, pos);
  const char* heading = ranked[0].by == RankedTwoRolls ? "Best plays two rolls ahead:\n" : "Best plays a roll ahead:\n";
  EXPECT_EQ(hint.rfind(heading + std::string("6/1* 6/4*\t"), 0), 0u) << hint;

  Position root = pos;
  choosePlay(g->robot, root, pos, ExpertLevel);
  ASSERT_EQ(g->robot.rankedCount, n);
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(
        std::memcmp(ranked[k].moves, g->robot.rankedPlays[k].moves, sizeof ranked[k].moves), 0);
    EXPECT_EQ(ranked[k].equity, g->robot.rankedPlays[k].equity);
  }

  pos.dice[0] = pos.dice[1] = 0;
  EXPECT_EQ(rankPlays(g->robot, pos, ranked), 0);
  EXPECT_EQ(expertHintText(ranked, 0, pos), "");
}

// With the closest calls looked at two rolls ahead, those come first in
// the ranking, best first, each with its value two rolls ahead; the choice
// is the first of them, and the rest of the plays looked at follow with
// their values a roll ahead.
TEST_F(ExpertTest, RanksTheClosestCallsTwoRollsAhead) {
  g->robot.expertDeeper = 2;
  g->robot.expertDeepMargin = 3.0;  // whatever their values a roll ahead
  const Position pos = rolled("2M6GASLg8+ABFA", 5, 2);
  RankedPlay ranked[MaxRankedPlays];
  const int n = rankPlays(g->robot, pos, ranked);
  ASSERT_GE(n, 3);
  EXPECT_EQ(ranked[0].by, RankedTwoRolls);
  EXPECT_EQ(ranked[1].by, RankedTwoRolls);
  EXPECT_EQ(ranked[2].by, RankedLookAhead);
  EXPECT_GE(ranked[0].equity, ranked[1].equity);
  EXPECT_NE(std::memcmp(ranked[0].moves, ranked[1].moves, sizeof ranked[0].moves), 0);
  EXPECT_EQ(expertHintText(ranked, n, pos).rfind("Best plays two rolls ahead:\n", 0), 0u);
  // Each value is the play's own two rolls ahead, its board the mover's.
  Evaluator& ev = g->robot.evaluator;
  std::vector<FastBoard> scratch(MaxPlays);
  for (int k = 0; k < 2; ++k) {
    Position after = pos;
    for (const SingleMove& m : ranked[k].moves)
      if (m.die != 0) applyMove(after, m.from, m.die);
    setSideToMove(after, 0);
    FastBoard b;
    boardFromPosition(after, b);
    double v[NetOutputs];
    estimateThreePly(Judge(ev), b, true, scratch.data(), v);
    EXPECT_NEAR(equityOf(v), ranked[k].equity, 1e-12) << k;
  }
  Position root = pos, after;
  chooseRobotPlay(g->robot, root, ExpertLevel, after, nullptr);
  EXPECT_EQ(g->robot.bestEquity, ranked[0].equity);
  EXPECT_EQ(std::memcmp(g->robot.bestPlay, ranked[0].moves, sizeof ranked[0].moves), 0);
}

// The look two rolls ahead takes the opponent's replies the look a roll
// ahead found, to the same value as seeking them again; it counts the
// mover's plays two rolls ahead against a budget and stops when that runs
// out, and a decision whose closest calls would go beyond it keeps its
// choice a roll ahead.
TEST_F(ExpertTest, TwoRollsAheadReusesTheRepliesWithinABudget) {
  const Position pos = rolled("2M6GASLg8+ABFA", 5, 2);
  FastBoard root;
  boardFromPosition(pos, root);
  std::vector<FastBoard> plays(MaxPlays), scratch(MaxPlays);
  const int n = generatePlays(root, 5, 2, plays.data());
  ASSERT_GE(n, 2);
  const Judge judge(g->robot.evaluator);
  FastBoard replies[2][21];
  double v[NetOutputs];
  for (int i = 0; i < 2; ++i) estimateTwoPly(judge, plays[i], true, scratch.data(), v, replies[i]);

  double sought[NetOutputs], reused[NetOutputs], other[NetOutputs];
  ASSERT_TRUE(estimateThreePly(judge, plays[0], true, scratch.data(), sought));
  long budget = 1L << 40;
  ASSERT_TRUE(estimateThreePly(judge, plays[0], true, scratch.data(), reused, replies[0], &budget));
  for (int k = 0; k < NetOutputs; ++k) EXPECT_EQ(reused[k], sought[k]) << k;
  // Another play's replies give another value: they are the ones used.
  ASSERT_TRUE(estimateThreePly(judge, plays[0], true, scratch.data(), other, replies[1]));
  EXPECT_NE(equityOf(other), equityOf(sought));

  const long used = (1L << 40) - budget;
  ASSERT_GT(used, 1000);
  for (long room : {used, used - 1}) {
    long left = room;
    EXPECT_EQ(estimateThreePly(judge, plays[0], true, scratch.data(), v, replies[0], &left), room == used) << room;
  }

  // The whole choice: with every play looked at two rolls ahead, then
  // with a budget too small for it.
  const LookAheadChoice plain = lookAhead(judge, plays.data(), n, true, scratch.data(), 8, 3.0);
  const LookAheadChoice deep = lookAhead(judge, plays.data(), n, true, scratch.data(), 8, 3.0, nullptr, 2, 3.0);
  const LookAheadChoice cut =
      lookAhead(judge, plays.data(), n, true, scratch.data(), 8, 3.0, nullptr, 2, 3.0, used);
  EXPECT_EQ(deep.deeper, 2);
  EXPECT_EQ(cut.deeper, 0);
  EXPECT_EQ(cut.twoPly, plain.twoPly);
  EXPECT_EQ(cut.looked, plain.looked);
}

// Bear-offs where skill 9 (its fixed rules or its race net) gives up
// winning chances: the Expert plays the table's best, the highest exact
// winning chance and then the fewest expected rolls.
TEST_F(ExpertTest, BearsOffByTheExactTable) {
  struct Case {
    const char* id;
    int a, b;
    const char* expert;
  };
  const Case cases[] = {
      {"/PoOAAD38Q4AAA", 4, 2, "2/off 5/1"},
      {"Pd8FAICvvwEAAA", 2, 6, "4/2 4/off"},  // the fixed rules would play 4/off 2/off
      {"7+cJAAA/5wUAAA", 3, 3, "3/off 3/off 3/off 5/2"},
      {"u+cLAAD8NwAAAA", 1, 5, "3/2 4/off"},
      {"X90GAIBPPwMAAA", 3, 1, "1/off 6/3"},  // the rules: 3/off 1/off
  };
  std::vector<Position> results(MaxLegalPlays);
  std::vector<FastBoard> boards(MaxLegalPlays);
  std::unique_ptr<bool[]> best(new bool[MaxLegalPlays]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string expert = playAt(ExpertLevel, c.id, c.a, c.b);
    EXPECT_EQ(expert, c.expert);
    EXPECT_NE(playAt(9, c.id, c.a, c.b), c.expert);
    // It is one of the table's best, and the Hint says the equities are
    // exact.
    Position pos;
    pos.side = 0;
    ASSERT_TRUE(parsePositionId(c.id, pos));
    setSideToMove(pos, 0);
    resetPositionCaches(pos);
    pos.dice[0] = c.a;
    pos.dice[1] = c.b;
    const int n = legalResults(pos, results.data());
    for (int i = 0; i < n; ++i) boardFromPosition(results[i], boards[i]);
    exactBearoffBest(boards.data(), n, best.get());
    Position after;
    chooseRobotPlay(g->robot, pos, ExpertLevel, after, nullptr);
    bool amongBest = false;
    for (int i = 0; i < n; ++i)
      amongBest = amongBest || (best[i] && std::equal(std::begin(after.points), std::end(after.points),
                                                       std::begin(results[i].points)));
    EXPECT_TRUE(amongBest);
    EXPECT_EQ(g->robot.rankedPlays[0].by, RankedExact);
  }
}

// Doubled in a bear-off the taker cannot win (the doubler bears off its
// last two checkers with any roll): nets that call every position even
// would take, the Expert's estimate from the table passes.
TEST(ExpertCube, TakesAndPassesOnTheTablesChances) {
  auto g = robot_test::makeGame(9);
  initCubeThresholds(g->robot, g->match);
  robot_test::setFixedOutputs(g->robot.evaluator, {0.5, 0.0, 0.0, 0.0, 0.0});
  g->match.current = makePosition(std::vector<std::pair<int, int>>{{1, 2}, {24, -3}, {20, -4}}, 0);
  ASSERT_TRUE(decideTake(g->robot, g->match)) << "skill 9 takes what its nets call even";
  g->robot.robotExpert = 1;
  ASSERT_EQ(robotLevel(g->robot, g->match), ExpertLevel);
  EXPECT_FALSE(decideTake(g->robot, g->match)) << "the Expert passes a sure loss";
  double out[NetOutputs];
  EXPECT_EQ(robotEstimate(g->robot, robotLevel(g->robot, g->match), g->match.current, 0, out), 1.0);
  // The Expert level needs skill 9.
  g->match.options.robotSkill = 8;
  EXPECT_EQ(robotLevel(g->robot, g->match), 8);
}

// Evaluate shows the Expert's estimates at the Expert level: in the same
// bear-off the side to move wins for sure, whatever the nets say.
TEST(ExpertEvaluate, ShowsTheExpertsEstimates) {
  auto g = robot_test::makeGame(9);
  robot_test::setFixedOutputs(g->robot.evaluator, {0.5, 0.0, 0.0, 0.0, 0.0});
  g->match.current = makePosition(std::vector<std::pair<int, int>>{{1, 2}, {24, -3}, {20, -4}}, 0);
  auto winLine = [&] {
    const std::string text = evaluateText(g->robot, g->match, false);
    return text.substr(text.find("Win:"), text.find('\n', text.find("Win:")) - text.find("Win:"));
  };
  EXPECT_EQ(winLine(), "Win:\t50.0%");
  g->robot.robotExpert = 1;
  EXPECT_EQ(winLine(), "Win:\t100.0%");
  EXPECT_EQ(g->match.options.robotSkill, 9);
  EXPECT_EQ(g->robot.evaluator.noise, 0);
}

// The Expert judges contact by its own net when it has one: a net that
// gives whoever is on roll 80% in every position leaves the side to roll
// 20% after any play, so its estimate before the roll is that.
TEST(ExpertOwnNet, JudgesContactPositions) {
  auto g = robot_test::makeGame(9);
  ASSERT_TRUE(loadWeights(g->robot.evaluator, weightsFolder()));
  auto net = std::make_shared<ExpertNet>();
  std::memset(net.get(), 0, sizeof(ExpertNet));
  const float bias[NetOutputs] = {std::log(0.8f / 0.2f), -30.0f, -30.0f, -30.0f, -30.0f};
  std::memcpy(net->outputBias, bias, sizeof bias);
  g->robot.evaluator.expertNet = net;
  Position start;
  setStartPosition(start, false);
  double out[NetOutputs];
  const double e = robotEstimate(g->robot, ExpertLevel, start, 0, out);
  EXPECT_NEAR(out[Win], 0.2, 1e-6);
  EXPECT_NEAR(e, -0.6, 1e-6);
  g->robot.evaluator.expertNet.reset();
  robotEstimate(g->robot, ExpertLevel, start, 0, out);
  EXPECT_GT(std::abs(out[Win] - 0.2), 0.1) << "without it, skill 9's nets judge";
}

}  // namespace
