// The Expert's contact network: its inputs, its forward pass and its file.
#include "core/robot/net/expert_net.h"

#include "core/robot/net/bit_cast.h"

// The vector helpers are always inlined, so the ABI of passing them around
// never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace nuvra::core {

namespace {

// The 21 distinct rolls and how many of the 36 each stands for.
struct DiceRoll {
  int d1, d2, weight;
};
constexpr DiceRoll Rolls[21] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}, {2, 1, 2},
                                {3, 1, 2}, {4, 1, 2}, {5, 1, 2}, {6, 1, 2}, {3, 2, 2}, {4, 2, 2}, {5, 2, 2},
                                {6, 2, 2}, {4, 3, 2}, {5, 3, 2}, {6, 3, 2}, {5, 4, 2}, {6, 4, 2}, {6, 5, 2}};

// For each distance of 1..24 pips, the rolls that cover it: the rolls with
// a die of that size (a bit each, in the order of Rolls), and the rolls
// that need stops on the way, with the size and number of their steps.
struct Ways {
  std::uint32_t direct[25];
  struct Stepped {
    int roll, d1, d2;  // d1 != d2: either die first; d1 == d2: `steps` of it
    int steps;
  };
  Stepped stepped[25][4];
  int steppedCount[25];
};

const Ways& waysOf() {
  static const Ways ways = [] {
    Ways w{};
    for (int r = 0; r < 21; ++r) {
      const int d1 = Rolls[r].d1, d2 = Rolls[r].d2;
      w.direct[d1] |= 1u << r;
      w.direct[d2] |= 1u << r;
      if (d1 != d2) {
        w.stepped[d1 + d2][w.steppedCount[d1 + d2]++] = {r, d1, d2, 2};
      } else {
        for (int k = 2; k <= 4; ++k) w.stepped[k * d1][w.steppedCount[k * d1]++] = {r, d1, d1, k};
      }
    }
    return w;
  }();
  return ways;
}

// A side's counts eight points to a word, byte j of word k its point
// 8k + j + 1 (the bar point 25, zeros above it). A count is 0..15 and a
// side has 15 checkers, so the byte arithmetic below never carries.
struct PointWords {
  std::uint64_t w[4];
};
PointWords pointWords(const std::int8_t* counts) {
  PointWords out{};
  std::memcpy(out.w, counts, 25);  // little-endian: point 1 in the low byte
  return out;
}
constexpr std::uint64_t EachByte = 0x0101010101010101ull;
// 1 in each byte whose count is at least `least` (a count plus 128 - least
// reaches the byte's top bit exactly then).
inline std::uint64_t bytesWith(std::uint64_t w, int least) {
  return ((w + EachByte * static_cast<std::uint64_t>(128 - least)) >> 7) & EachByte;
}
// The bytes of 0 or 1 gathered into eight bits, byte j to bit j.
inline std::uint32_t byteBits(std::uint64_t flags) {
  return static_cast<std::uint32_t>((flags * 0x0102040810204080ull) >> 56);
}
// The sum of the bytes, and the sum of byte j times j.
inline int byteSum(std::uint64_t w) { return static_cast<int>((w * EachByte) >> 56); }
inline int byteMoment(std::uint64_t w) { return static_cast<int>((w * 0x0001020304050607ull) >> 56); }

// Bit p (1..25): the count of point p is at least `least`.
std::uint32_t pointsWith(const PointWords& pw, int least) {
  std::uint32_t bits = 0;
  for (int k = 0; k < 4; ++k) bits |= byteBits(bytesWith(pw.w[k], least)) << (8 * k);
  return (bits << 1) & 0x3FFFFFEu;
}

