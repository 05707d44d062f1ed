// The Expert level: its own contact net (skill 9's two nets when that is
// missing) looking a roll further ahead, and the exact bear-off table once
// both sides are bearing off.
#include "core/robot/expert.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/robot/bearoff.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/fast_board.h"
#include "core/robot/legal_plays.h"
#include "core/robot/lookahead.h"
#include "core/robot/robot.h"

namespace nuvra::core {

namespace {

// Room for one decision, kept between decisions; the worker and the
// window's thread each have their own.
struct ExpertRoom {
  Position results[MaxLegalPlays];
  LegalPlay plays[MaxLegalPlays];
  FastBoard boards[MaxLegalPlays];
  FastBoard scratch[MaxPlays];
  bool best[MaxLegalPlays];
  double win[MaxLegalPlays];
  double rolls[MaxLegalPlays];
  int order[MaxLegalPlays];
};

ExpertRoom& room() {
  static thread_local std::unique_ptr<ExpertRoom> r = std::make_unique<ExpertRoom>();
  return *r;
}

// The compact board of `pos` with `side` as side 0.
FastBoard boardFor(const Position& pos, int side) {
  Position p = pos;
  setSideToMove(p, side);
  FastBoard b;
  boardFromPosition(p, b);
  return b;
}

void rank(Robot& robot, int i, const LegalPlay& play, double equity, RankedBy by) {
  RankedPlay& r = robot.rankedPlays[i];
  std::memcpy(r.moves, play.moves, sizeof r.moves);
  r.equity = equity;
  r.by = by;
}

// Both sides bearing off: the highest exact winning chance, and among
// equal chances the fewest expected rolls; the first of equals in search
// order. Returns the play's index.
int exactBearOff(Robot& robot, ExpertRoom& r, int n) {
  const BearoffTable& t = bearoffTable();
  exactBearoffBest(r.boards, n, r.best);
  for (int i = 0; i < n; ++i) {
    r.win[i] = exactWinAfterPlay(r.boards[i]);
    const int left = bearoffIndex(r.boards[i].c[0]);
    r.rolls[i] = left == 0 ? 0.0 : t.expected[left];
    r.order[i] = i;
  }
  std::stable_sort(r.order, r.order + n, [&](int a, int b) {
    if (r.best[a] != r.best[b]) return r.best[a];
    if (r.win[a] != r.win[b]) return r.win[a] > r.win[b];
    return r.rolls[a] < r.rolls[b];
  });
  // No gammon is left to play for once both sides are home and bearing
  // off, so the equity is the winning chance's.
  robot.rankedCount = std::min(n, MaxRankedPlays);
  for (int k = 0; k < robot.rankedCount; ++k)
    rank(robot, k, r.plays[r.order[k]], 2.0 * r.win[r.order[k]] - 1.0, RankedExact);
  return r.order[0];
}

}  // namespace

double robotEstimate(Robot& robot, int level, const Position& pos, int side,
                     double out[NetOutputs]) {
  Evaluator& ev = robot.evaluator;
  syncPreparedNets(ev);
  if (level != ExpertLevel) {
    const double e = evaluate(ev, pos, side);
    std::memcpy(out, ev.outputs, sizeof ev.outputs);
    return e;
  }
  estimateBeforeRoll(Judge(ev, ev.expertNet.get()), boardFor(pos, side), true, room().scratch, out);
  return equityOf(out);
}

void expertPlay(Robot& robot, Position& root) {
  robot.rankedCount = 0;
  ExpertRoom& r = room();
  const int n = legalPlays(root, r.results, r.plays);
  if (n == 0) return;
  const int mover = root.side;
  for (int i = 0; i < n; ++i) r.boards[i] = boardFor(r.results[i], mover);

  Evaluator& ev = robot.evaluator;
  EvaluationLock lock(ev.lock);
  syncPreparedNets(ev);
  int pick = 0;
  double equity = 0.0;
  if (isBearoffRace(boardFor(root, mover))) {
    pick = exactBearOff(robot, r, n);
    equity = robot.rankedPlays[0].equity;
  } else {
    const LookAheadChoice c = lookAhead(Judge(ev, ev.expertNet.get()), r.boards, n, true, r.scratch,
                                        robot.expertCandidates, robot.expertMargin, &robot.robotStop,
                                        robot.expertDeeper, robot.expertDeepMargin);
    if (robot.robotStop) return;
    pick = c.twoPly;
    // The plays looked at two rolls ahead, best first; then those looked at
    // a roll ahead, best first; then, if there is room, the next best at
    // one ply.
    bool deep[MaxLookedAt] = {};
    int order[MaxLookedAt];
    for (int k = 0; k < c.deeper; ++k) {
      order[k] = k;
      deep[c.deepIndex[k]] = true;
    }
    std::stable_sort(order, order + c.deeper, [&](int a, int b) { return c.deepValue[a] > c.deepValue[b]; });
    int count = 0;
    for (int k = 0; k < c.deeper && count < MaxRankedPlays; ++k)
      rank(robot, count++, r.plays[c.index[c.deepIndex[order[k]]]], c.deepValue[order[k]], RankedTwoRolls);
    int looked[MaxLookedAt];
    for (int k = 0; k < c.looked; ++k) looked[k] = k;
    std::stable_sort(looked, looked + c.looked, [&](int a, int b) { return c.value[a] > c.value[b]; });
    for (int k = 0; k < c.looked && count < MaxRankedPlays; ++k)
      if (!deep[looked[k]]) rank(robot, count++, r.plays[c.index[looked[k]]], c.value[looked[k]], RankedLookAhead);
    for (int k = c.looked; k < c.ranked && count < MaxRankedPlays; ++k)
      rank(robot, count++, r.plays[c.index[k]], c.oneValue[k], RankedOnePly);
    robot.rankedCount = count;
    equity = count > 0 ? robot.rankedPlays[0].equity : 0.0;
  }
  std::memcpy(robot.bestPlay, r.plays[pick].moves, sizeof robot.bestPlay);
  robot.bestEquity = equity;
  robot.playFound = 1;
  if (r.plays[pick].swapped) std::swap(root.dice[0], root.dice[1]);
}

}  // namespace nuvra::core
