#include "training/bearoff_choices.h"

#include <cmath>
#include <vector>

#include "core/robot/bearoff.h"
#include "training/net_train.h"
#include "core/robot/search.h"
#include "core/robot/robot.h"
#include "core/rules/position.h"

namespace nuvra::training {
using namespace nuvra::core;

namespace {

// The net's view of a play: the opponent on roll, its outputs corrected.
struct Seen {
  double equity;  // the mover's
  double winSum;  // the opponent's winning output before the logistic
};

// The position after `after` with the opponent on roll, run through the
// race net (its inputs and activations left in `pass`).
FastBoard forwardForOpponent(const NeuralNet& race, const FastBoard& after, NetPass& pass) {
  FastBoard o = after;
  swapSides(o);
  encodeBoard(o, pass);
  forwardNet(race, pass);
  return o;
}

Seen seeAfterPlay(const NeuralNet& race, const FastBoard& after, NetPass& pass) {
  if (borneOffOf(after, 0) == 15) return {1.0, -1e9};  // the mover has won
  const FastBoard o = forwardForOpponent(race, after, pass);
  double out[NetOutputs];
  for (int k = 0; k < NetOutputs; ++k) out[k] = pass.outputs[k];
  correctBoardOutputs(o, out);
  const double y = pass.outputs[Win];
  return {-equityOf(out), std::log(y / (1.0 - y))};
}

// One step for the position after `after`, seen by the opponent: its
// winning output towards the exact chance, and its sum `shift` further
// (the cross-entropy gradient in a logistic unit's sum is target - output,
// so the shift moves the sum however sure the unit already is).
void teach(NeuralNet& race, const FastBoard& after, double shift, double alpha, NetPass& pass) {
  const FastBoard o = forwardForOpponent(race, after, pass);
  double target[NetOutputs];
  for (int k = 0; k < NetOutputs; ++k) target[k] = pass.outputs[k];
  target[Win] = exactBearoffWin(o) + shift;
  trainStep(race, pass, target, alpha);
}

// The robot plays some bearing-off rolls by fixed rules without asking the
// net; teaching those would spend the net on choices it is never put.
bool playedByRule(const FastBoard& b, int d1, int d2) {
  Position pos;
  positionFromBoard(b, 0, pos);
  SingleMove play[4];
  return ruleBearOff(pos, d1 * pos.sign, d2 * pos.sign, play);
}

}  // namespace

void learnBearoffExamples(NeuralNet& race, SplitMix& rng, long long count, double alpha) {
  const BearoffTable& table = bearoffTable();
  NetPass pass;
  for (long long k = 0; k < count; ++k) {
    FastBoard b{};
    int own, opp;
    do {
      own = static_cast<int>(rng.next() % BearoffPositions);
      opp = static_cast<int>(rng.next() % BearoffPositions);
    } while (own == 0 || opp == 0);  // somebody has finished already
    bearoffCounts(own, b.c[0]);
    std::int8_t c[6];
    bearoffCounts(opp, c);
    for (int q = 0; q < 6; ++q) b.c[1][q] = c[q];
    if (borneOffOf(b, 0) == 0 || borneOffOf(b, 1) == 0) continue;
    double target[NetOutputs] = {bearoffWinProbability(table, own, opp), 0.0, 0.0, 0.0, 0.0};
    encodeBoard(b, pass);
    forwardNet(race, pass);
    trainStep(race, pass, target, alpha);
  }
}

void learnBearoffChoices(NeuralNet& race, SplitMix& rng, long long count, double alpha,
                         const BearoffChoiceOptions& options, BearoffChoiceStats& stats) {
  static thread_local std::vector<FastBoard> plays(MaxPlays);
  static thread_local bool best[MaxPlays];
  NetPass pass;
  for (long long k = 0; k < count; ++k) {
    FastBoard b{};
    std::int8_t c[6];
    auto next = [&](std::uint64_t n) { return rng.next() % n; };
    randomArrangement(next, 1, 15, c);
    for (int q = 0; q < 6; ++q) b.c[0][q] = c[q];
    randomArrangement(next, 1, 14, c);
    for (int q = 0; q < 6; ++q) b.c[1][q] = c[q];
    const int d1 = rng.die(), d2 = rng.die();
    const int n = generatePlays(b, d1, d2, plays.data());
    learnBearoffExamples(race, rng, options.valueExamples, alpha);
    // The position itself is a value example too (its winning chance is
    // exact even with no checker off, where the random examples do not go);
    // how far the net is from it, as it goes.
    encodeBoard(b, pass);
    forwardNet(race, pass);
    double target[NetOutputs];
    for (int o = 0; o < NetOutputs; ++o) target[o] = pass.outputs[o];
    target[Win] = exactBearoffWin(b);
    const double error = pass.outputs[Win] - target[Win];
    stats.squaredError += error * error;
    ++stats.valued;
    trainStep(race, pass, target, alpha);
    if (n < 2 || playedByRule(b, d1, d2)) continue;
    if (exactBearoffBest(plays.data(), n, best, options.sameChance) == n) continue;  // nothing to get wrong
    // The net's favourite among the best plays and among the others, in
    // the order the game would find them (the first of equals).
    int good = -1, bad = -1;
    Seen goodSeen{-10.0, 0.0}, badSeen{-10.0, 0.0};
    for (int i = 0; i < n; ++i) {
      const Seen s = seeAfterPlay(race, plays[i], pass);
      Seen& held = best[i] ? goodSeen : badSeen;
      int& which = best[i] ? good : bad;
      if (s.equity > held.equity) {
        held = s;
        which = i;
      }
    }
    ++stats.positions;
    if (goodSeen.equity > badSeen.equity) ++stats.netRight;
    // A best play that bears the last checker off needs no teaching.
    if (borneOffOf(plays[good], 0) == 15) continue;
    // Both are told their exact chances, and put in order where the net
    // has them the wrong way round or too close.
    const bool ordered = goodSeen.equity > badSeen.equity && goodSeen.winSum < badSeen.winSum - options.margin;
    const double shift = ordered ? 0.0 : options.step;
    teach(race, plays[good], -shift, alpha, pass);
    teach(race, plays[bad], shift, alpha, pass);
  }
}

}  // namespace nuvra::training