// Bit q (1..24) set where point 25 - q of a side (its points seen from the
// other side) has at least `least` checkers: its points in reverse order
// are its bytes swapped word by word.
std::uint32_t facingWith(const std::int8_t* counts, int least) {
  std::uint32_t bits = 0;
  for (int k = 0; k < 3; ++k) {
    std::uint64_t w;
    std::memcpy(&w, counts + 16 - 8 * k, 8);  // its points 17..24, 9..16, 1..8
    bits |= byteBits(bytesWith(__builtin_bswap64(w), least)) << (8 * k + 1);
  }
  return bits;
}

// Bit q (1..24): the other side holds side s's point q.
std::uint32_t heldAgainst(const FastBoard& b, int s) { return facingWith(b.c[1 - s], 2); }

// The share of the 36 rolls that let side s's rearmost checker play the
// whole roll through open points: how free its back checkers are. `held`
// as heldAgainst gives it.
double rearFreedom(std::uint32_t held, int rear) {
  if (rear == 0) return 1.0;
  // Bit q + 24: side s's point q (below 1: off the board) is open.
  const std::uint64_t openAt = ~(static_cast<std::uint64_t>(held) << 24);
  auto open = [openAt](int q) { return (openAt >> (q + 24) & 1u) != 0; };
  int free = 0;
  for (const DiceRoll& r : Rolls) {
    bool ok;
    if (r.d1 == r.d2) {
      ok = true;
      for (int j = 1; j <= 4 && ok; ++j) ok = open(rear - j * r.d1);
    } else {
      const int both = rear - r.d1 - r.d2;
      ok = open(both) && (open(rear - r.d1) || open(rear - r.d2));
    }
    free += ok ? r.weight : 0;
  }
  return free / 36.0;
}

// Eight floats side by side, and integers of the same width; on a
// processor without AVX2 the compiler works them in halves.
typedef float V8 __attribute__((vector_size(32)));
typedef int I8 __attribute__((vector_size(32)));
constexpr int Groups = ExpertHidden / 8;
static_assert(ExpertHidden % 8 == 0, "the hidden units come in groups of eight");

inline V8 load8(const float* p) {
  V8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The logistic, eight at a time: e^-x from 2^k and a polynomial of the
// fraction, good to a few parts in 10^7, far below what training resolves.
inline V8 logistic8(V8 x) {
  x = x < -30.0f ? V8{} - 30.0f : x;
  x = x > 30.0f ? V8{} + 30.0f : x;
  const V8 t = x * -1.44269504f;
  const V8 k = (t + 12582912.0f) - 12582912.0f;  // the nearest integers
  const V8 f = t - k;
  const V8 p =
      1.0f + f * (0.693147182f + f * (0.240226507f + f * (0.0555041087f + f * (0.00961812911f + f * 0.00133335581f))));
  const V8 scale = (V8)((__builtin_convertvector(k, I8) + 127) << 23);
  return 1.0f / (1.0f + p * scale);
}

#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define NUVRA_EXPERT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NUVRA_EXPERT_CLONES
#endif

NUVRA_EXPERT_CLONES void forward(const ExpertNet& net, const float* inputs, const int* active, int count,
                                 float* hidden, float* outputs) {
  V8 sum[Groups];
  for (int g = 0; g < Groups; ++g) sum[g] = load8(net.hiddenBias + 8 * g);
  for (int k = 0; k < count; ++k) {
    const float x = inputs[active[k]];
    const float* row = net.hiddenWeights[active[k]];
    for (int g = 0; g < Groups; ++g) sum[g] += x * load8(row + 8 * g);
  }
  V8 h[Groups];
  for (int g = 0; g < Groups; ++g) {
    h[g] = logistic8(sum[g]);
    std::memcpy(hidden + 8 * g, &h[g], sizeof h[g]);
  }
  // Each output's sum unit by unit and its bias last, the order the
  // shipped weights were trained in (the five sums run side by side).
  float s[NetOutputs] = {};
  for (int u = 0; u < ExpertHidden; ++u)
    for (int o = 0; o < NetOutputs; ++o) s[o] += net.outputWeights[o][u] * hidden[u];
  V8 o8{};
  for (int o = 0; o < NetOutputs; ++o) o8[o] = s[o] + net.outputBias[o];
  const V8 y = logistic8(o8);
  for (int o = 0; o < NetOutputs; ++o) outputs[o] = y[o];
}

bool finiteAll(const float* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

constexpr char FileTag[8] = {'n', 'u', 'v', 'r', 'a', 'X', 'P', '1'};

void putU32(unsigned char* at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(v >> (8 * k));
}
std::uint32_t getU32(const unsigned char* at) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(at[k]) << (8 * k);
  return v;
}

}  // namespace

