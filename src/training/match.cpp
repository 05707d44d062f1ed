/*
 * Plays whole backgammon games between two players and adds up the points from the first player's
 * view. A command's texts are parsed into players, and the match loop then rolls, asks the side to
 * move for its resulting position, and goes on from that until one side has borne off 15 checkers.
 * The dice and the random player's picks draw from the same generator, so a change to either
 * shifts the rolls that follow.
 */
#include "core/rules/random.h"
#include "training/match.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/robot/fast_board.h"
#include "core/robot/legal_plays.h"
#include "training/pubeval.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/reports.h"
#include "core/robot/search.h"
#include "core/robot/robot.h"

namespace nuvra::training {
using namespace nuvra::core;

namespace {

int rollOne() { return nextRandom() % 6 + 1; }

void chooseListed(const MatchPlayer& p, const Position& pos, Position& after) {
  // Allocated once per thread and reused by later calls, so the pick is copied out into `after`.
  static thread_local std::vector<Position> results(MaxLegalPlays);
  int n = legalResults(pos, results.data());
  // With no result listed the position stands and the turn passes.
  if (n == 0) {
    after = pos;
    return;
  }
  int pick = 0;
  if (p.kind == MatchPlayerKind::Random) {
    pick = nextRandom() % n;
  } else {
    std::vector<FastBoard> boards(n);
    // Boards keep the order of `results`, so the index picked among them is valid for both.
    for (int i = 0; i < n; ++i) boardFromPosition(results[i], boards[i]);
    FastBoard before;
    boardFromPosition(pos, before);
    pick = pubevalChoose(before, boards.data(), n);
  }
  after = results[pick];
}

// Points the winner `w` scores: 1, 2 for a gammon, 3 for a backgammon.
int pointsFor(const Position& pos, int w) {
  int l = 1 - w;
  if (pos.borneOff[l] > 0) return 1;
  // Side 0's checkers count as positive and side 1's as negative: with side 1 losing, -2 on a
  // point gives -1 * -2 = 2 > 0, a checker left behind.
  int lsign = l == 0 ? 1 : -1;
  int lbar = l == 0 ? 25 : 0;
  bool back = lsign * pos.points[lbar] > 0;
  for (int k = 1; k <= 6; ++k) {
    int index = w == 0 ? k : 25 - k;  // the winner's home board
    back = back || lsign * pos.points[index] > 0;
  }
  return back ? 3 : 2;
}

}  // namespace

bool parseMatchPlayer(const std::string& text, MatchPlayer& player) {
  if (text == "pubeval") {
    player = {MatchPlayerKind::Pubeval, 0};
    return true;
  }
  if (text == "random") {
    player = {MatchPlayerKind::Random, 0};
    return true;
  }
  if (text.size() == 7 && text.rfind("robot:", 0) == 0 && text[6] >= '0' && text[6] <= '9') {
    player = {MatchPlayerKind::Robot, text[6] - '0'};
    return true;
  }
  if (text == "robot:expert") {
    player = {MatchPlayerKind::Robot, ExpertLevel};
    return true;
  }
  return false;
}

double MatchResult::standardError() const {
  if (games < 2) return 0.0;
  double m = mean();
  // Results of +1 and -1 have mean 0 and squares summing to 2: variance 2 / 1, standard error
  // sqrt(2 / 2) = 1.
  double var = (sumSquares - games * m * m) / (games - 1);
  return std::sqrt(var > 0 ? var / games : 0.0);
}

MatchResult playMatch(Robot& robot, const MatchPlayer& a, const MatchPlayer& b, int games) {
  MatchResult r{0, 0.0, 0.0, 0};
  const MatchPlayer* players[2] = {&a, &b};  // A plays side 0
  for (int game = 0; game < games; ++game) {
    Position pos;
    setStartPosition(pos, false);
    int da = rollOne(), db = rollOne();
    while (da == db) {
      da = rollOne();
      db = rollOne();
    }
    int side = da > db ? 0 : 1;
    // The starter plays its own die first: 2 against 5 gives side 1 the roll 5, 2.
    int d1 = side == 0 ? da : db, d2 = side == 0 ? db : da;
    int won = 0;
    // A game that reaches this cap leaves `won` at 0 but still counts as played.
    for (int ply = 0; ply < 10000; ++ply) {
      setSideToMove(pos, side);
      pos.dice[0] = d1 * pos.sign;
      pos.dice[1] = d2 * pos.sign;
      Position after;
      const MatchPlayer& p = *players[side];
      if (p.kind == MatchPlayerKind::Robot)
        chooseRobotPlay(robot, pos, p.skill, after, nullptr);
      else
        chooseListed(p, pos, after);
      copyPositionForSide(pos, after);
      if (pos.borneOff[side] == 15) {
        int pts = pointsFor(pos, side);
        won = side == 0 ? pts : -pts;
        break;
      }
      side = 1 - side;
      d1 = rollOne();
      d2 = rollOne();
    }
    ++r.games;
    r.pointsA += won;
    r.sumSquares += static_cast<double>(won) * won;
    if (won > 0) ++r.winsA;
  }
  return r;
}

int runMatchCommand(Robot& robot, const std::string& a, const std::string& b,
                    const std::string& n, std::ostream& out) {
  MatchPlayer pa, pb;
  if (!parseMatchPlayer(a, pa) || !parseMatchPlayer(b, pb)) {
    out << "error: players are robot:SKILL (0-9), robot:expert, pubeval or random" << std::endl;
    return 2;
  }
  // Nine digits at most keep std::stoi within a 32-bit int; other text becomes 0 and is refused
  // below.
  bool digits = !n.empty() && n.size() <= 9;
  for (char c : n) digits = digits && c >= '0' && c <= '9';
  int games = digits ? std::stoi(n) : 0;
  if (games < 1) {
    out << "error: number of games must be 1 to 999999999: " << n << std::endl;
    return 2;
  }
  MatchResult r = playMatch(robot, pa, pb, games);
  char buf[200];
  std::snprintf(buf, sizeof buf, "%+.4f points per game for %s against %s, standard error %.4f, %d games, %d won",
                r.mean(), a.c_str(), b.c_str(), r.standardError(), r.games, r.winsA);
  out << buf << std::endl;
  return 0;
}

}  // namespace nuvra::training
