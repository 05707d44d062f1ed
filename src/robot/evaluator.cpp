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

// The hot loops are built twice, for any x86-64 and for x86-64-v3 (AVX2),
// and the loader picks one. Thread-sanitizer builds cannot run the
// loader's chooser (it would run before the sanitizer is set up), so they
// get the plain build only.
#if defined(__SANITIZE_THREAD__) || !defined(__x86_64__)
#define NUVRA_CLONES
#else
#define NUVRA_CLONES __attribute__((target_clones("default", "arch=x86-64-v3")))
#endif

NUVRA_INLINE V4 splat(double x) { return V4{x, x, x, x}; }

NUVRA_INLINE V4 loadV4(const double* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

NUVRA_INLINE void storeV4(double* p, V4 v) { std::memcpy(p, &v, sizeof v); }

// 2^(j/64) for j = 0..63, each the double nearest the true value.
alignas(64) constexpr double powersOfTwo[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
};

// e^t for N groups of four values, worked on side by side so that the
// chains overlap between groups: t = (64 m + j) ln2/64 + r with
// |r| <= ln2/128, so e^t = 2^m * 2^(j/64) * e^r, with e^r from its Taylor
// series to the 5th power. The caller keeps t inside [-50, 709], where
// neither the result nor 2^m leaves the normal range. Accurate to a couple
// of units in the last place.
template <int N>
NUVRA_INLINE void expV4(V4 (&t)[N]) {
  const V4 magic = splat(6755399441055744.0);  // 1.5 * 2^52: rounds to integer
  static constexpr double series[] = {1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0};
  V4 k[N], r[N], p[N];
#pragma GCC unroll 16
  for (int i = 0; i < N; ++i) {
    k[i] = t[i] * splat(64.0 * 1.4426950408889634) + magic;
    V4 n = k[i] - magic;
    r[i] = t[i] - n * splat(6.93147180369123816490e-01 / 64.0);
    r[i] = r[i] - n * splat(1.90821492927058770002e-10 / 64.0);
    p[i] = splat(1.0 / 120.0);
  }
#pragma GCC unroll 16
  for (double c : series)
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) p[i] = p[i] * r[i] + splat(c);
#pragma GCC unroll 16
  for (int i = 0; i < N; ++i) {
    const I4 n = (I4)k[i] - (I4)magic;  // as an integer
    const I4 j = n & 63;
    const I4 m = n >> 6;
    const V4 table = {powersOfTwo[j[0]], powersOfTwo[j[1]], powersOfTwo[j[2]],
                      powersOfTwo[j[3]]};
    t[i] = p[i] * table * (V4)((m + 1023) << 52);
  }
}

// 1 / (1 + e^-x) for N groups of four values, in place. Below -709.78 the
// true e^-x overflows and the unit gives exactly 0; above 37 the sum
// 1 + e^-x rounds to 1 and the unit gives exactly 1; both ends are kept.
template <int N>
NUVRA_INLINE void sigmoidV4(V4 (&x)[N]) {
  I4 overflow[N];
  V4 t[N];
#pragma GCC unroll 16
  for (int i = 0; i < N; ++i) {
    t[i] = -x[i];
    overflow[i] = t[i] > splat(709.782712893384);
    t[i] = t[i] > splat(709.0) ? splat(709.0) : t[i];
    t[i] = t[i] < splat(-50.0) ? splat(-50.0) : t[i];
  }
  expV4(t);
#pragma GCC unroll 16
  for (int i = 0; i < N; ++i) {
    V4 s = splat(1.0) / (splat(1.0) + t[i]);
    x[i] = overflow[i] ? splat(0.0) : s;
  }
}

// The logistic unit over n doubles (a multiple of 4) of `in`, scaled first.
template <int N>
NUVRA_INLINE void sigmoidArray(const double* in, double scale, double* out) {
  V4 x[N];
#pragma GCC unroll 16
  for (int i = 0; i < N; ++i) x[i] = loadV4(in + 4 * i) * splat(scale);
  sigmoidV4(x);
#pragma GCC unroll 16
  for (int i = 0; i < N; ++i) storeV4(out + 4 * i, x[i]);
}

// Value of an input for n checkers: on a point 1 - 1/(n - 1), on the bar
// and off the board 1 - 1/n. Tables for the counts a real position has.
constexpr int TableSize = 32;
struct ValueTables {
  double point[TableSize];  // 0 below 3: two checkers give 1 - 1/1 = 0
  double count[TableSize];  // 0 below 2
  ValueTables() {
    for (int n = 0; n < TableSize; ++n) {
      point[n] = n >= 3 ? 1.0 - 1.0 / static_cast<double>(n - 1) : 0.0;
      count[n] = n >= 2 ? 1.0 - 1.0 / static_cast<double>(n) : 0.0;
    }
  }
};
const ValueTables tables;