ShotRisk shotRisk(const FastBoard& b, int victim) {
  const int hitter = 1 - victim;
  const Ways& ways = waysOf();
  // Bit q: the hitter has a checker on its point q (25 the bar); the
  // victim holds the hitter's point q. And bit t: a victim's blot on the
  // hitter's point t.
  const std::uint32_t from = pointsWith(pointWords(b.c[hitter]), 1);
  const std::uint32_t closed = facingWith(b.c[victim], 2), blots = facingWith(b.c[victim], 1) & ~closed;
  // For each roll (a bit in the order of Rolls): whether it hits a blot,
  // two of them, and the most pips a hit costs the victim (a blot on the
  // hitter's point t goes back t pips).
  std::uint32_t once = 0, twice = 0;
  int lost[21] = {};
  for (std::uint32_t bl = blots; bl != 0; bl &= bl - 1) {
    const int t = std::countr_zero(bl);
    std::uint32_t hits = 0;
    for (std::uint32_t f = from >> (t + 1); f != 0; f &= f - 1) {
      const int d = std::countr_zero(f) + 1;
      const int q = t + d;
      hits |= ways.direct[d];
      for (int k = 0; k < ways.steppedCount[d]; ++k) {
        const Ways::Stepped& w = ways.stepped[d][k];
        if (hits >> w.roll & 1u) continue;
        bool through;
        if (w.d1 != w.d2) {
          through = !(closed >> (q - w.d1) & 1u) || !(closed >> (q - w.d2) & 1u);
        } else {
          through = true;
          for (int j = 1; j < w.steps && through; ++j) through = !(closed >> (q - j * w.d1) & 1u);
        }
        if (through) hits |= 1u << w.roll;
      }
    }
    twice |= once & hits;
    once |= hits;
    // Blots are taken nearest the hitter's home first, so the last to hit
    // with a roll costs the most.
    for (std::uint32_t h = hits; h != 0; h &= h - 1) lost[std::countr_zero(h)] = t;
  }
  int rolls = 0, doubles = 0, pips = 0;
  for (std::uint32_t h = once; h != 0; h &= h - 1) {
    const int r = std::countr_zero(h);
    rolls += Rolls[r].weight;
    pips += Rolls[r].weight * lost[r];
  }
  for (std::uint32_t h = twice; h != 0; h &= h - 1) doubles += Rolls[std::countr_zero(h)].weight;
  return {rolls / 36.0, doubles / 36.0, pips / 36.0};
}

double shotChance(const FastBoard& b, int victim) { return shotRisk(b, victim).chance; }

