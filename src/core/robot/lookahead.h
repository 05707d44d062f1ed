// Looking a roll further ahead: the value of a play averaged over every
// roll of the opponent, who answers each with the play the nets like best.
// The Expert level plays and judges the cube with it, training uses it to
// teach the nets the choices they get wrong, and the benchmarks measure
// what the nets' own errors cost at one ply.
//
// Everything here works on the compact board (side 0 the side that has
// just moved or is about to roll, as each function says) with the game's
// own evaluator, whose noise the caller keeps at 0, and whose lock the
// caller holds.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/robot/net/evaluator.h"
#include "core/robot/net/expert_net.h"
#include "core/robot/fast_board.h"

namespace nuvra::core {

// The nets that judge: the evaluator's two, or, given `expert`, the
// Expert's own contact net wherever there is contact (races keep the race
// net and the bear-off table).
struct Judge {
  Evaluator& ev;
  const ExpertNet* expert;
  explicit Judge(Evaluator& e, const ExpertNet* x = nullptr) : ev(e), expert(x) {}
};

// The 21 distinct rolls and how many of the 36 each stands for.
struct Roll {
  int d1, d2, weight;
};
extern const Roll AllRolls[21];

// In a race with both sides home, side 0 about to roll on `b`: the bear-off
// table's winning chance in out[Win] (kept within 0..1), and the gammons of
// `out` kept within it.
void takeExactBearoffWin(const FastBoard& b, double out[NetOutputs]);
// Probabilities for side 0 about to roll on `b`; with `exactBearoff`, the
// winning chance of a race with both sides home comes from the bear-off
// table (takeExactBearoffWin).
void estimateBoard(const Judge& judge, const FastBoard& b, bool exactBearoff, double out[NetOutputs]);
// When the play `after` bore off side 0's last checker: the outcomes of the
// game it won (a gammon or a backgammon by the opponent's checkers) in
// `out`, and true; otherwise false and `out` untouched.
bool gameWonByPlay(const FastBoard& after, double out[NetOutputs]);
// Probabilities for the mover after its play `after` (the mover is still
// side 0): the game's end when the play bore off the last checker, else the
// opponent's estimate turned round.
void estimateAfterPlay(const Judge& judge, const FastBoard& after, bool exactBearoff, double out[NetOutputs]);
// Probabilities for side 0 about to roll on `b`, a roll further ahead: the
// average over its 21 rolls of the play the nets like best for each.
// `scratch` is room for MaxPlays boards; `best`, when given, receives the
// play chosen for each roll (in the order of AllRolls).
void estimateBeforeRoll(const Judge& judge, const FastBoard& b, bool exactBearoff, FastBoard* scratch,
                        double out[NetOutputs], FastBoard* best = nullptr);
// Probabilities for the mover (side 0) after its play `after`, averaged
// over the opponent's 21 rolls and its best reply to each; `replies`, when
// given, receives those replies (seen from the opponent, in the order of
// AllRolls) unless the play bore off the mover's last checker.
void estimateTwoPly(const Judge& judge, const FastBoard& after, bool exactBearoff, FastBoard* scratch,
                    double out[NetOutputs], FastBoard* replies = nullptr);

// Probabilities for the mover after its play `after`, two rolls further:
// each of the opponent's 21 rolls answered with its best reply at one ply,
// and the position after it valued over the mover's 21 rolls, each with
// its best play at one ply (the one the evaluator's small nets like best
// when the judge has the Expert's net). `replies`, when
// given, are the opponent's best replies as estimateTwoPly found them, so
// that they need not be sought again. With a `budget`, each play the
// mover can make two rolls ahead takes one from it; when it runs out the
// look stops and returns false, `out` then meaningless (a fixed count
// rather than a clock, so that a decision is the same on every machine).
bool estimateThreePly(const Judge& judge, const FastBoard& after, bool exactBearoff, FastBoard* scratch,
                      double out[NetOutputs], const FastBoard* replies = nullptr, long* budget = nullptr);

// The most plays a decision's look two rolls ahead may value (see
// estimateThreePly): about three in four of the decisions that look deeper
// need less, and the rest, which could need ten times as much, keep their
// choice a roll ahead.
constexpr long DeepLookBudget = 30000;

// The choice among `plays` (n of them, side 0 still the mover) at one ply
// and when the few the nets like best (at most `keep`, within `window` of
// the best) are looked at a roll further; `gain` is how much better the
// second is a roll ahead than the first. `index` holds the best `ranked`
// plays in the order the nets like them at one ply and `oneValue` their
// equities there; the first `looked` of them were looked at a roll ahead,
// `value` holding their equities there. A raised `stop` ends the look
// early (the caller then discards it). With `deeper` of 2 or more, the
// best of those a roll ahead (at most `deeper`, within `deepWindow` of the
// best) are looked at two rolls ahead when there are two or more of them:
// `deeper` of them, the k-th being the looked-at play deepIndex[k] (an
// index into `index`) with the equity deepValue[k], and the best of them
// is the choice. When those would value more than `deepBudget` plays two
// rolls ahead, the choice a roll ahead stands and `deeper` is 0.
constexpr int MaxLookedAt = 16;
struct LookAheadChoice {
  int onePly;
  int twoPly;  // the choice
  double gain;
  int ranked;
  int looked;
  int index[MaxLookedAt];
  double oneValue[MaxLookedAt];
  double value[MaxLookedAt];
  int deeper;
  int deepIndex[MaxLookedAt];
  double deepValue[MaxLookedAt];
};
LookAheadChoice lookAhead(const Judge& judge, const FastBoard* plays, int n, bool exactBearoff, FastBoard* scratch,
                          int keep, double window, const std::atomic<std::uint8_t>* stop = nullptr,
                          int deeper = 0, double deepWindow = 0.0, long deepBudget = DeepLookBudget);

}  // namespace nuvra::core
