#include "training/net_train.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "weight files are written in the host's byte order");

const double TrainHiddenScale = static_cast<double>(0.1f);

namespace {

inline double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

inline void put(SparseInputs& in, int i, double v) {
  if (v > 0.0) {
    in.index[in.count] = i;
    in.value[in.count] = v;
    ++in.count;
  }
}

inline double onPoint(int n) { return 1.0 - 1.0 / (n - 1); }
inline double offPoint(int n) { return 1.0 - 1.0 / n; }

}  // namespace

void encodeBoard(const FastBoard& b, SparseInputs& in) {
  in.count = 0;
  const std::int8_t* own = b.c[0];
  const std::int8_t* opp = b.c[1];
  auto oppAt = [&](int p) { return static_cast<int>(opp[24 - p]); };  // opponent on own point p
  int ownOff = borneOffOf(b, 0);
  int oppOff = borneOffOf(b, 1);
  if (opp[24] >= 2) put(in, 0, offPoint(opp[24]));
  for (int p = 1; p <= 24; ++p)
    if (own[p - 1] >= 2) put(in, p, onPoint(own[p - 1]));
  if (own[24] >= 2) put(in, 25, offPoint(own[24]));
  if (ownOff >= 2) put(in, 26, offPoint(ownOff));
  if (oppOff >= 2) put(in, 27, offPoint(oppOff));
  for (int p = 1; p <= 24; ++p)
    if (own[p - 1] == 1) put(in, 27 + p, 1.0);
  for (int p = 1; p <= 24; ++p)
    if (oppAt(p) >= 2) put(in, 51 + p, onPoint(oppAt(p)));
  for (int p = 1; p <= 24; ++p)
    if (oppAt(p) == 1) put(in, 75 + p, 1.0);
  if (own[24] == 1) put(in, 100, 1.0);
  if (opp[24] == 1) put(in, 101, 1.0);
  if (ownOff == 1) put(in, 102, 1.0);
  if (oppOff == 1) put(in, 103, 1.0);
  for (int p = 1; p <= 24; ++p)
    if (own[p - 1] >= 2) put(in, 103 + p, 1.0);
  for (int p = 1; p <= 24; ++p)
    if (oppAt(p) >= 2) put(in, 127 + p, 1.0);
}

void forwardNet(const NeuralNet& net, const SparseInputs& in, NetActivations& act) {
  for (int h = 0; h < NetHidden; ++h) {
    double s = net.hiddenBias[h];
    const double* w = net.hiddenWeights[h];
    for (int k = 0; k < in.count; ++k) s = w[in.index[k]] * in.value[k] + s;
    act.hidden[h] = logistic(s * TrainHiddenScale);
  }
  for (int o = 0; o < NetOutputs; ++o) {
    double s = net.outputBias[o];
    const double* w = net.outputWeights[o];
    for (int h = 0; h < NetHidden; ++h)
      if (act.hidden[h] > 0.0) s = w[h] * act.hidden[h] + s;
    act.outputs[o] = logistic(s * 1.0);
  }
}

void correctBoardOutputs(const FastBoard& b, bool contact, double out[NetOutputs]) {
  if (borneOffOf(b, 1) > 0) {
    out[WinGammon] = out[WinBackgammon] = 0.0;
  } else {
    if (out[WinGammon] > out[Win]) out[WinGammon] = out[Win];
    if (out[WinBackgammon] > out[WinGammon]) out[WinBackgammon] = out[WinGammon];
  }
  if (borneOffOf(b, 0) > 0) {
    out[LoseGammon] = out[LoseBackgammon] = 0.0;
  } else {
    if (out[LoseGammon] > 1.0 - out[Win]) out[LoseGammon] = 1.0 - out[Win];
    if (out[LoseBackgammon] > out[LoseGammon]) out[LoseBackgammon] = out[LoseGammon];
  }
  if (!contact && (out[WinBackgammon] > 0.0 || out[LoseBackgammon] > 0.0)) {
    // The opponent's checkers in our home are on its own points 19..24.
    bool oppBack = b.c[1][24] > 0;
    for (int q = 19; q <= 24; ++q) oppBack = oppBack || b.c[1][q - 1] > 0;
    if (!oppBack) out[WinBackgammon] = 0.0;
    bool ownBack = b.c[0][24] > 0;
    for (int p = 19; p <= 24; ++p) ownBack = ownBack || b.c[0][p - 1] > 0;
    if (!ownBack) out[LoseBackgammon] = 0.0;
  }
}