namespace {

// For each pattern of the 12 points in front of a checker (bit j: the
// point 12 - j pips ahead is held by the other side), how many of the 36
// rolls carry it, stopping only on open points, past the farthest of them.
const std::array<std::uint8_t, 4096>& escapeTable() {
  static const std::array<std::uint8_t, 4096> table = [] {
    std::array<std::uint8_t, 4096> t{};
    for (unsigned mask = 0; mask < 4096; ++mask) {
      if (mask == 0) {
        t[mask] = 36;
        continue;
      }
      const int far = 12 - std::countr_zero(mask);
      auto open = [mask](int d) { return d > 12 || !(mask >> (12 - d) & 1u); };
      int count = 0;
      for (const DiceRoll& r : Rolls) {
        bool past = false;
        if (r.d1 == r.d2) {
          for (int k = 1; k <= 4 && open(k * r.d1) && !past; ++k) past = k * r.d1 > far;
        } else {
          past = (open(r.d1) && r.d1 > far) || (open(r.d2) && r.d2 > far) ||
                 ((open(r.d1) || open(r.d2)) && r.d1 + r.d2 > far && open(r.d1 + r.d2));
        }
        count += past ? r.weight : 0;
      }
      t[mask] = static_cast<std::uint8_t>(count);
    }
    return t;
  }();
  return table;
}

int escapesFrom(std::uint32_t held, int p) {
  const std::uint32_t window = p >= 12 ? held >> (p - 12) : held << (12 - p);
  return escapeTable()[window & 0xFFFu];
}

int leastEscapes(std::uint32_t held) {
  int least = 36;
  for (int p = 15; p <= 25; ++p) least = std::min(least, escapesFrom(held, p));
  return least;
}

// For the non-doubles, a bit each (6-5 down to 2-1): which of them a
// pattern of the six distances 1..6 allows, for a point to be made by two
// checkers (both dice) or onto a blot (either die); which of them the
// pattern of the stops 1..6 lets one checker pass (a stop after either
// die); and which of them reach a checker at 3..11 pips with both dice.
struct PairRollTables {
  std::uint16_t both[64], either[64], stop[64], sum[512];
};

const PairRollTables& pairRollTables() {
  static const PairRollTables tables = [] {
    PairRollTables t{};
    for (unsigned pattern = 0; pattern < 512; ++pattern) {
      int bit = 0;
      for (int a = 2; a <= 6; ++a)
        for (int d = 1; d < a; ++d, ++bit) {
          const auto roll = static_cast<std::uint16_t>(1u << bit);
          const bool hasA = pattern >> (a - 1) & 1u, hasD = pattern >> (d - 1) & 1u;
          if (pattern < 64) {
            t.both[pattern] |= hasA && hasD ? roll : 0;
            t.either[pattern] |= hasA || hasD ? roll : 0;
            t.stop[pattern] |= hasA || hasD ? roll : 0;
          }
          t.sum[pattern] |= pattern >> (a + d - 3) & 1u ? roll : 0;
        }
    }
    return t;
  }();
  return tables;
}

// How many of the 36 rolls make a new point among targets `open` (no
// checker of s there) and `blots` (one), given `have` (bit p: s has a
// checker on its point p, 25 the bar), `two` (two or more there) and `free`
// (the other side does not hold it). Bit t of `have >> d` says a checker
// stands d pips behind point t.
int pointMakingRolls(std::uint32_t open, std::uint32_t blots, std::uint32_t have, std::uint32_t two,
                     std::uint32_t free) {
  // Non-doubles, target by target: two checkers a die each, or one onto
  // the blot with either die or with both, stopping after the first die on
  // a point that is free.
  const PairRollTables& tab = pairRollTables();
  std::uint32_t pairs = 0;
#pragma GCC unroll 7
  for (int t = 1; t <= 7; ++t) {
    const std::uint32_t near = have >> (t + 1) & 0x3Fu;
    const std::uint32_t onBlot = tab.either[near] | (tab.sum[have >> (t + 3) & 0x1FFu] & tab.stop[free >> (t + 1) & 0x3Fu]);
    pairs |= (tab.both[near] & (0u - (open >> t & 1u))) | (onBlot & (0u - (blots >> t & 1u)));
  }
  int rolls = 2 * std::popcount(pairs);
  // Doubles, all targets at once: up to four steps of d; reachK, a checker
  // k steps behind with its stops free. Two checkers take at most four
  // steps between them. Unrolled, every shift is by a constant.
#pragma GCC unroll 6
  for (int d = 1; d <= 6; ++d) {
    const std::uint32_t free1 = free >> d, free2 = free1 & (free >> 2 * d), free3 = free2 & (free >> 3 * d);
    const std::uint32_t reach1 = have >> d, reach2 = (have >> 2 * d) & free1;
    const std::uint32_t reach3 = (have >> 3 * d) & free2, reach4 = (have >> 4 * d) & free3;
    const std::uint32_t made = (blots & (reach1 | reach2 | reach3 | reach4)) |
                               (open & ((two >> d) | (reach1 & (reach2 | reach3)) | ((two >> 2 * d) & free1)));
    rolls += made != 0;
  }
  return rolls;
}

ContactCounts contactCountsHeld(const FastBoard& b, int s, std::uint32_t held) {
  ContactCounts out{};
  out.closedAgainst = std::popcount(held & (0x3Fu << 19));
  // The other's rearmost checker on s's point r (its bar is s's 0; none
  // left, 25); s's checkers above it must reach r - 1, or go off.
  const int otherRear = std::bit_width(pointsWith(pointWords(b.c[1 - s]), 1) | 1u) - 1;
  const int r = 25 - otherRear, goal = std::max(r - 1, 0);
  // Spare: the pips down to point 1 (8k + j for byte j of word k) of all
  // checkers but two on each point of 1..7 and 19..24 that s holds.
  constexpr std::uint64_t Keep[4] = {0x0101010101010101ull & ~(0xFFull << 56), 0,
                                     0x0101010101010101ull & ~0xFFFFull, 0};
  const PointWords pw = pointWords(b.c[s]);
  for (int k = 0; k < 4; ++k) {
    const std::uint64_t w = pw.w[k];
    const std::uint64_t spare = w - 2 * (bytesWith(w, 2) & Keep[k]);
    out.sparePips += 8 * k * byteSum(spare) + byteMoment(spare);
    // The points above r in this word.
    const int below = std::clamp(r - 8 * k, 0, 8);
    const std::uint64_t behind = below == 8 ? 0 : w & (~0ull << (8 * below));
    out.pipsToPass += (8 * k + 1 - goal) * byteSum(behind) + byteMoment(behind);
  }
  const std::uint32_t have = pointsWith(pw, 1), two = pointsWith(pw, 2);
  // New points on 1..7: no point of s made there yet, none of the other's.
  const std::uint32_t targets = 0xFEu & ~two & ~held;
  if (targets != 0) out.pointRolls = pointMakingRolls(targets & ~have, targets & have, have, two, ~held);
  return out;
}

}  // namespace

