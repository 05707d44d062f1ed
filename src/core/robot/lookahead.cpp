#include "core/robot/lookahead.h"

#include <algorithm>
#include <cstring>

#include "core/robot/bearoff.h"

namespace nuvra::core {

const Roll AllRolls[21] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}, {2, 1, 2},
                           {3, 1, 2}, {4, 1, 2}, {5, 1, 2}, {6, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 2},
                           {6, 2, 2}, {4, 3, 2}, {5, 3, 2}, {6, 3, 2}, {5, 4, 2}, {6, 4, 2}, {6, 5, 2}};

namespace {

// Two rolls ahead the mover's best play for each of 441 pairs of rolls is
// wanted: the small nets pick it and the judge values it. Letting the
// judge choose among the small nets' best three cost about a third more
// of the deeper look and measured no stronger.
constexpr int DeepFilterKeep = 1;

// The best of n plays by the nets: its index, its probabilities in `best`.
int bestByNets(const Judge& judge, const FastBoard* plays, int n, bool exactBearoff, double best[NetOutputs]) {
  double bestEq = -10.0;
  int pick = 0;
  for (int i = 0; i < n; ++i) {
    double v[NetOutputs];
    estimateAfterPlay(judge, plays[i], exactBearoff, v);
    const double e = equityOf(v);
    if (e > bestEq) {
      bestEq = e;
      pick = i;
      std::memcpy(best, v, sizeof v);
    }
  }
  return pick;
}

// The best `room` plays of n by `judge` at one ply, best first (equal
// values keep their order): their indices in `idx`, their equities in
// `eq`; returns how many.
int bestAtOnePly(const Judge& judge, const FastBoard* plays, int n, bool exactBearoff, int room, int* idx,
                 double* eq) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    double v[NetOutputs];
    estimateAfterPlay(judge, plays[i], exactBearoff, v);
    const double e = equityOf(v);
    int pos = kept;
    while (pos > 0 && eq[pos - 1] < e) --pos;
    if (pos >= room) continue;
    for (int k = std::min(kept, room - 1); k > pos; --k) {
      idx[k] = idx[k - 1];
      eq[k] = eq[k - 1];
    }
    idx[pos] = i;
    eq[pos] = e;
    if (kept < room) ++kept;
  }
  return kept;
}

// The same with fewer evaluations of the Expert's net: the plays ranked by
// the evaluator's own small nets first, and only the best `keep` of those
// valued by the judge. Without the Expert's net, bestByNets.
int bestByNetsFiltered(const Judge& judge, const FastBoard* plays, int n, bool exactBearoff, int keep,
                       double best[NetOutputs]) {
  if (!judge.expert || n <= keep) return bestByNets(judge, plays, n, exactBearoff, best);
  constexpr int Room = 8;
  int idx[Room] = {};
  double eq[Room] = {};
  const int kept = bestAtOnePly(Judge(judge.ev), plays, n, exactBearoff, std::min(keep, Room), idx, eq);
  double bestEq = -10.0;
  int pick = idx[0];
  for (int k = 0; k < kept; ++k) {
    double v[NetOutputs];
    estimateAfterPlay(judge, plays[idx[k]], exactBearoff, v);
    const double e = equityOf(v);
    if (e > bestEq) {
      bestEq = e;
      pick = idx[k];
      std::memcpy(best, v, sizeof v);
    }
  }
  return pick;
}

}  // namespace

void takeExactBearoffWin(const FastBoard& b, double out[NetOutputs]) {
  // The table's winning chance (its single-precision sums can stray a hair
  // beyond 1), and the gammons the net gives kept within it as the
  // evaluator's corrections keep them.
  out[Win] = std::clamp(exactBearoffWin(b), 0.0, 1.0);
  out[WinGammon] = std::min(out[WinGammon], out[Win]);
  out[WinBackgammon] = std::min(out[WinBackgammon], out[WinGammon]);
  out[LoseGammon] = std::min(out[LoseGammon], 1.0 - out[Win]);
  out[LoseBackgammon] = std::min(out[LoseBackgammon], out[LoseGammon]);
}