inline double pointValue(int n) {
  if (n < TableSize) return tables.point[n];
  return 1.0 - 1.0 / static_cast<double>(n - 1);
}
inline double countValue(int n) {
  if (n < TableSize) return tables.count[n];
  return 1.0 - 1.0 / static_cast<double>(n);
}

// Checkers of `side` on board index i (a positive count or 0).
inline int checkersOf(const Position& pos, int side, int i) {
  int c = pos.points[i];
  return side == 0 ? (c > 0 ? c : 0) : (c < 0 ? -c : 0);
}

// Board index of the view side's own point p.
inline int indexOfOwn(int viewSide, int p) { return viewSide == 0 ? p : 25 - p; }

// What one point contributes, by the signed count of checkers on it (own
// checkers positive): the six inputs of the point, and the bits that say
// which of them are above 0, two groups to a word at bits 0 and 32.
struct PointEntry {
  double ownMany, ownOne, ownMade, oppMany, oppOne, oppMade;
  std::uint64_t bits[3];
};
constexpr int EntryRange = 31;

PointEntry pointEntry(int c) {
  const int own = c > 0 ? c : 0;
  const int opp = c < 0 ? -c : 0;
  PointEntry e;
  e.ownMany = pointValue(own);
  e.ownOne = own == 1 ? 1.0 : 0.0;
  e.ownMade = own >= 2 ? 1.0 : 0.0;
  e.oppMany = pointValue(opp);
  e.oppOne = opp == 1 ? 1.0 : 0.0;
  e.oppMade = opp >= 2 ? 1.0 : 0.0;
  auto bit = [](bool b, int shift) { return static_cast<std::uint64_t>(b) << shift; };
  e.bits[0] = bit(own >= 3, 0) | bit(own == 1, 32);
  e.bits[1] = bit(own >= 2, 0) | bit(opp >= 3, 32);
  e.bits[2] = bit(opp == 1, 0) | bit(opp >= 2, 32);
  return e;
}

struct PointTable {
  PointEntry entry[2 * EntryRange + 1];
  PointTable() {
    for (int c = -EntryRange; c <= EntryRange; ++c) entry[c + EntryRange] = pointEntry(c);
  }
};
const PointTable pointTable;

// Writes all 156 inputs and sets bit j of active[j / 64] for every input
// above 0.
template <int viewSide>
void encodeActiveFor(Evaluator& ev, const Position& pos, std::uint64_t active[3]) {
  double* in = ev.inputs;
  std::uint64_t acc0 = 0, acc1 = 0, acc2 = 0;
  for (int p = 1; p <= 24; ++p) {
    const int c = viewSide == 0 ? pos.points[p] : -pos.points[25 - p];
    PointEntry odd;
    const PointEntry* e = &odd;
    if (c >= -EntryRange && c <= EntryRange) [[likely]]
      e = &pointTable.entry[c + EntryRange];
    else
      odd = pointEntry(c);
    in[p] = e->ownMany;
    in[27 + p] = e->ownOne;
    in[103 + p] = e->ownMade;
    in[51 + p] = e->oppMany;
    in[75 + p] = e->oppOne;
    in[127 + p] = e->oppMade;
    acc0 |= e->bits[0] << p;
    acc1 |= e->bits[1] << p;
    acc2 |= e->bits[2] << p;
  }
  const std::uint64_t low = 0xFFFFFFFFu;
  const std::uint64_t ownMany = acc0 & low, ownOne = acc0 >> 32;
  const std::uint64_t ownMade = acc1 & low, oppMany = acc1 >> 32;
  const std::uint64_t oppOne = acc2 & low, oppMade = acc2 >> 32;

  constexpr int opp = 1 - viewSide;
  const int ownBar = checkersOf(pos, viewSide, viewSide == 0 ? 25 : 0);
  const int oppBar = checkersOf(pos, opp, opp == 0 ? 25 : 0);
  const int ownOff = pos.borneOff[viewSide] > 0 ? pos.borneOff[viewSide] : 0;
  const int oppOff = pos.borneOff[opp] > 0 ? pos.borneOff[opp] : 0;
  in[0] = countValue(oppBar);
  in[25] = countValue(ownBar);
  in[26] = countValue(ownOff);
  in[27] = countValue(oppOff);
  in[100] = ownBar == 1 ? 1.0 : 0.0;
  in[101] = oppBar == 1 ? 1.0 : 0.0;
  in[102] = ownOff == 1 ? 1.0 : 0.0;
  in[103] = oppOff == 1 ? 1.0 : 0.0;
  in[152] = in[153] = in[154] = in[155] = 0.0;

  const std::uint64_t singles0 = static_cast<std::uint64_t>(oppBar >= 2) |
                                 static_cast<std::uint64_t>(ownBar >= 2) << 25 |
                                 static_cast<std::uint64_t>(ownOff >= 2) << 26 |
                                 static_cast<std::uint64_t>(oppOff >= 2) << 27;
  const std::uint64_t singles1 = static_cast<std::uint64_t>(ownBar == 1) << 36 |
                                 static_cast<std::uint64_t>(oppBar == 1) << 37 |
                                 static_cast<std::uint64_t>(ownOff == 1) << 38 |
                                 static_cast<std::uint64_t>(oppOff == 1) << 39;
  // Input j is bit j: the point groups start at 0, 27, 51, 75, 103 and 127.
  active[0] = singles0 | ownMany | ownOne << 27 | oppMany << 51;
  active[1] = oppMany >> 13 | oppOne << 11 | singles1 | ownMade << 39;
  active[2] = oppMade >> 1;
}