double escapeChance(const FastBoard& b, int s, int p) { return escapesFrom(heldAgainst(b, s), p) / 36.0; }

double containment(const FastBoard& b, int s) { return leastEscapes(heldAgainst(b, s)) / 36.0; }

ContactCounts contactCounts(const FastBoard& b, int s) { return contactCountsHeld(b, s, heldAgainst(b, s)); }

namespace {

// Side s's block of inputs into `in`, which is input `first` of the whole;
// the indices of those that are not 0 go on at active[count], in order.
void encodeSide(const FastBoard& b, int s, float* in, int first, int* active, int& count) {
  const int other = 1 - s;
  int pips = 0, blots = 0, homeMade = 0, run = 0, longest = 0, anchors = 0, rear = 0;
  int outside = 0, deep = 0;
  for (int p = 1; p <= 24; ++p) {
    const int n = b.c[s][p - 1];
    float* at = in + 4 * (p - 1);
    at[0] = n == 1 ? 1.0f : 0.0f;
    at[1] = n >= 2 ? 1.0f : 0.0f;
    at[2] = n >= 3 ? 1.0f : 0.0f;
    at[3] = n > 3 ? (n - 3) * 0.5f : 0.0f;
    const int base = first + 4 * (p - 1);
    active[count] = base;
    count += n == 1;
    active[count] = base + 1;
    count += n >= 2;
    active[count] = base + 2;
    count += n >= 3;
    active[count] = base + 3;
    count += n > 3;
    pips += n * p;
    blots += n == 1;
    if (n >= 2) {
      homeMade += p <= 6;
      anchors += p >= 19;
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
    if (n > 0) rear = p;
    if (p >= 7) outside += n;
    if (p >= 19) deep += n;
  }
  const int bar = b.c[s][24];
  if (bar > 0) rear = 25;
  pips += 25 * bar;
  outside += bar;
  deep += bar;
  // Checkers still to pass the other side's rearmost checker.
  int otherRear = 0;
  for (int q = 25; q >= 1 && otherRear == 0; --q)
    if (b.c[other][q - 1] > 0) otherRear = q;
  int behind = 0;
  for (int p = 26 - otherRear; p <= 25; ++p) behind += p >= 1 ? b.c[s][p - 1] : 0;

  float* m = in + ExpertPointInputs;
  const std::uint32_t held = heldAgainst(b, s);
  m[0] = bar * 0.5f;
  m[1] = borneOffOf(b, s) / 15.0f;
  m[2] = pips / 100.0f;
  const ShotRisk risk = shotRisk(b, s);
  m[3] = static_cast<float>(risk.chance);
  m[4] = blots / 4.0f;
  m[5] = homeMade / 6.0f;
  m[6] = longest / 6.0f;
  m[7] = longest > 3 ? (longest - 3) / 3.0f : 0.0f;
  m[8] = anchors * 0.5f;
  m[9] = rear / 25.0f;
  m[10] = static_cast<float>(rearFreedom(held, rear));
  m[11] = outside / 15.0f;
  m[12] = deep / 15.0f;
  m[13] = behind / 15.0f;
  // What its blots risk beyond the bare chance of a hit, and how hard its
  // back checkers find it to get out.
  m[14] = static_cast<float>(risk.doubleChance);
  m[15] = static_cast<float>(risk.pipLoss / 25.0);
  m[16] = static_cast<float>(escapesFrom(held, rear) / 36.0);
  m[17] = static_cast<float>(leastEscapes(held) / 36.0);
  // Its timing and the race: whether it could come in from the bar, how
  // far it still has to go to break contact, how long it can wait without
  // giving up points, and how often it builds its board.
  const ContactCounts counts = contactCountsHeld(b, s, held);
  const float closed = counts.closedAgainst / 6.0f;
  m[18] = closed * closed;
  m[19] = counts.pipsToPass / 100.0f;
  m[20] = counts.sparePips / 100.0f;
  m[21] = counts.pointRolls / 36.0f;
  for (int k = 0; k < ExpertSideInputs - ExpertPointInputs; ++k) {
    active[count] = first + ExpertPointInputs + k;
    count += m[k] != 0.0f;
  }
}
static_assert(ExpertSideInputs - ExpertPointInputs == 22, "encodeSide fills 22 values after the points");

}  // namespace


void encodeExpertInputs(const FastBoard& b, ExpertPass& pass) {
  int n = 0;
  encodeSide(b, 0, pass.inputs, 0, pass.active, n);
  encodeSide(b, 1, pass.inputs + ExpertSideInputs, ExpertSideInputs, pass.active, n);
  pass.activeCount = n;
}

void runExpertNet(const ExpertNet& net, ExpertPass& pass) {
  forward(net, pass.inputs, pass.active, pass.activeCount, pass.hidden, pass.outputs);
}

void evaluateExpert(const ExpertNet& net, const FastBoard& b, double out[NetOutputs]) {
  ExpertPass pass;
  encodeExpertInputs(b, pass);
  runExpertNet(net, pass);
  for (int o = 0; o < NetOutputs; ++o) out[o] = pass.outputs[o];
  // Gammons within the wins and losses, none once the loser has a checker off.
  if (borneOffOf(b, 1) > 0) {
    out[WinGammon] = out[WinBackgammon] = 0.0;
  } else {
    out[WinGammon] = std::min(out[WinGammon], out[Win]);
    out[WinBackgammon] = std::min(out[WinBackgammon], out[WinGammon]);
  }
  if (borneOffOf(b, 0) > 0) {
    out[LoseGammon] = out[LoseBackgammon] = 0.0;
  } else {
    out[LoseGammon] = std::min(out[LoseGammon], 1.0 - out[Win]);
    out[LoseBackgammon] = std::min(out[LoseBackgammon], out[LoseGammon]);
  }
}

bool expertWeightsAreFinite(const ExpertNet& net) {
  return finiteAll(&net.hiddenWeights[0][0], sizeof net / sizeof(float));
}
static_assert(sizeof(ExpertNet) % sizeof(float) == 0, "a net is a flat array of floats");

bool readExpertFile(ExpertFile& file, const void* bytes, std::size_t size) {
  if (size < 16) return false;
  const auto* at = static_cast<const unsigned char*>(bytes);
  if (std::memcmp(at, FileTag, sizeof FileTag) != 0) return false;
  const std::uint64_t inputs = getU32(at + 8), hidden = getU32(at + 12);
  // Each count is at most the bytes there are, so their product cannot wrap.
  if (inputs > size || hidden > size) return false;
  const std::uint64_t count = inputs * hidden + hidden + NetOutputs * hidden + NetOutputs;
  if ((size - 16) / 4 < count) return false;
  std::vector<float> weights(count);
  for (std::size_t i = 0; i < count; ++i) {
    weights[i] = bitCast<float>(getU32(at + 16 + 4 * i));
    if (!std::isfinite(weights[i])) return false;
  }
  file.inputs = static_cast<std::uint32_t>(inputs);
  file.hidden = static_cast<std::uint32_t>(hidden);
  file.weights = std::move(weights);
  return true;
}

bool readExpertFile(ExpertFile& file, const std::string& path) {
  // Only a regular file (or a link to one): a FIFO would wait for a writer.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || ec) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  auto bytes = std::make_unique<unsigned char[]>(ExpertFileBytes);
  in.read(reinterpret_cast<char*>(bytes.get()), ExpertFileBytes);
  return readExpertFile(file, bytes.get(), static_cast<std::size_t>(in.gcount()));
}

bool expertNetFromFile(ExpertNet& net, const ExpertFile& file) {
  static_assert(sizeof(ExpertNet) == sizeof(float) * (ExpertInputs * ExpertHidden + ExpertHidden +
                                                      NetOutputs * ExpertHidden + NetOutputs),
                "the net is its file's weights in order");
  if (file.inputs != ExpertInputs || file.hidden != ExpertHidden) return false;
  std::memcpy(&net, file.weights.data(), sizeof net);
  return true;
}

bool readExpertNet(ExpertNet& net, const void* bytes, std::size_t size) {
  ExpertFile file;
  return readExpertFile(file, bytes, size) && expertNetFromFile(net, file);
}

bool readExpertNet(ExpertNet& net, const std::string& path) {
  ExpertFile file;
  return readExpertFile(file, path) && expertNetFromFile(net, file);
}

void expertFileBytes(const ExpertNet& net, unsigned char* bytes) {
  std::memcpy(bytes, FileTag, sizeof FileTag);
  putU32(bytes + 8, ExpertInputs);
  putU32(bytes + 12, ExpertHidden);
  const auto* values = reinterpret_cast<const float*>(&net);
  const std::size_t n = sizeof(ExpertNet) / sizeof(float);
  for (std::size_t i = 0; i < n; ++i) putU32(bytes + 16 + 4 * i, bitCast<std::uint32_t>(values[i]));
}

bool writeExpertNet(const ExpertNet& net, const std::string& path) {
  if (!expertWeightsAreFinite(net)) return false;
  auto bytes = std::make_unique<unsigned char[]>(ExpertFileBytes);
  expertFileBytes(net, bytes.get());
  return replaceWhole(path, bytes.get(), ExpertFileBytes);
}

}  // namespace nuvra::core