void estimateBoard(const Judge& judge, const FastBoard& b, bool exactBearoff, double out[NetOutputs]) {
  if (judge.expert && fastHasContact(b)) {
    evaluateExpert(*judge.expert, b, out);
    return;
  }
  Position pos;
  positionFromBoard(b, 0, pos);
  evaluate(judge.ev, pos, 0);
  std::memcpy(out, judge.ev.outputs, sizeof judge.ev.outputs);
  if (exactBearoff && isBearoffRace(b)) takeExactBearoffWin(b, out);
}

bool gameWonByPlay(const FastBoard& after, double out[NetOutputs]) {
  if (borneOffOf(after, 0) != 15) return false;
  const bool gammon = borneOffOf(after, 1) == 0;
  bool back = after.c[1][24] > 0;
  for (int q = 19; q <= 24; ++q) back = back || after.c[1][q - 1] > 0;
  out[Win] = 1.0;
  out[WinGammon] = gammon ? 1.0 : 0.0;
  out[WinBackgammon] = gammon && back ? 1.0 : 0.0;
  out[LoseGammon] = out[LoseBackgammon] = 0.0;
  return true;
}

void estimateAfterPlay(const Judge& judge, const FastBoard& after, bool exactBearoff, double out[NetOutputs]) {
  if (gameWonByPlay(after, out)) return;
  FastBoard o = after;
  swapSides(o);
  double v[NetOutputs];
  estimateBoard(judge, o, exactBearoff, v);
  turnRound(v, out);
}

void estimateBeforeRoll(const Judge& judge, const FastBoard& b, bool exactBearoff, FastBoard* scratch,
                        double out[NetOutputs], FastBoard* best) {
  double sum[NetOutputs] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 21; ++i) {
    const Roll& r = AllRolls[i];
    const int n = generatePlays(b, r.d1, r.d2, scratch);
    double v[NetOutputs] = {0, 0, 0, 0, 0};
    const int pick = bestByNets(judge, scratch, n, exactBearoff, v);
    if (best) best[i] = scratch[pick];
    for (int k = 0; k < NetOutputs; ++k) sum[k] += r.weight * v[k];
  }
  for (int k = 0; k < NetOutputs; ++k) out[k] = sum[k] / 36.0;
}

void estimateTwoPly(const Judge& judge, const FastBoard& after, bool exactBearoff, FastBoard* scratch,
                    double out[NetOutputs], FastBoard* replies) {
  if (borneOffOf(after, 0) == 15) {
    estimateAfterPlay(judge, after, exactBearoff, out);
    return;
  }
  FastBoard o = after;
  swapSides(o);
  double v[NetOutputs];
  estimateBeforeRoll(judge, o, exactBearoff, scratch, v, replies);
  turnRound(v, out);
}

bool estimateThreePly(const Judge& judge, const FastBoard& after, bool exactBearoff, FastBoard* scratch,
                      double out[NetOutputs], const FastBoard* replies, long* budget) {
  if (borneOffOf(after, 0) == 15) {
    estimateAfterPlay(judge, after, exactBearoff, out);
    return true;
  }
  FastBoard o = after;
  swapSides(o);
  // Summed for the opponent: each of its rolls answered with its best
  // reply at one ply, then the mover's own rolls a roll ahead of that.
  double sum[NetOutputs] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 21; ++i) {
    const Roll& r = AllRolls[i];
    double v[NetOutputs];
    FastBoard reply;
    if (replies) {
      reply = replies[i];  // valued below, or by gameWonByPlay
    } else {
      const int n = generatePlays(o, r.d1, r.d2, scratch);
      reply = scratch[bestByNets(judge, scratch, n, exactBearoff, v)];
    }
    if (!gameWonByPlay(reply, v)) {
      FastBoard m = reply;
      swapSides(m);
      double w[NetOutputs] = {0, 0, 0, 0, 0};
      for (const Roll& r2 : AllRolls) {
        const int n2 = generatePlays(m, r2.d1, r2.d2, scratch);
        if (budget && (*budget -= n2) < 0) return false;
        double b[NetOutputs] = {0, 0, 0, 0, 0};
        bestByNetsFiltered(judge, scratch, n2, exactBearoff, DeepFilterKeep, b);
        for (int k = 0; k < NetOutputs; ++k) w[k] += r2.weight * b[k] / 36.0;
      }
      turnRound(w, v);
    }
    for (int k = 0; k < NetOutputs; ++k) sum[k] += r.weight * v[k];
  }
  for (int k = 0; k < NetOutputs; ++k) sum[k] /= 36.0;
  turnRound(sum, out);
  return true;
}