void trainStep(NeuralNet& net, const SparseInputs& in, const NetActivations& act, const double target[NetOutputs],
               double alpha) {
  double delta[NetOutputs];
  for (int o = 0; o < NetOutputs; ++o) delta[o] = target[o] - act.outputs[o];
  double hiddenDelta[NetHidden];
  for (int h = 0; h < NetHidden; ++h) {
    double s = 0.0;
    for (int o = 0; o < NetOutputs; ++o) s += delta[o] * net.outputWeights[o][h];
    double y = act.hidden[h];
    hiddenDelta[h] = s * y * (1.0 - y);
  }
  for (int o = 0; o < NetOutputs; ++o) {
    double a = alpha * delta[o];
    for (int h = 0; h < NetHidden; ++h) net.outputWeights[o][h] += a * act.hidden[h];
    net.outputBias[o] += a;
  }
  // The hidden sums are scaled before the logistic, so a stored weight moves
  // the unit by only a tenth as much; divide to learn at the same pace.
  double hiddenAlpha = alpha / TrainHiddenScale;
  for (int h = 0; h < NetHidden; ++h) {
    double a = hiddenAlpha * hiddenDelta[h];
    double* w = net.hiddenWeights[h];
    for (int k = 0; k < in.count; ++k) w[in.index[k]] += a * in.value[k];
    net.hiddenBias[h] += a;
  }
}

void rankStep(NeuralNet& net, const FastBoard& b, int sign, double strength, double alpha) {
  // How the equity moves with each output: 2 W - 1 + WG + WBG - LG - LBG.
  static const double slope[NetOutputs] = {2.0, 1.0, 1.0, -1.0, -1.0};
  SparseInputs in;
  NetActivations act;
  encodeBoard(b, in);
  forwardNet(net, in, act);
  double target[NetOutputs];
  for (int o = 0; o < NetOutputs; ++o) {
    const double y = act.outputs[o];
    target[o] = y + sign * strength * slope[o] * y * (1.0 - y);
  }
  trainStep(net, in, act, target, alpha);
}

bool saveNet(const NeuralNet& net, const std::string& path) {
  // A run that diverged has nothing worth keeping: its weights would make
  // every estimate a NaN.
  if (!weightsAreFinite(net)) return false;
  std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(net.hiddenWeights, sizeof net.hiddenWeights, 1, f) == 1 &&
            std::fwrite(net.hiddenBias, sizeof net.hiddenBias, 1, f) == 1 &&
            std::fwrite(net.outputWeights, sizeof net.outputWeights, 1, f) == 1 &&
            std::fwrite(net.outputBias, sizeof net.outputBias, 1, f) == 1;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool loadNet(NeuralNet& net, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  NeuralNet n;
  bool ok = std::fread(n.hiddenWeights, sizeof n.hiddenWeights, 1, f) == 1 &&
            std::fread(n.hiddenBias, sizeof n.hiddenBias, 1, f) == 1 &&
            std::fread(n.outputWeights, sizeof n.outputWeights, 1, f) == 1 &&
            std::fread(n.outputBias, sizeof n.outputBias, 1, f) == 1;
  std::fclose(f);
  // Weights holding NaN or infinities are refused as a missing file is.
  ok = ok && weightsAreFinite(n);
  if (ok) net = n;
  return ok;
}