void encodeActive(Evaluator& ev, const Position& pos, int viewSide,
                  std::uint64_t active[3]) {
  if (viewSide == 0)
    encodeActiveFor<0>(ev, pos, active);
  else
    encodeActiveFor<1>(ev, pos, active);
}

// The weighted sums of the hidden units over the inputs marked in
// `active` (bit j for input j), into sums[0..27]. Kept apart from the rest
// of the pass so that the seven running sums stay in registers.
NUVRA_CLONES __attribute__((noinline))
void hiddenSums(const double* inputs, const PreparedNet& net,
                const std::uint64_t active[3], double* sums) {
  static_assert(NetHiddenPadded == 28);
  V4 a0 = loadV4(net.hiddenBias), a1 = loadV4(net.hiddenBias + 4),
     a2 = loadV4(net.hiddenBias + 8), a3 = loadV4(net.hiddenBias + 12),
     a4 = loadV4(net.hiddenBias + 16), a5 = loadV4(net.hiddenBias + 20),
     a6 = loadV4(net.hiddenBias + 24);
  for (int word = 0; word < 3; ++word) {
    for (std::uint64_t bits = active[word]; bits != 0; bits &= bits - 1) {
      const int j = 64 * word + std::countr_zero(bits);
      const V4 x = splat(inputs[j]);
      const double* row = net.hiddenWeights[j];
      a0 = loadV4(row) * x + a0;
      a1 = loadV4(row + 4) * x + a1;
      a2 = loadV4(row + 8) * x + a2;
      a3 = loadV4(row + 12) * x + a3;
      a4 = loadV4(row + 16) * x + a4;
      a5 = loadV4(row + 20) * x + a5;
      a6 = loadV4(row + 24) * x + a6;
    }
  }
  storeV4(sums, a0);
  storeV4(sums + 4, a1);
  storeV4(sums + 8, a2);
  storeV4(sums + 12, a3);
  storeV4(sums + 16, a4);
  storeV4(sums + 20, a5);
  storeV4(sums + 24, a6);
}

// The weighted sums of the five outputs over the hidden values above 0,
// into sums[0..4]; sums[5..7] become 0.
NUVRA_CLONES __attribute__((noinline))
void outputSums(const double* hidden, const PreparedNet& net, double* sums) {
  V4 out = loadV4(net.outputBias);
  double out4 = net.outputBias[4];
  for (int h = 0; h < NetHidden; ++h) {
    const double x = hidden[h];
    if (!(x > 0.0)) continue;
    out = loadV4(net.outputWeights[h]) * splat(x) + out;
    out4 = net.outputWeights[h][4] * x + out4;
  }
  storeV4(sums, out);
  storeV4(sums + 4, V4{out4, 0.0, 0.0, 0.0});
}

// The hidden and output layers once the inputs are known, on the fast
// copies of a network. `active` has bit j set for every input above 0.
NUVRA_CLONES
void forwardPrepared(Evaluator& ev, const PreparedNet& net,
                     const std::uint64_t active[3]) {
  alignas(32) double sums[NetHiddenPadded];
  alignas(32) double hidden[NetHiddenPadded];
  hiddenSums(ev.inputs, net, active, sums);
  sigmoidArray<NetHiddenPadded / 4>(sums, ev.hiddenScale, hidden);
  std::memcpy(ev.hiddenSum, sums, sizeof ev.hiddenSum);
  std::memcpy(ev.hidden, hidden, sizeof ev.hidden);

  alignas(32) double sumsOut[NetOutputsPadded];
  alignas(32) double outs[NetOutputsPadded];
  outputSums(hidden, net, sumsOut);
  sigmoidArray<2>(sumsOut, ev.outputScale, outs);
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
  // Whoever resets the evaluator may have cleared the networks too.
  ev.prepared = false;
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
  V4 v[1] = {splat(x)};
  sigmoidV4(v);
  return v[0][0];
}

void encodeInputs(Evaluator& ev, const Position& pos, int viewSide) {
  std::uint64_t active[3];
  encodeActive(ev, pos, viewSide, active);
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
  sigmoidArray<NetHiddenPadded / 4>(sums, ev.hiddenScale, hidden);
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
  sigmoidArray<2>(outSums, ev.outputScale, outs);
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
  std::uint64_t active[3];
  encodeActive(ev, pos, viewSide, active);
  if (!ev.prepared) prepareNets(ev);
  forwardPrepared(ev, hasContact(pos) ? ev.preparedContact : ev.preparedRace,
                  active);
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