LookAheadChoice lookAhead(const Judge& judge, const FastBoard* plays, int n, bool exactBearoff, FastBoard* scratch,
                          int keep, double window, const std::atomic<std::uint8_t>* stop, int deeper,
                          double deepWindow, long deepBudget) {
  const int Keep = std::clamp(keep, 1, MaxLookedAt);
  // The best at one ply, best first, as many as there is room for; equal
  // values keep their order.
  int idx[MaxLookedAt] = {};
  double eq[MaxLookedAt] = {};
  const int kept = bestAtOnePly(judge, plays, n, exactBearoff, MaxLookedAt, idx, eq);
  LookAheadChoice choice{idx[0], idx[0], 0.0, kept, 0, {}, {}, {}, 0, {}, {}};
  for (int k = 0; k < kept; ++k) {
    choice.index[k] = idx[k];
    choice.oneValue[k] = eq[k];
  }
  if (kept <= 1) return choice;
  double first = 0.0, best = -10.0;
  // The opponent's best replies to each play looked at, kept for the look
  // two rolls ahead.
  static thread_local FastBoard replies[MaxLookedAt][21];
  for (int k = 0; k < std::min(kept, Keep) && eq[k] >= eq[0] - window; ++k) {
    if (stop && stop->load(std::memory_order_relaxed)) break;
    double v[NetOutputs];
    estimateTwoPly(judge, plays[idx[k]], exactBearoff, scratch, v, deeper >= 2 ? replies[k] : nullptr);
    const double e = equityOf(v);
    choice.value[k] = e;
    choice.looked = k + 1;
    if (k == 0) first = e;
    if (e > best) {
      best = e;
      choice.twoPly = idx[k];
    }
  }
  choice.gain = best - first;
  if (deeper < 2 || choice.looked < 2) return choice;
  // The closest calls looked at once more, two rolls ahead.
  int order[MaxLookedAt];
  for (int k = 0; k < choice.looked; ++k) order[k] = k;
  std::stable_sort(order, order + choice.looked, [&](int a, int b) { return choice.value[a] > choice.value[b]; });
  int close = 0;
  while (close < std::min(deeper, choice.looked) && choice.value[order[close]] >= best - deepWindow) ++close;
  if (close < 2) return choice;
  double deepBest = -10.0;
  int deepChoice = choice.twoPly;
  long budget = deepBudget;
  for (int j = 0; j < close; ++j) {
    if (stop && stop->load(std::memory_order_relaxed)) break;
    double v[NetOutputs];
    if (!estimateThreePly(judge, plays[idx[order[j]]], exactBearoff, scratch, v, replies[order[j]], &budget)) {
      // Too much to look at this time: the choice a roll ahead stands.
      choice.deeper = 0;
      return choice;
    }
    const double e = equityOf(v);
    choice.deepIndex[j] = order[j];
    choice.deepValue[j] = e;
    choice.deeper = j + 1;
    if (e > deepBest) {
      deepBest = e;
      deepChoice = idx[order[j]];
    }
  }
  choice.twoPly = deepChoice;
  return choice;
}

}  // namespace nuvra::core
