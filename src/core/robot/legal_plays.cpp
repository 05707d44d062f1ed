#include "core/robot/legal_plays.h"

#include <cstring>
#include <utility>

#include "core/robot/play_walk.h"

namespace nuvra::core {

namespace {

bool samePoints(const Position& a, const Position& b) {
  return std::memcmp(a.points, b.points, sizeof a.points) == 0 &&
         std::memcmp(a.borneOff, b.borneOff, sizeof a.borneOff) == 0;
}

// Keeps the distinct positions of the plays the robot's walk reaches, and
// with `plays` the first play to reach each.
struct Collect {
  Position* out;
  LegalPlay* plays;
  const SingleMove* path;
  bool swapped;
  int count;
  bool stopped() const { return false; }
  void leaf(int depth, const Position& pos) {
    for (int i = 0; i < count; ++i)
      if (samePoints(out[i], pos)) return;
    if (count == MaxLegalPlays) return;
    if (plays) {
      LegalPlay& p = plays[count];
      for (int k = 0; k < 4; ++k) p.moves[k] = k < depth ? path[k] : SingleMove{0, 0};
      p.swapped = swapped;
    }
    copyPositionForSide(out[count++], pos);
  }
};

}  // namespace

int legalResults(const Position& start, Position* out) { return legalPlays(start, out, nullptr); }

int legalPlays(const Position& start, Position* out, LegalPlay* plays) {
  if (start.dice[0] == 0 || start.dice[1] == 0) return 0;
  Position root;
  copyPositionForSide(root, start);
  Position work[4];
  SingleMove path[4];
  Collect c{out, plays, path, false, 0};
  std::int32_t dice[4] = {root.dice[0], root.dice[1], 0, 0};
  if (root.dice[0] == root.dice[1]) {
    dice[2] = dice[3] = root.dice[0];
    walkPlays(c, start, dice, 4, 0, root, work, path);
  } else {
    // Both orders of the dice, as the robot searches them.
    walkPlays(c, start, dice, 2, 0, root, work, path);
    std::swap(dice[0], dice[1]);
    std::swap(root.dice[0], root.dice[1]);
    c.swapped = true;
    walkPlays(c, start, dice, 2, 0, root, work, path);
  }
  for (int i = 0; i < c.count; ++i) {
    out[i].dice[0] = start.dice[0];
    out[i].dice[1] = start.dice[1];
  }
  return c.count;
}

}  // namespace nuvra::core
