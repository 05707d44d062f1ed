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
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

#include "host/host.h"

namespace {

// Two doubles side by side. The target processors split wider vectors into
// 128-bit halves anyway, and 26 hidden units are exactly 13 pairs.
typedef double V2 __attribute__((vector_size(16)));
typedef long long I2 __attribute__((vector_size(16)));

#define NUVRA_INLINE inline __attribute__((always_inline))

// The hot loops are built twice, for any x86-64 and for x86-64-v3 (AVX2),
// and the loader picks one. Both builds round every operation alike (no
// fused multiply-adds), so they give identical results. Thread-sanitizer
// builds cannot run the loader's chooser (it would run before the
// sanitizer is set up), so they get the plain build only.
#if defined(__SANITIZE_THREAD__) || !defined(__x86_64__)
#define NUVRA_CLONES
#else
#define NUVRA_CLONES __attribute__((target_clones("default", "arch=x86-64-v3")))
#endif

NUVRA_INLINE V2 splat(double x) { return V2{x, x}; }

NUVRA_INLINE V2 loadV2(const double* p) {
  V2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

NUVRA_INLINE void storeV2(double* p, V2 v) { std::memcpy(p, &v, sizeof v); }

// The bits of 2^(j/256) for j = 0..255, each the double nearest the true
// value.
alignas(64) constexpr std::uint64_t powersOfTwo[256] = {
    0x3ff0000000000000, 0x3ff00b1afa5abcbf, 0x3ff0163da9fb3335, 0x3ff02168143b0281,
    0x3ff02c9a3e778061, 0x3ff037d42e11bbcc, 0x3ff04315e86e7f85, 0x3ff04e5f72f654b1,
    0x3ff059b0d3158574, 0x3ff0650a0e3c1f89, 0x3ff0706b29ddf6de, 0x3ff07bd42b72a836,
    0x3ff0874518759bc8, 0x3ff092bdf66607e0, 0x3ff09e3ecac6f383, 0x3ff0a9c79b1f3919,
    0x3ff0b5586cf9890f, 0x3ff0c0f145e46c85, 0x3ff0cc922b7247f7, 0x3ff0d83b23395dec,
    0x3ff0e3ec32d3d1a2, 0x3ff0efa55fdfa9c5, 0x3ff0fb66affed31b, 0x3ff1073028d7233e,
    0x3ff11301d0125b51, 0x3ff11edbab5e2ab6, 0x3ff12abdc06c31cc, 0x3ff136a814f204ab,
    0x3ff1429aaea92de0, 0x3ff14e95934f312e, 0x3ff15a98c8a58e51, 0x3ff166a45471c3c2,
    0x3ff172b83c7d517b, 0x3ff17ed48695bbc0, 0x3ff18af9388c8dea, 0x3ff1972658375d2f,
    0x3ff1a35beb6fcb75, 0x3ff1af99f8138a1c, 0x3ff1bbe084045cd4, 0x3ff1c82f95281c6b,
    0x3ff1d4873168b9aa, 0x3ff1e0e75eb44027, 0x3ff1ed5022fcd91d, 0x3ff1f9c18438ce4d,
    0x3ff2063b88628cd6, 0x3ff212be3578a819, 0x3ff21f49917ddc96, 0x3ff22bdda27912d1,
    0x3ff2387a6e756238, 0x3ff2451ffb82140a, 0x3ff251ce4fb2a63f, 0x3ff25e85711ece75,
    0x3ff26b4565e27cdd, 0x3ff2780e341ddf29, 0x3ff284dfe1f56381, 0x3ff291ba7591bb70,
    0x3ff29e9df51fdee1, 0x3ff2ab8a66d10f13, 0x3ff2b87fd0dad990, 0x3ff2c57e39771b2f,
    0x3ff2d285a6e4030b, 0x3ff2df961f641589, 0x3ff2ecafa93e2f56, 0x3ff2f9d24abd886b,
    0x3ff306fe0a31b715, 0x3ff31432edeeb2fd, 0x3ff32170fc4cd831, 0x3ff32eb83ba8ea32,
    0x3ff33c08b26416ff, 0x3ff3496266e3fa2d, 0x3ff356c55f929ff1, 0x3ff36431a2de883b,
    0x3ff371a7373aa9cb, 0x3ff37f26231e754a, 0x3ff38cae6d05d866, 0x3ff39a401b7140ef,
    0x3ff3a7db34e59ff7, 0x3ff3b57fbfec6cf4, 0x3ff3c32dc313a8e5, 0x3ff3d0e544ede173,
    0x3ff3dea64c123422, 0x3ff3ec70df1c5175, 0x3ff3fa4504ac801c, 0x3ff40822c367a024,
    0x3ff4160a21f72e2a, 0x3ff423fb2709468a, 0x3ff431f5d950a897, 0x3ff43ffa3f84b9d4,
    0x3ff44e086061892d, 0x3ff45c2042a7d232, 0x3ff46a41ed1d0057, 0x3ff4786d668b3237,
    0x3ff486a2b5c13cd0, 0x3ff494e1e192aed2, 0x3ff4a32af0d7d3de, 0x3ff4b17dea6db7d7,
    0x3ff4bfdad5362a27, 0x3ff4ce41b817c114, 0x3ff4dcb299fddd0d, 0x3ff4eb2d81d8abff,
    0x3ff4f9b2769d2ca7, 0x3ff508417f4531ee, 0x3ff516daa2cf6642, 0x3ff5257de83f4eef,
    0x3ff5342b569d4f82, 0x3ff542e2f4f6ad27, 0x3ff551a4ca5d920f, 0x3ff56070dde910d2,
    0x3ff56f4736b527da, 0x3ff57e27dbe2c4cf, 0x3ff58d12d497c7fd, 0x3ff59c0827ff07cc,
    0x3ff5ab07dd485429, 0x3ff5ba11fba87a03, 0x3ff5c9268a5946b7, 0x3ff5d84590998b93,
    0x3ff5e76f15ad2148, 0x3ff5f6a320dceb71, 0x3ff605e1b976dc09, 0x3ff6152ae6cdf6f4,
    0x3ff6247eb03a5585, 0x3ff633dd1d1929fd, 0x3ff6434634ccc320, 0x3ff652b9febc8fb7,
    0x3ff6623882552225, 0x3ff671c1c70833f6, 0x3ff68155d44ca973, 0x3ff690f4b19e9538,
    0x3ff6a09e667f3bcd, 0x3ff6b052fa75173e, 0x3ff6c012750bdabf, 0x3ff6cfdcddd47645,
    0x3ff6dfb23c651a2f, 0x3ff6ef9298593ae5, 0x3ff6ff7df9519484, 0x3ff70f7466f42e87,
    0x3ff71f75e8ec5f74, 0x3ff72f8286ead08a, 0x3ff73f9a48a58174, 0x3ff74fbd35d7cbfd,
    0x3ff75feb564267c9, 0x3ff77024b1ab6e09, 0x3ff780694fde5d3f, 0x3ff790b938ac1cf6,
    0x3ff7a11473eb0187, 0x3ff7b17b0976cfdb, 0x3ff7c1ed0130c132, 0x3ff7d26a62ff86f0,
    0x3ff7e2f336cf4e62, 0x3ff7f3878491c491, 0x3ff80427543e1a12, 0x3ff814d2add106d9,
    0x3ff82589994cce13, 0x3ff8364c1eb941f7, 0x3ff8471a4623c7ad, 0x3ff857f4179f5b21,
    0x3ff868d99b4492ed, 0x3ff879cad931a436, 0x3ff88ac7d98a6699, 0x3ff89bd0a478580f,
    0x3ff8ace5422aa0db, 0x3ff8be05bad61778, 0x3ff8cf3216b5448c, 0x3ff8e06a5e0866d9,
    0x3ff8f1ae99157736, 0x3ff902fed0282c8a, 0x3ff9145b0b91ffc6, 0x3ff925c353aa2fe2,
    0x3ff93737b0cdc5e5, 0x3ff948b82b5f98e5, 0x3ff95a44cbc8520f, 0x3ff96bdd9a7670b3,
    0x3ff97d829fde4e50, 0x3ff98f33e47a22a2, 0x3ff9a0f170ca07ba, 0x3ff9b2bb4d53fe0d,
    0x3ff9c49182a3f090, 0x3ff9d674194bb8d5, 0x3ff9e86319e32323, 0x3ff9fa5e8d07f29e,
    0x3ffa0c667b5de565, 0x3ffa1e7aed8eb8bb, 0x3ffa309bec4a2d33, 0x3ffa42c980460ad8,
    0x3ffa5503b23e255d, 0x3ffa674a8af46052, 0x3ffa799e1330b358, 0x3ffa8bfe53c12e59,
    0x3ffa9e6b5579fdbf, 0x3ffab0e521356eba, 0x3ffac36bbfd3f37a, 0x3ffad5ff3a3c2774,
    0x3ffae89f995ad3ad, 0x3ffafb4ce622f2ff, 0x3ffb0e07298db666, 0x3ffb20ce6c9a8952,
    0x3ffb33a2b84f15fb, 0x3ffb468415b749b1, 0x3ffb59728de5593a, 0x3ffb6c6e29f1c52a,
    0x3ffb7f76f2fb5e47, 0x3ffb928cf22749e4, 0x3ffba5b030a1064a, 0x3ffbb8e0b79a6f1f,
    0x3ffbcc1e904bc1d2, 0x3ffbdf69c3f3a207, 0x3ffbf2c25bd71e09, 0x3ffc06286141b33d,
    0x3ffc199bdd85529c, 0x3ffc2d1cd9fa652c, 0x3ffc40ab5fffd07a, 0x3ffc544778fafb22,
    0x3ffc67f12e57d14b, 0x3ffc7ba88988c933, 0x3ffc8f6d9406e7b5, 0x3ffca3405751c4db,
    0x3ffcb720dcef9069, 0x3ffccb0f2e6d1675, 0x3ffcdf0b555dc3fa, 0x3ffcf3155b5bab74,
    0x3ffd072d4a07897c, 0x3ffd1b532b08c968, 0x3ffd2f87080d89f2, 0x3ffd43c8eacaa1d6,
    0x3ffd5818dcfba487, 0x3ffd6c76e862e6d3, 0x3ffd80e316c98398, 0x3ffd955d71ff6075,
    0x3ffda9e603db3285, 0x3ffdbe7cd63a8315, 0x3ffdd321f301b460, 0x3ffde7d5641c0658,
    0x3ffdfc97337b9b5f, 0x3ffe11676b197d17, 0x3ffe264614f5a129, 0x3ffe3b333b16ee12,
    0x3ffe502ee78b3ff6, 0x3ffe653924676d76, 0x3ffe7a51fbc74c83, 0x3ffe8f7977cdb740,
    0x3ffea4afa2a490da, 0x3ffeb9f4867cca6e, 0x3ffecf482d8e67f1, 0x3ffee4aaa2188510,
    0x3ffefa1bee615a27, 0x3fff0f9c1cb6412a, 0x3fff252b376bba97, 0x3fff3ac948dd7274,
    0x3fff50765b6e4540, 0x3fff6632798844f8, 0x3fff7bfdad9cbe14, 0x3fff91d802243c89,
    0x3fffa7c1819e90d8, 0x3fffbdba3692d514, 0x3fffd3c22b8f71f1, 0x3fffe9d96b2a23d9,
};

// 1 / (1 + e^t) for two values. With t = (256 m + j) ln2/256 + r and
// |r| <= ln2/512, e^t = 2^m * 2^(j/256) * e^r, where e^r - 1 comes from its
// Taylor series to the 4th power (the next term is below 2^-54) and 2^m is
// added straight into the exponent of the table value. t is kept inside
// [-50, 709], where neither e^t nor 2^m leaves the normal range; beyond
// -50 the sum 1 + e^t is 1 anyway, and above 709.78 the true e^t overflows
// and the unit gives exactly 0. Each lane depends on its own value only,
// so any grouping of the units gives the same results. Within 4 units in
// the last place of the exact logistic (the worst seen is 3.3, where e^t
// is near 2^53 and the result near 2^-53).
NUVRA_INLINE V2 logisticOfNegated(V2 t) {
  const V2 magic = splat(6755399441055744.0);  // 1.5 * 2^52: rounds to integer
  const I2 overflow = t > splat(709.782712893384);
  // With t second, a NaN goes through.
  t = __builtin_ia32_minpd(splat(709.0), t);
  t = __builtin_ia32_maxpd(splat(-50.0), t);
  const V2 k = t * splat(256.0 * 1.4426950408889634) + magic;
  const V2 n = k - magic;
  // ln2/256 in two parts; the first has few enough bits that n times it is
  // exact.
  const V2 r = (t - n * splat(6.93147180369123816490e-01 / 256.0)) -
               n * splat(1.90821492927058770002e-10 / 256.0);
  // e^r - 1 = r + r^2 (1/2 + r/6) + r^4/24, in an order with short chains.
  const V2 r2 = r * r;
  const V2 q = (r + r2 * (r * splat(1.0 / 6.0) + splat(0.5))) + (r2 * r2) * splat(1.0 / 24.0);
  // The low bits of k hold n = 256 m + j; moved up by 44 they give m in
  // the exponent field, the bits of the magic constant falling off the top.
  const I2 kb = (I2)k;
  const I2 j = kb & 255;
  const I2 table = {static_cast<long long>(powersOfTwo[j[0]]),
                    static_cast<long long>(powersOfTwo[j[1]])};
  const V2 scaled = (V2)(table + ((kb - j) << 44));
  const V2 e = scaled + scaled * q;
  const V2 s = splat(1.0) / (splat(1.0) + e);
  return overflow ? splat(0.0) : s;
}

// The logistic of x * scale; -(x * scale) is x * -scale exactly.
NUVRA_INLINE V2 logistic(V2 x, double scale) { return logisticOfNegated(x * splat(-scale)); }

// The logistic unit over 2 N doubles of `in`, scaled first.
template <int N>
NUVRA_INLINE void logisticArray(const double* in, double scale, double* out) {
#pragma GCC unroll 16
  for (int i = 0; i < N; ++i) storeV2(out + 2 * i, logistic(loadV2(in + 2 * i), scale));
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
// checkers positive): the two inputs of the point that take fractions, and
// the bits that say which of its six inputs are above 0, two groups to a
// word at bits 0 and 32.
struct PointEntry {
  double ownMany, oppMany;
  std::uint64_t bits[3];
};
constexpr int EntryRange = 31;

PointEntry pointEntry(int c) {
  const int own = c > 0 ? c : 0;
  const int opp = c < 0 ? -c : 0;
  PointEntry e;
  e.ownMany = pointValue(own);
  e.oppMany = pointValue(opp);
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

// Four inputs that are 0 or 1, by the four bits that say which are 1.
struct NibbleTable {
  alignas(32) double value[16][4];
  NibbleTable() {
    for (int b = 0; b < 16; ++b)
      for (int i = 0; i < 4; ++i) value[b][i] = (b >> i & 1) ? 1.0 : 0.0;
  }
};
const NibbleTable nibbles;

// Writes the 24 inputs of one point group whose values are 0 or 1; bit p
// of `bits` (p = 1..24) is own point p.
inline void writeFlags(double* in, std::uint64_t bits) {
  bits >>= 1;
#pragma GCC unroll 6
  for (int k = 0; k < 6; ++k) std::memcpy(in + 4 * k, nibbles.value[(bits >> (4 * k)) & 15], 32);
}

// The six groups of inputs of the points, bit p for own point p (1..24).
struct PointMasks {
  std::uint64_t ownMany, ownOne, ownMade, oppMany, oppOne, oppMade;
};

// Any count: writes the inputs of the points that take fractions, one
// point at a time, and returns the groups.
template <int viewSide>
PointMasks pointsOneByOne(double* in, const Position& pos) {
  std::uint64_t acc0 = 0, acc1 = 0, acc2 = 0;
#pragma GCC unroll 24
  for (int p = 1; p <= 24; ++p) {
    const int c = viewSide == 0 ? pos.points[p] : -pos.points[25 - p];
    PointEntry odd;
    const PointEntry* e = &odd;
    if (c >= -EntryRange && c <= EntryRange) [[likely]]
      e = &pointTable.entry[c + EntryRange];
    else
      odd = pointEntry(c);
    in[p] = e->ownMany;
    in[51 + p] = e->oppMany;
    acc0 |= e->bits[0] << p;
    acc1 |= e->bits[1] << p;
    acc2 |= e->bits[2] << p;
  }
  const std::uint64_t low = 0xFFFFFFFFu;
  return {acc0 & low, acc0 >> 32, acc1 & low, acc1 >> 32, acc2 & low, acc2 >> 32};
}

// The values of two neighbouring points by their counts, up to 15 each.
constexpr int PairRange = 16;
struct PairTable {
  alignas(16) double value[PairRange * PairRange][2];
  PairTable() {
    for (int a = 0; a < PairRange; ++a)
      for (int b = 0; b < PairRange; ++b) {
        value[a * PairRange + b][0] = tables.point[a];
        value[a * PairRange + b][1] = tables.point[b];
      }
  }
};
const PairTable pairTable;

// Eight 16-bit lanes in reverse order.
inline __m128i reversed(__m128i x) {
  x = _mm_shuffle_epi32(x, 0x4E);
  x = _mm_shufflelo_epi16(x, 0x1B);
  return _mm_shufflehi_epi16(x, 0x1B);
}

// Bit p (1..24) for every lane of the three comparisons (points 1..8,
// 9..16, 17..24) that holds all ones.
inline std::uint64_t maskOf(__m128i a, __m128i b, __m128i c) {
  const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(c, c))) & 0xFFu;
  return static_cast<std::uint64_t>(low | high << 16) << 1;
}

// Writes the values of 8 points (2 at a time) by their counts.
inline void writePairs(double* dst, __m128i counts) {
  const __m128i index = _mm_madd_epi16(counts, _mm_set1_epi32(PairRange | 1 << 16));
  std::memcpy(dst, pairTable.value[_mm_extract_epi16(index, 0)], 16);
  std::memcpy(dst + 2, pairTable.value[_mm_extract_epi16(index, 2)], 16);
  std::memcpy(dst + 4, pairTable.value[_mm_extract_epi16(index, 4)], 16);
  std::memcpy(dst + 6, pairTable.value[_mm_extract_epi16(index, 6)], 16);
}

// The same as pointsOneByOne, eight points at a time; false (having
// written nothing) when a point holds more than 15 checkers.
template <int viewSide>
bool pointsByEights(double* in, const Position& pos, PointMasks& m) {
  // The position has usually just been copied 16 bytes at a time, and
  // loads that match those stores get their data at once; the points
  // 1..24 are then shifted out of them.
  static_assert(sizeof(Position) >= 64 && offsetof(Position, points) == 0);
  const auto* words = reinterpret_cast<const __m128i*>(pos.points);
  const __m128i w0 = _mm_loadu_si128(words), w1 = _mm_loadu_si128(words + 1),
                w2 = _mm_loadu_si128(words + 2), w3 = _mm_loadu_si128(words + 3);
  const __m128i a = _mm_or_si128(_mm_srli_si128(w0, 2), _mm_slli_si128(w1, 14));
  const __m128i b = _mm_or_si128(_mm_srli_si128(w1, 2), _mm_slli_si128(w2, 14));
  const __m128i c = _mm_or_si128(_mm_srli_si128(w2, 2), _mm_slli_si128(w3, 14));
  const __m128i zero = _mm_setzero_si128();
  // Own points 1..8, 9..16 and 17..24, own checkers positive.
  const __m128i v1 = viewSide == 0 ? a : _mm_sub_epi16(zero, reversed(c));
  const __m128i v2 = viewSide == 0 ? b : _mm_sub_epi16(zero, reversed(b));
  const __m128i v3 = viewSide == 0 ? c : _mm_sub_epi16(zero, reversed(a));
  const __m128i own1 = _mm_max_epi16(v1, zero), own2 = _mm_max_epi16(v2, zero),
                own3 = _mm_max_epi16(v3, zero);
  const __m128i opp1 = _mm_max_epi16(_mm_sub_epi16(zero, v1), zero),
                opp2 = _mm_max_epi16(_mm_sub_epi16(zero, v2), zero),
                opp3 = _mm_max_epi16(_mm_sub_epi16(zero, v3), zero);
  const __m128i limit = _mm_set1_epi16(PairRange - 1);
  const __m128i over = _mm_or_si128(
      _mm_or_si128(_mm_max_epi16(own1, opp1), _mm_max_epi16(own2, opp2)),
      _mm_max_epi16(own3, opp3));
  if (_mm_movemask_epi8(_mm_cmpgt_epi16(over, limit)) != 0) [[unlikely]]
    return false;
  const __m128i one = _mm_set1_epi16(1), two = _mm_set1_epi16(2);
  m.ownMany = maskOf(_mm_cmpgt_epi16(own1, two), _mm_cmpgt_epi16(own2, two),
                     _mm_cmpgt_epi16(own3, two));
  m.ownOne = maskOf(_mm_cmpeq_epi16(own1, one), _mm_cmpeq_epi16(own2, one),
                    _mm_cmpeq_epi16(own3, one));
  m.ownMade = maskOf(_mm_cmpgt_epi16(own1, one), _mm_cmpgt_epi16(own2, one),
                     _mm_cmpgt_epi16(own3, one));
  m.oppMany = maskOf(_mm_cmpgt_epi16(opp1, two), _mm_cmpgt_epi16(opp2, two),
                     _mm_cmpgt_epi16(opp3, two));
  m.oppOne = maskOf(_mm_cmpeq_epi16(opp1, one), _mm_cmpeq_epi16(opp2, one),
                    _mm_cmpeq_epi16(opp3, one));
  m.oppMade = maskOf(_mm_cmpgt_epi16(opp1, one), _mm_cmpgt_epi16(opp2, one),
                     _mm_cmpgt_epi16(opp3, one));
  writePairs(in + 1, own1);
  writePairs(in + 9, own2);
  writePairs(in + 17, own3);
  writePairs(in + 52, opp1);
  writePairs(in + 60, opp2);
  writePairs(in + 68, opp3);
  return true;
}

// The result of encoding: which inputs are above 0 (bit j of word j / 64)
// and whether the sides are still in contact.
struct Encoded {
  std::uint64_t active[3];
  bool contact;
};

// Writes all 156 inputs, each once, and says which are above 0.
template <int viewSide>
Encoded encodeActiveFor(double* in, const Position& pos) {
  PointMasks m;
  if (!pointsByEights<viewSide>(in, pos, m)) m = pointsOneByOne<viewSide>(in, pos);
  writeFlags(in + 28, m.ownOne);
  writeFlags(in + 76, m.oppOne);
  writeFlags(in + 104, m.ownMade);
  writeFlags(in + 128, m.oppMade);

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
  Encoded out;
  // Input j is bit j: the point groups start at 0, 27, 51, 75, 103 and 127.
  out.active[0] = singles0 | m.ownMany | m.ownOne << 27 | m.oppMany << 51;
  out.active[1] = m.oppMany >> 13 | m.oppOne << 11 | singles1 | m.ownMade << 39;
  out.active[2] = m.oppMade >> 1;

  // Contact: the rearmost own checker (own point 25 for the bar) stands
  // behind the rearmost opposing checker (own point 0 for its bar). Seen
  // from either side this is the same test as on the board.
  const std::uint64_t own = m.ownOne | m.ownMade | static_cast<std::uint64_t>(ownBar > 0) << 25;
  const std::uint64_t theirs = m.oppOne | m.oppMade | static_cast<std::uint64_t>(oppBar > 0);
  const int rearOwn = own != 0 ? 63 - std::countl_zero(own) : 1;
  const int rearTheirs = theirs != 0 ? std::countr_zero(theirs) : 24;
  out.contact = rearOwn > rearTheirs;
  return out;
}

Encoded encodeActive(double* in, const Position& pos, int viewSide) {
  return viewSide == 0 ? encodeActiveFor<0>(in, pos) : encodeActiveFor<1>(in, pos);
}

// The forward pass on the fast copies of a network once the inputs are
// known; `active` has bit j set for every input above 0. The hidden sums
// keep their 13 pairs of running sums in registers.
NUVRA_CLONES
void forwardPrepared(Evaluator& ev, const PreparedNet& net, const std::uint64_t active[3]) {
  constexpr int Pairs = NetHidden / 2;
  static_assert(NetHidden % 2 == 0 && NetHiddenPadded >= NetHidden);
  const double* inputs = ev.inputs;
  V2 acc[Pairs];
#pragma GCC unroll 16
  for (int i = 0; i < Pairs; ++i) acc[i] = loadV2(net.hiddenBias + 2 * i);
  for (int word = 0; word < 3; ++word) {
    for (std::uint64_t bits = active[word]; bits != 0; bits &= bits - 1) {
      const int j = 64 * word + std::countr_zero(bits);
      const V2 x = splat(inputs[j]);
      const double* row = net.hiddenWeights[j];
#pragma GCC unroll 16
      for (int i = 0; i < Pairs; ++i) acc[i] = loadV2(row + 2 * i) * x + acc[i];
    }
  }
  V2 hidden[Pairs];
#pragma GCC unroll 16
  for (int i = 0; i < Pairs; ++i) {
    storeV2(ev.hiddenSum + 2 * i, acc[i]);
    hidden[i] = logistic(acc[i], ev.hiddenScale);
    storeV2(ev.hidden + 2 * i, hidden[i]);
  }

  V2 out01 = loadV2(net.outputBias), out23 = loadV2(net.outputBias + 2);
  double out4 = net.outputBias[4];
#pragma GCC unroll 32
  for (int h = 0; h < NetHidden; ++h) {
    const double x = hidden[h / 2][h % 2];
    if (!(x > 0.0)) continue;
    const double* w = net.outputWeights[h];
    out01 = loadV2(w) * splat(x) + out01;
    out23 = loadV2(w + 2) * splat(x) + out23;
    out4 = w[4] * x + out4;
  }
  storeV2(ev.outputSum, out01);
  storeV2(ev.outputSum + 2, out23);
  ev.outputSum[4] = out4;
  storeV2(ev.outputs, logistic(out01, ev.outputScale));
  storeV2(ev.outputs + 2, logistic(out23, ev.outputScale));
  ev.outputs[4] = logistic(splat(out4), ev.outputScale)[0];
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

double sigmoid(double x) { return logistic(splat(x), 1.0)[0]; }

void encodeInputs(Evaluator& ev, const Position& pos, int viewSide) {
  encodeActive(ev.inputs, pos, viewSide);
}

void runNet(Evaluator& ev, const NeuralNet& net) {
  int active[NetInputs];
  const int count = listActiveInputs(ev.inputs, active);
  alignas(16) double sums[NetHidden];
  for (int h = 0; h < NetHidden; ++h) {
    double s = net.hiddenBias[h];
    for (int k = 0; k < count; ++k)
      s = net.hiddenWeights[h][active[k]] * ev.inputs[active[k]] + s;
    sums[h] = s;
  }
  alignas(16) double hidden[NetHidden];
  logisticArray<NetHidden / 2>(sums, ev.hiddenScale, hidden);
  std::memcpy(ev.hiddenSum, sums, sizeof ev.hiddenSum);
  std::memcpy(ev.hidden, hidden, sizeof ev.hidden);

  for (int o = 0; o < NetOutputs; ++o) {
    double s = net.outputBias[o];
    for (int h = 0; h < NetHidden; ++h)
      if (ev.hidden[h] > 0.0) s = net.outputWeights[o][h] * ev.hidden[h] + s;
    ev.outputSum[o] = s;
    ev.outputs[o] = logistic(splat(s), ev.outputScale)[0];
  }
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
  const Encoded enc = encodeActive(ev.inputs, pos, viewSide);
  // A contact state already known for the position is the one to follow;
  // otherwise the encoding has just found it.
  if (pos.contactState == 9) pos.contactState = enc.contact ? 1 : 0;
  if (!ev.prepared) prepareNets(ev);
  forwardPrepared(ev, pos.contactState != 0 ? ev.preparedContact : ev.preparedRace,
                  enc.active);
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
