#include "training/selfplay.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/robot/bearoff.h"
#include "core/robot/lookahead.h"
#include "training/pubeval.h"

namespace nuvra::training {
using namespace nuvra::core;

Evaluator& evaluatorFor(const NetPair& nets) {
  static thread_local std::unique_ptr<Evaluator> ev;
  if (!ev) {
    ev = std::make_unique<Evaluator>();
    initEvaluator(*ev);
  }
  if (std::memcmp(&ev->contactNet, &nets.contact, sizeof(NeuralNet)) != 0 ||
      std::memcmp(&ev->raceNet, &nets.race, sizeof(NeuralNet)) != 0 || !ev->prepared) {
    ev->contactNet = nets.contact;
    ev->raceNet = nets.race;
    prepareNets(*ev);
  }
  return *ev;
}

namespace {

int chooseNet(Evaluator& ev, const FastBoard* plays, int n) {
  int best = 0;
  double bestEq = -10.0;
  for (int i = 0; i < n; ++i) {
    double v[NetOutputs];
    estimateAfterPlay(ev, plays[i], false, v);
    double e = equityOf(v);
    if (e > bestEq) {
      bestEq = e;
      best = i;
    }
  }
  return best;
}

int pointsOfWin(const FastBoard& after) {
  double v[NetOutputs];
  gameWonByPlay(after, v);
  return 1 + static_cast<int>(v[WinGammon]) + static_cast<int>(v[WinBackgammon]);
}

}  // namespace

int playFastGame(PlayerKind a, PlayerKind b, const NetPair* nets, SplitMix& rng, bool aFirst) {
  static thread_local std::vector<FastBoard> plays(MaxPlays), scratch(MaxPlays);
  Evaluator* ev = nets ? &evaluatorFor(*nets) : nullptr;
  FastBoard board;
  fastStartBoard(board);
  bool aToMove = aFirst;
  int d1 = rng.die(), d2 = rng.die();
  while (d1 == d2) {
    d1 = rng.die();
    d2 = rng.die();
  }
  for (int ply = 0; ply < 5000; ++ply) {
    if (ply > 0) {
      d1 = rng.die();
      d2 = rng.die();
    }
    int n = generatePlays(board, d1, d2, plays.data());
    PlayerKind k = aToMove ? a : b;
    int pick = 0;
    if (k == PlayerKind::Net)
      pick = chooseNet(*ev, plays.data(), n);
    else if (k == PlayerKind::NetTwoPly)
      pick = lookAhead(*ev, plays.data(), n, false, scratch.data(), 4, 0.16).twoPly;
    else if (k == PlayerKind::Pubeval)
      pick = pubevalChoose(board, plays.data(), n);
    else
      pick = static_cast<int>(rng.next() % static_cast<unsigned>(n));
    board = plays[pick];
    if (borneOffOf(board, 0) == 15) {
      int pts = pointsOfWin(board);
      return aToMove ? pts : -pts;
    }
    swapSides(board);
    aToMove = !aToMove;
  }
  return 0;
}

}  // namespace nuvra::training
