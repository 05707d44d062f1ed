#include "core/robot/fast_board.h"

#include <cstring>

namespace nuvra::core {

namespace {

// Highest own point (25 = bar) holding a checker of side s, 0 when none.
int highestPoint(const FastBoard& b, int s) {
  for (int p = 25; p >= 1; --p)
    if (b.c[s][p - 1] > 0) return p;
  return 0;
}

bool canPlay(const FastBoard& b, int from, int die) {
  if (b.c[0][from - 1] <= 0) return false;
  if (from != 25 && b.c[0][24] > 0) return false;
  int to = from - die;
  if (to >= 1) return b.c[1][24 - to] < 2;
  for (int p = 7; p <= 25; ++p)
    if (b.c[0][p - 1] > 0) return false;
  if (to == 0) return true;
  for (int p = from + 1; p <= 6; ++p)
    if (b.c[0][p - 1] > 0) return false;
  return true;
}

void play(FastBoard& b, int from, int die) {
  --b.c[0][from - 1];
  int to = from - die;
  if (to < 1) return;
  if (b.c[1][24 - to] == 1) {
    b.c[1][24 - to] = 0;
    ++b.c[1][24];
  }
  ++b.c[0][to - 1];
}

// A hash of the whole board, eight counts at a time.
std::uint64_t hashBoard(const FastBoard& b) {
  static_assert(sizeof(FastBoard) == 50);
  std::uint64_t w[6];
  std::uint16_t tail;
  std::memcpy(w, &b, sizeof w);
  std::memcpy(&tail, reinterpret_cast<const char*>(&b) + sizeof w, sizeof tail);
  std::uint64_t h = tail;
  for (std::uint64_t x : w) h = (h ^ x) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

struct Collector {
  FastBoard* out;
  std::uint64_t hashes[MaxPlays];
  int used[MaxPlays];   // dice used by each result
  bool large[MaxPlays]; // a one-die result that used the larger die
  int count = 0;
  // The results found so far by their hashes, in a table that a new
  // generation empties without clearing: a slot is in use only when it
  // carries the current generation. The results keep the order found.
  static constexpr int Slots = 4 * MaxPlays;
  std::uint32_t slotGeneration[Slots] = {};
  std::int16_t slotResult[Slots] = {};
  std::uint32_t generation = 0;

  void start(FastBoard* results) {
    out = results;
    count = 0;
    if (++generation == 0) {  // wrapped: every stamp is stale again
      std::memset(slotGeneration, 0, sizeof slotGeneration);
      generation = 1;
    }
  }

  void add(const FastBoard& b, int n, bool usedLarger) {
    const std::uint64_t h = hashBoard(b);
    int slot = static_cast<int>(h >> 52) & (Slots - 1);
    for (; slotGeneration[slot] == generation; slot = (slot + 1) & (Slots - 1)) {
      const int i = slotResult[slot];
      if (hashes[i] == h && sameBoard(out[i], b)) {
        if (n > used[i]) used[i] = n;
        large[i] = large[i] || usedLarger;
        return;
      }
    }
    if (count == MaxPlays) return;
    slotGeneration[slot] = generation;
    slotResult[slot] = static_cast<std::int16_t>(count);
    out[count] = b;
    hashes[count] = h;
    used[count] = n;
    large[count] = usedLarger;
    ++count;
  }

  // Keeps the plays that use the most dice (the larger die when only one
  // die can be used); bearing off the last checker ends the turn at once,
  // so such a play is complete whatever dice it left.
  void filter(bool isDouble) {
    int maxUsed = 0;
    for (int i = 0; i < count; ++i)
      if (used[i] > maxUsed) maxUsed = used[i];
    bool anyLarge = false;
    for (int i = 0; i < count; ++i) anyLarge = anyLarge || (used[i] == maxUsed && large[i]);
    bool needLarge = !isDouble && maxUsed == 1 && anyLarge;
    int n = 0;
    for (int i = 0; i < count; ++i) {
      bool keep = borneOffOf(out[i], 0) == 15 || (used[i] == maxUsed && (!needLarge || large[i]));
      if (keep) out[n++] = out[i];
    }
    count = n;
  }
};

// Non-doubles: the first die, then the second.
void searchPair(const FastBoard& b, int first, int second, bool firstIsLarger, Collector& col) {
  bool any = false;
  for (int from = 25; from >= 1; --from) {
    if (!canPlay(b, from, first)) continue;
    any = true;
    FastBoard b1 = b;
    play(b1, from, first);
    bool anySecond = false;
    for (int f2 = 25; f2 >= 1; --f2) {
      if (!canPlay(b1, f2, second)) continue;
      anySecond = true;
      FastBoard b2 = b1;
      play(b2, f2, second);
      col.add(b2, 2, false);
    }
    if (!anySecond) col.add(b1, 1, firstIsLarger);
  }
  (void)any;
}

// Doubles: moves taken in order of non-increasing starting point, which
// reaches every distinct result once per multiset of moves.
void searchDouble(const FastBoard& b, int die, int depth, int maxFrom, Collector& col) {
  bool any = false;
  if (depth < 4) {
    for (int from = maxFrom; from >= 1; --from) {
      if (!canPlay(b, from, die)) continue;
      any = true;
      FastBoard b1 = b;
      play(b1, from, die);
      searchDouble(b1, die, depth + 1, from, col);
    }
  }
  if (!any && depth > 0) col.add(b, depth, false);
}

}  // namespace

bool fastHasContact(const FastBoard& b) { return highestPoint(b, 0) + highestPoint(b, 1) > 25; }

bool fastAllHome(const FastBoard& b, int s) {
  for (int p = 7; p <= 25; ++p)
    if (b.c[s][p - 1] > 0) return false;
  return true;
}

void fastStartBoard(FastBoard& b) {
  std::memset(&b, 0, sizeof b);
  for (int s = 0; s < 2; ++s) {
    b.c[s][23] = 2;
    b.c[s][12] = 5;
    b.c[s][7] = 3;
    b.c[s][5] = 5;
  }
}

int generatePlays(const FastBoard& b, int d1, int d2, FastBoard* out) {
  static thread_local Collector col;
  col.start(out);
  if (d1 == d2) {
    searchDouble(b, d1, 0, 25, col);
  } else {
    searchPair(b, d1, d2, d1 > d2, col);
    searchPair(b, d2, d1, d2 > d1, col);
  }
  col.filter(d1 == d2);
  if (col.count == 0) {
    out[0] = b;
    return 1;
  }
  return col.count;
}

void boardFromPosition(const Position& pos, FastBoard& b) {
  int s = pos.side;
  int sg = s == 0 ? 1 : -1;
  for (int p = 1; p <= 25; ++p) {
    int mi = s == 0 ? p : 25 - p;
    int oi = s == 0 ? 25 - p : p;
    int m = sg * pos.points[mi];
    int o = -sg * pos.points[oi];
    b.c[0][p - 1] = static_cast<std::int8_t>(m > 0 ? m : 0);
    b.c[1][p - 1] = static_cast<std::int8_t>(o > 0 ? o : 0);
  }
}

void positionFromBoard(const FastBoard& b, int side, Position& pos) {
  std::memset(&pos, 0, sizeof pos);
  // The game's side 0 has its checkers positive on board index i (its own
  // point i, its bar at 25), side 1 negative on index 25 - i (its bar at
  // 0); whichever of the board's sides is the game's side 0 counts up. A
  // point holds one side's checkers at most, so the two terms never meet.
  // Written without branches: training and the look-ahead convert millions.
  const std::int8_t* up = b.c[side == 0 ? 0 : 1];
  const std::int8_t* down = b.c[side == 0 ? 1 : 0];
  pos.points[0] = static_cast<std::int16_t>(-down[24]);
  for (int i = 1; i <= 24; ++i) pos.points[i] = static_cast<std::int16_t>(up[i - 1] - down[24 - i]);
  pos.points[25] = up[24];
  pos.borneOff[side] = static_cast<std::int16_t>(borneOffOf(b, 0));
  pos.borneOff[1 - side] = static_cast<std::int16_t>(borneOffOf(b, 1));
  setSideToMove(pos, side);
  resetPositionCaches(pos);
}

}  // namespace nuvra::core
