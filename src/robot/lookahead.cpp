/*
 * Ranks plays by averaging over the opponent's next roll. lookAhead values each play at one ply,
 * keeps a short sorted list and passes those within the window to evaluateTwoPly, which turns the
 * board round and has bestByNets pick the reply to each roll. The replies share one caller-owned
 * scratch buffer, overwritten at every roll, so it must not overlap the plays being ranked.
 */
#include "robot/lookahead.h"

#include <algorithm>
#include <cstring>

#include "training/net_train.h"

const Roll AllRolls[21] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}, {2, 1, 2},
                           {3, 1, 2}, {4, 1, 2}, {5, 1, 2}, {6, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 2},
                           {6, 2, 2}, {4, 3, 2}, {5, 3, 2}, {6, 3, 2}, {5, 4, 2}, {6, 4, 2}, {6, 5, 2}};

namespace {

// The best of n plays by the nets, its probabilities in `best`.
void bestByNets(const NetPair& nets, const FastBoard* plays, int n, bool exactBearoff, double best[5]) {
  double bestEq = -10.0;
  for (int i = 0; i < n; ++i) {
    double v[5];
    evaluateAfterPlay(nets, plays[i], exactBearoff, v);
    const double e = equityOf(v);
    if (e > bestEq) {
      bestEq = e;
      std::memcpy(best, v, sizeof v);
    }
  }
}

}  // namespace

void evaluateTwoPly(const NetPair& nets, const FastBoard& after, bool exactBearoff, FastBoard* plays,
                    double out[5]) {
  // With all 15 checkers off the game is over and the opponent has no roll to average.
  if (borneOffOf(after, 0) == 15) {
    evaluateAfterPlay(nets, after, exactBearoff, out);
    return;
  }
  FastBoard o = after;
  swapSides(o);
  double sum[5] = {0, 0, 0, 0, 0};
  for (const Roll& r : AllRolls) {
    const int n = generatePlays(o, r.d1, r.d2, plays);
    double best[5] = {0, 0, 0, 0, 0};
    bestByNets(nets, plays, n, exactBearoff, best);
    for (int k = 0; k < 5; ++k) sum[k] += r.weight * best[k];
  }
  double v[5];
  // The weights add up to 36: six doubles once, fifteen other rolls twice. The averages are the
  // opponent's, so turnRound makes them the mover's.
  for (int k = 0; k < 5; ++k) v[k] = sum[k] / 36.0;
  turnRound(v, out);
}

LookAheadChoice lookAhead(const NetPair& nets, const FastBoard* plays, int n, bool exactBearoff, FastBoard* scratch,
                          int keep, double window) {
  const int Keep = std::clamp(keep, 1, MaxLookedAt);
  // The best few at one ply, best first; equal values keep their order.
  int idx[MaxLookedAt] = {};
  double eq[MaxLookedAt] = {};
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    double v[5];
    evaluateAfterPlay(nets, plays[i], exactBearoff, v);
    const double e = equityOf(v);
    int pos = kept;
    while (pos > 0 && eq[pos - 1] < e) --pos;
    if (pos >= Keep) continue;
    // With Keep 4 and 0.30, 0.20, 0.10, 0.05 held, a new 0.15 gets pos 2: 0.10 moves to the last
    // place and 0.05 drops out.
    for (int k = std::min(kept, Keep - 1); k > pos; --k) {
      idx[k] = idx[k - 1];
      eq[k] = eq[k - 1];
    }
    idx[pos] = i;
    eq[pos] = e;
    if (kept < Keep) ++kept;
  }
  LookAheadChoice choice{idx[0], idx[0], 0.0, 0, {}, {}};
  // A lone candidate is returned unexamined, with looked 0 and value unfilled.
  if (kept <= 1) return choice;
  double first = 0.0, best = -10.0;
  // The list is sorted, so the first play outside the window ends the loop.
  for (int k = 0; k < kept && eq[k] >= eq[0] - window; ++k) {
    double v[5];
    evaluateTwoPly(nets, plays[idx[k]], exactBearoff, scratch, v);
    const double e = equityOf(v);
    choice.index[k] = idx[k];
    choice.value[k] = e;
    choice.looked = k + 1;
    if (k == 0) first = e;
    if (e > best) {
      best = e;
      choice.twoPly = idx[k];
    }
  }
  choice.gain = best - first;
  return choice;
}
