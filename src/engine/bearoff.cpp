#include "engine/bearoff.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "engine/fast_board.h"

namespace {

// Arrangements of at most n checkers on k points: C(n + k, k).
int ways(int k, int n) {
  long long r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n + i) / i;
  return static_cast<int>(r);
}

// Fills the entry of arrangement i from the entries it can reach.
void fillEntry(BearoffTable& t, int i, int pips, std::vector<FastBoard>& plays) {
  float* d = t.dist[i];
  std::fill(d, d + BearoffMaxRolls, 0.0f);
  if (pips == 0) {
    t.expected[i] = 0.0f;
    d[0] = 1.0f;
    return;
  }
  FastBoard b{};
  bearoffCounts(i, b.c[0]);
  double e = 1.0;
  double acc[BearoffMaxRolls] = {};
  for (int d1 = 1; d1 <= 6; ++d1)
    for (int d2 = d1; d2 <= 6; ++d2) {
      double p = d1 == d2 ? 1.0 / 36 : 2.0 / 36;
      int n = generatePlays(b, d1, d2, plays.data());
      int best = -1;
      for (int j = 0; j < n; ++j) {
        int r = bearoffIndex(plays[j].c[0]);
        if (best < 0 || t.expected[r] < t.expected[best]) best = r;
      }
      e += p * t.expected[best];
      const float* db = t.dist[best];
      for (int k = 0; k + 1 < BearoffMaxRolls; ++k) acc[k + 1] += p * db[k];
      acc[BearoffMaxRolls - 1] += p * db[BearoffMaxRolls - 1];
    }
  t.expected[i] = static_cast<float>(e);
  for (int k = 0; k < BearoffMaxRolls; ++k) d[k] = static_cast<float>(acc[k]);
}

std::unique_ptr<BearoffTable> buildTable() {
  auto t = std::make_unique<BearoffTable>();
  // Every play lowers the pip count, so the arrangements of one pip count
  // need only those of fewer pips: fill the counts in increasing order, the
  // arrangements of each count in parallel.
  constexpr int MaxPips = 15 * 6;
  std::vector<std::vector<int>> byPips(MaxPips + 1);
  for (int i = 0; i < BearoffPositions; ++i) {
    std::int8_t c[6];
    bearoffCounts(i, c);
    int p = 0;
    for (int k = 0; k < 6; ++k) p += (k + 1) * c[k];
    byPips[p].push_back(i);
  }
  unsigned hw = std::thread::hardware_concurrency();
  int threads = hw >= 4 ? 4 : hw >= 1 ? static_cast<int>(hw) : 1;
  std::vector<std::vector<FastBoard>> plays(threads, std::vector<FastBoard>(MaxPlays));
  for (int pips = 0; pips <= MaxPips; ++pips) {
    const std::vector<int>& level = byPips[pips];
    auto work = [&](int w) {
      for (size_t k = w; k < level.size(); k += threads) fillEntry(*t, level[k], pips, plays[w]);
    };
    if (level.size() < 64) {
      work(0);
      for (int w = 1; w < threads; ++w) work(w);
      continue;
    }
    std::vector<std::thread> pool;
    for (int w = 0; w < threads; ++w) pool.emplace_back(work, w);
    for (auto& th : pool) th.join();
  }
  return t;
}

}  // namespace

int bearoffIndex(const std::int8_t counts[6]) {
  int rank = 0;
  int n = 15;
  for (int k = 6; k >= 1; --k) {
    int c = counts[k - 1];
    for (int v = 0; v < c; ++v) rank += ways(k - 1, n - v);
    n -= c;
  }
  return rank;
}

void bearoffCounts(int index, std::int8_t counts[6]) {
  int n = 15;
  for (int k = 6; k >= 1; --k) {
    int c = 0;
    while (index >= ways(k - 1, n - c)) {
      index -= ways(k - 1, n - c);
      ++c;
    }
    counts[k - 1] = static_cast<std::int8_t>(c);
    n -= c;
  }
}

const BearoffTable& bearoffTable() {
  static const std::unique_ptr<BearoffTable> table = buildTable();
  return *table;
}

double bearoffWinProbability(const BearoffTable& t, int own, int other) {
  // The side on roll wins when it needs no more rolls than the other side.
  const float* a = t.dist[own];
  const float* b = t.dist[other];
  double tailB = 0.0;
  for (int k = 0; k < BearoffMaxRolls; ++k) tailB += b[k];
  double win = 0.0;
  for (int n = 0; n < BearoffMaxRolls; ++n) {
    win += a[n] * tailB;  // tailB = P(other needs >= n rolls)
    tailB -= b[n];
  }
  return win;
}
