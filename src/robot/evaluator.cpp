// The position evaluator: input encoding, the forward pass of the two
// networks, the output corrections, the equity and the skill noise.
//
// Every sum is taken in the same order as the plain definition (bias first,
// then the inputs in increasing index, skipping zeros), one product and one
// addition at a time, so the fast path and runNet give identical doubles on
// every machine. Fused multiply-adds would round differently, hence:
#pragma GCC optimize("fp-contract=off")
// The four-wide helpers below are always inlined, so the ABI of passing
// them around never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "robot/evaluator.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "host/host.h"

namespace {

typedef double V4 __attribute__((vector_size(32)));
typedef long long I4 __attribute__((vector_size(32)));

#define NUVRA_INLINE inline __attribute__((always_inline))

NUVRA_INLINE V4 splat(double x) { return V4{x, x, x, x}; }

NUVRA_INLINE V4 loadV4(const double* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

NUVRA_INLINE void storeV4(double* p, V4 v) { std::memcpy(p, &v, sizeof v); }

// e^t for four values at once, to within a couple of units in the last
// place: t = n ln2 + r with |r| <= ln2/2, e^r by its Taylor series to the
// 13th power, 2^n put straight into the exponent bits. The caller keeps t
// inside [-50, 709], where neither the result nor 2^n leaves the normal
// range.
NUVRA_INLINE V4 expV4(V4 t) {
  const V4 magic = splat(6755399441055744.0);  // 1.5 * 2^52: rounds to integer
  V4 k = t * splat(1.4426950408889634) + magic;
  V4 n = k - magic;
  V4 r = t - n * splat(6.93147180369123816490e-01);
  r = r - n * splat(1.90821492927058770002e-10);
  V4 p = splat(1.0 / 6227020800.0);  // 1/13!
  p = p * r + splat(1.0 / 479001600.0);
  p = p * r + splat(1.0 / 39916800.0);
  p = p * r + splat(1.0 / 3628800.0);
  p = p * r + splat(1.0 / 362880.0);
  p = p * r + splat(1.0 / 40320.0);
  p = p * r + splat(1.0 / 5040.0);
  p = p * r + splat(1.0 / 720.0);
  p = p * r + splat(1.0 / 120.0);
  p = p * r + splat(1.0 / 24.0);
  p = p * r + splat(1.0 / 6.0);
  p = p * r + splat(0.5);
  p = p * r + splat(1.0);
  p = p * r + splat(1.0);
  I4 bits = (I4)k - (I4)magic;  // n as an integer
  I4 scaleBits = (bits + 1023) << 52;
  return p * (V4)scaleBits;
}

// 1 / (1 + e^-x) for four values. Below -709.78 the true e^-x overflows and
// the unit gives exactly 0; above 37 the sum 1 + e^-x rounds to 1 and the
// unit gives exactly 1; both ends are kept.
NUVRA_INLINE V4 sigmoidV4(V4 x) {
  V4 t = -x;
  I4 overflow = t > splat(709.782712893384);
  t = t > splat(709.0) ? splat(709.0) : t;
  t = t < splat(-50.0) ? splat(-50.0) : t;
  V4 s = splat(1.0) / (splat(1.0) + expV4(t));
  return overflow ? splat(0.0) : s;
}

// Value of an input for n checkers: on a point 1 - 1/(n - 1), on the bar
// and off the board 1 - 1/n.
inline double pointValue(int n) {
  return 1.0 - 1.0 / static_cast<double>(n - 1);
}
inline double countValue(int n) { return 1.0 - 1.0 / static_cast<double>(n); }

// Checkers of `side` on board index i (a positive count or 0).
inline int checkersOf(const Position& pos, int side, int i) {
  int c = pos.points[i];
  return side == 0 ? (c > 0 ? c : 0) : (c < 0 ? -c : 0);
}

// Board index of the view side's own point p.
inline int indexOfOwn(int viewSide, int p) { return viewSide == 0 ? p : 25 - p; }

// The hidden and output layers once the inputs are known, on the fast
// copies of a network. `active` lists the inputs above 0 in increasing
// order.
__attribute__((target_clones("default", "arch=x86-64-v3")))
void forwardPrepared(Evaluator& ev, const PreparedNet& net, const int* active,
                     int count) {
  V4 acc[NetHiddenPadded / 4];
  for (int v = 0; v < NetHiddenPadded / 4; ++v)
    acc[v] = loadV4(net.hiddenBias + 4 * v);
  for (int k = 0; k < count; ++k) {
    const int j = active[k];
    const V4 x = splat(ev.inputs[j]);
    const double* row = net.hiddenWeights[j];
    for (int v = 0; v < NetHiddenPadded / 4; ++v)
      acc[v] = loadV4(row + 4 * v) * x + acc[v];
  }
  alignas(32) double sums[NetHiddenPadded];
  alignas(32) double hidden[NetHiddenPadded];
  const V4 scale = splat(ev.hiddenScale);
  for (int v = 0; v < NetHiddenPadded / 4; ++v) {
    storeV4(sums + 4 * v, acc[v]);
    storeV4(hidden + 4 * v, sigmoidV4(acc[v] * scale));
  }
  std::memcpy(ev.hiddenSum, sums, sizeof ev.hiddenSum);
  std::memcpy(ev.hidden, hidden, sizeof ev.hidden);

  V4 out0 = loadV4(net.outputBias);
  V4 out1 = loadV4(net.outputBias + 4);
  for (int h = 0; h < NetHidden; ++h) {
    if (!(hidden[h] > 0.0)) continue;
    const V4 x = splat(hidden[h]);
    out0 = loadV4(net.outputWeights[h]) * x + out0;
    out1 = loadV4(net.outputWeights[h] + 4) * x + out1;
  }
  const V4 outScale = splat(ev.outputScale);
  alignas(32) double sumsOut[NetOutputsPadded];
  alignas(32) double outs[NetOutputsPadded];
  storeV4(sumsOut, out0);
  storeV4(sumsOut + 4, out1);
  storeV4(outs, sigmoidV4(out0 * outScale));
  storeV4(outs + 4, sigmoidV4(out1 * outScale));
  std::memcpy(ev.outputSum, sumsOut, sizeof ev.outputSum);
  std::memcpy(ev.outputs, outs, sizeof ev.outputs);
}

// The inputs above 0, in increasing order; returns how many.
int listActiveInputs(const double* inputs, int* active) {
  int n = 0;
  for (int j = 0; j < NetInputs; ++j) {
    active[n] = j;
    n += inputs[j] > 0.0;
  }
  return n;
}

void prepareOne(PreparedNet& dst, const NeuralNet& src) {
  std::memset(&dst, 0, sizeof dst);
  for (int h = 0; h < NetHidden; ++h) {
    for (int j = 0; j < NetInputs; ++j) dst.hiddenWeights[j][h] = src.hiddenWeights[h][j];
    dst.hiddenBias[h] = src.hiddenBias[h];
  }
  for (int o = 0; o < NetOutputs; ++o) {
    for (int h = 0; h < NetHidden; ++h) dst.outputWeights[h][o] = src.outputWeights[o][h];
    dst.outputBias[o] = src.outputBias[o];
  }
}

// Reads n little-endian doubles; values the file does not hold stay as
// they were.
void readDoubles(host::File f, double* values, std::size_t n) {
  long got = host::readBytes(f, values, n * sizeof(double));
  if constexpr (std::endian::native == std::endian::big) {
    if (got <= 0) return;
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    std::size_t whole = static_cast<std::size_t>(got) / sizeof(double);
    for (std::size_t i = 0; i < whole; ++i)
      for (int b = 0; b < 4; ++b) std::swap(bytes[8 * i + b], bytes[8 * i + 7 - b]);
  }
}

bool readNet(NeuralNet& net, const std::string& path) {
  host::File f = host::openForRead(path);
  if (f == host::InvalidFile) return false;
  readDoubles(f, &net.hiddenWeights[0][0], NetHidden * NetInputs);
  readDoubles(f, net.hiddenBias, NetHidden);
  readDoubles(f, &net.outputWeights[0][0], NetOutputs * NetHidden);
  readDoubles(f, net.outputBias, NetOutputs);
  host::closeFile(f);
  return true;
}

}  // namespace

void initEvaluator(Evaluator& ev) {
  ev.noise = 0;
  ev.outputScale = 1.0;
  ev.hiddenScale = static_cast<double>(0.1f);
}

bool loadWeights(Evaluator& ev, const std::string& folder) {
  bool ok = readNet(ev.raceNet, folder + "\\race.wt") &&
            readNet(ev.contactNet, folder + "\\contact.wt");
  prepareNets(ev);
  return ok;
}

void prepareNets(Evaluator& ev) {
  prepareOne(ev.preparedContact, ev.contactNet);
  prepareOne(ev.preparedRace, ev.raceNet);
  std::memcpy(&ev.preparedFrom[0], &ev.contactNet, sizeof(NeuralNet));
  std::memcpy(&ev.preparedFrom[1], &ev.raceNet, sizeof(NeuralNet));
  ev.prepared = true;
}

void syncPreparedNets(Evaluator& ev) {
  if (!ev.prepared ||
      std::memcmp(&ev.preparedFrom[0], &ev.contactNet, sizeof(NeuralNet)) != 0 ||
      std::memcmp(&ev.preparedFrom[1], &ev.raceNet, sizeof(NeuralNet)) != 0)
    prepareNets(ev);
}

double sigmoid(double x) {
  V4 s = sigmoidV4(splat(x));
  return s[0];
}

void encodeInputs(Evaluator& ev, const Position& pos, int viewSide) {
  viewSide = viewSide != 0 ? 1 : 0;
  double* in = ev.inputs;
  std::memset(in, 0, sizeof ev.inputs);
  const int opp = 1 - viewSide;
  for (int p = 1; p <= 24; ++p) {
    const int i = indexOfOwn(viewSide, p);
    const int own = checkersOf(pos, viewSide, i);
    const int theirs = checkersOf(pos, opp, i);
    if (own == 1) {
      in[27 + p] = 1.0;
    } else if (own >= 2) {
      in[p] = pointValue(own);
      in[103 + p] = 1.0;
    }
    if (theirs == 1) {
      in[75 + p] = 1.0;
    } else if (theirs >= 2) {
      in[51 + p] = pointValue(theirs);
      in[127 + p] = 1.0;
    }
  }
  const int ownBar = checkersOf(pos, viewSide, viewSide == 0 ? 25 : 0);
  const int oppBar = checkersOf(pos, opp, opp == 0 ? 25 : 0);
  const int ownOff = pos.borneOff[viewSide];
  const int oppOff = pos.borneOff[opp];
  struct Count {
    int n, many, one;
  };
  const Count counts[4] = {{oppBar, 0, 101}, {ownBar, 25, 100},
                           {ownOff, 26, 102}, {oppOff, 27, 103}};
  for (const Count& c : counts) {
    if (c.n == 1)
      in[c.one] = 1.0;
    else if (c.n >= 2)
      in[c.many] = countValue(c.n);
  }
}

void runNet(Evaluator& ev, const NeuralNet& net) {
  int active[NetInputs];
  const int count = listActiveInputs(ev.inputs, active);
  alignas(32) double sums[NetHiddenPadded] = {};
  for (int h = 0; h < NetHidden; ++h) {
    double s = net.hiddenBias[h];
    for (int k = 0; k < count; ++k)
      s = net.hiddenWeights[h][active[k]] * ev.inputs[active[k]] + s;
    sums[h] = s;
  }
  alignas(32) double hidden[NetHiddenPadded];
  for (int v = 0; v < NetHiddenPadded / 4; ++v)
    storeV4(hidden + 4 * v, sigmoidV4(loadV4(sums + 4 * v) * splat(ev.hiddenScale)));
  std::memcpy(ev.hiddenSum, sums, sizeof ev.hiddenSum);
  std::memcpy(ev.hidden, hidden, sizeof ev.hidden);

  alignas(32) double outSums[NetOutputsPadded] = {};
  for (int o = 0; o < NetOutputs; ++o) {
    double s = net.outputBias[o];
    for (int h = 0; h < NetHidden; ++h)
      if (ev.hidden[h] > 0.0) s = net.outputWeights[o][h] * ev.hidden[h] + s;
    outSums[o] = s;
  }
  alignas(32) double outs[NetOutputsPadded];
  for (int v = 0; v < NetOutputsPadded / 4; ++v)
    storeV4(outs + 4 * v, sigmoidV4(loadV4(outSums + 4 * v) * splat(ev.outputScale)));
  std::memcpy(ev.outputSum, outSums, sizeof ev.outputSum);
  std::memcpy(ev.outputs, outs, sizeof ev.outputs);
}

void correctOutputs(Evaluator& ev, Position& pos, int viewSide) {
  viewSide = viewSide != 0 ? 1 : 0;
  double* out = ev.outputs;
  const int opp = 1 - viewSide;
  if (pos.borneOff[opp] >= 1) {
    out[WinGammon] = 0.0;
    out[WinBackgammon] = 0.0;
  } else {
    if (out[WinGammon] > out[Win]) out[WinGammon] = out[Win];
    if (out[WinBackgammon] > out[WinGammon]) out[WinBackgammon] = out[WinGammon];
  }
  if (pos.borneOff[viewSide] >= 1) {
    out[LoseGammon] = 0.0;
    out[LoseBackgammon] = 0.0;
  } else {
    if (out[LoseGammon] > 1.0 - out[Win]) out[LoseGammon] = 1.0 - out[Win];
    if (out[LoseBackgammon] > out[LoseGammon]) out[LoseBackgammon] = out[LoseGammon];
  }
  if ((out[WinBackgammon] > 0.0 || out[LoseBackgammon] > 0.0) && !hasContact(pos)) {
    // A backgammon needs a checker still in the winner's home board or on
    // the loser's bar.
    bool oppBehind = checkersOf(pos, opp, opp == 0 ? 25 : 0) > 0;
    for (int p = 1; p <= 6 && !oppBehind; ++p)
      oppBehind = checkersOf(pos, opp, indexOfOwn(viewSide, p)) > 0;
    if (!oppBehind) out[WinBackgammon] = 0.0;
    bool ownBehind = checkersOf(pos, viewSide, viewSide == 0 ? 25 : 0) > 0;
    for (int p = 19; p <= 24 && !ownBehind; ++p)
      ownBehind = checkersOf(pos, viewSide, indexOfOwn(viewSide, p)) > 0;
    if (!ownBehind) out[LoseBackgammon] = 0.0;
  }
}

double evaluate(Evaluator& ev, Position pos, int viewSide) {
  encodeInputs(ev, pos, viewSide);
  if (!ev.prepared) prepareNets(ev);
  int active[NetInputs];
  const int count = listActiveInputs(ev.inputs, active);
  forwardPrepared(ev, hasContact(pos) ? ev.preparedContact : ev.preparedRace,
                  active, count);
  correctOutputs(ev, pos, viewSide);

  const double* out = ev.outputs;
  double e = (((out[Win] - 1.0) + out[Win]) + out[WinBackgammon]) + out[WinGammon] -
             out[LoseGammon] - out[LoseBackgammon];
  const int noise = ev.noise;
  if (noise <= 0) return e;
  const int r = host::nextRandom();
  e = e + (static_cast<double>(r % noise) - noise * 0.5) * 0.01;
  if (e < 0.0) e = 0.0;
  if (e > 1.0) e = 1.0;
  return e;
}
