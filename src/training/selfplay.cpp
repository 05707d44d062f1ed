#include "training/selfplay.h"

#include <vector>

#include "robot/bearoff.h"
#include "robot/lookahead.h"
#include "training/net_train.h"
#include "training/pubeval.h"

bool isBearoffRace(const FastBoard& b) { return fastAllHome(b, 0) && fastAllHome(b, 1); }

double exactBearoffWin(const FastBoard& b) {
  const BearoffTable& t = bearoffTable();
  return bearoffWinProbability(t, bearoffIndex(b.c[0]), bearoffIndex(b.c[1]));
}

void evaluateBoard(const NetPair& nets, const FastBoard& b, bool exactBearoff, double out[5]) {
  SparseInputs in;
  NetActivations act;
  bool contact = fastHasContact(b);
  encodeBoard(b, in);
  forwardNet(contact ? nets.contact : nets.race, in, act);
  for (int o = 0; o < NetOutputs; ++o) out[o] = act.outputs[o];
  if (exactBearoff && !contact && isBearoffRace(b)) out[Win] = exactBearoffWin(b);
  correctBoardOutputs(b, contact, out);
}

void evaluateAfterPlay(const NetPair& nets, const FastBoard& after, bool exactBearoff, double out[5]) {
  if (borneOffOf(after, 0) == 15) {
    bool gammon = borneOffOf(after, 1) == 0;
    bool back = after.c[1][24] > 0;
    for (int q = 19; q <= 24; ++q) back = back || after.c[1][q - 1] > 0;
    out[Win] = 1.0;
    out[WinGammon] = gammon ? 1.0 : 0.0;
    out[WinBackgammon] = gammon && back ? 1.0 : 0.0;
    out[LoseGammon] = out[LoseBackgammon] = 0.0;
    return;
  }
  FastBoard o = after;
  swapSides(o);
  double v[5];
  evaluateBoard(nets, o, exactBearoff, v);
  turnRound(v, out);
}

void turnRound(const double v[5], double out[5]) {
  out[Win] = 1.0 - v[Win];
  out[WinGammon] = v[LoseGammon];
  out[WinBackgammon] = v[LoseBackgammon];
  out[LoseGammon] = v[WinGammon];
  out[LoseBackgammon] = v[WinBackgammon];
}

namespace {

int chooseNet(const NetPair& nets, const FastBoard* plays, int n) {
  int best = 0;
  double bestEq = -10.0;
  for (int i = 0; i < n; ++i) {
    double v[5];
    evaluateAfterPlay(nets, plays[i], false, v);
    double e = equityOf(v);
    if (e > bestEq) {
      bestEq = e;
      best = i;
    }
  }
  return best;
}

int pointsOfWin(const FastBoard& after) {
  double v[5];
  evaluateAfterPlay(NetPair{}, after, false, v);  // the terminal branch never reads the nets
  return 1 + static_cast<int>(v[WinGammon]) + static_cast<int>(v[WinBackgammon]);
}

}  // namespace

int playFastGame(PlayerKind a, PlayerKind b, const NetPair* nets, SplitMix& rng, bool aFirst) {
  static thread_local std::vector<FastBoard> plays(MaxPlays), scratch(MaxPlays);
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
      pick = chooseNet(*nets, plays.data(), n);
    else if (k == PlayerKind::NetTwoPly)
      pick = chooseTwoPly(*nets, plays.data(), n, scratch.data());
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
