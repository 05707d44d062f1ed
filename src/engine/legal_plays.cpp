/*
 * Lists the distinct positions a roll can lead to. A depth-first walk plays one die per level on a
 * copy of the position and stores each end position not yet in the output. A double is walked once
 * with up to four moves, any other roll twice, once for each order of the dice. Both walks share
 * one collector, so a result reached in either order is stored once.
 */
#include "engine/legal_plays.h"

#include <cstring>
#include <utility>

namespace {

struct Collect {
  const Position& turnStart;
  int dice[4];
  int limit;
  Position* out;
  int count;
};

// Dice are left out of the comparison, because the same result may come from walks with opposite
// dice orders.
bool samePoints(const Position& a, const Position& b) {
  return std::memcmp(a.points, b.points, sizeof a.points) == 0 &&
         std::memcmp(a.borneOff, b.borneOff, sizeof a.borneOff) == 0;
}

// The robot's depth-first search over single moves, keeping leaves instead
// of evaluating them.
void walk(Collect& c, int depth, const Position& pos) {
  bool leaf = depth == c.limit || c.dice[depth] == 0 || cannotMoveAt(c.turnStart, pos, depth);
  if (leaf) {
    // Nothing was moved, so the untouched position is not a result; a roll that cannot be played
    // gives a count of 0.
    if (depth == 0) return;
    for (int i = 0; i < c.count; ++i)
      if (samePoints(c.out[i], pos)) return;
    if (c.count < MaxLegalPlays) copyPositionForSide(c.out[c.count++], pos);
    return;
  }
  int die = c.dice[depth];
  Position next;
  // A checker on the bar must enter before another may move, so this level has a single candidate.
  if (ownCount(pos, pos.barIndex) > 0) {
    if (!isLegalMove(pos, pos.barIndex, die)) return;
    copyPositionForSide(next, pos);
    applyMove(next, pos.barIndex, die);
    walk(c, depth + 1, next);
    return;
  }
  for (int i = 1; i <= 24; ++i) {
    if (!isLegalMove(pos, i, die)) continue;
    copyPositionForSide(next, pos);
    applyMove(next, i, die);
    walk(c, depth + 1, next);
  }
}

}  // namespace

int legalResults(const Position& start, Position* out) {
  if (start.dice[0] == 0 || start.dice[1] == 0) return 0;
  Position root;
  copyPositionForSide(root, start);
  Collect c{start, {root.dice[0], root.dice[1], 0, 0}, 2, out, 0};
  if (root.dice[0] == root.dice[1]) {
    c.dice[2] = c.dice[3] = root.dice[0];
    c.limit = 4;
    walk(c, 0, root);
  } else {
    walk(c, 0, root);
    // The dice in root are swapped too, because the copies made from it during the walk carry them
    // along.
    std::swap(root.dice[0], root.dice[1]);
    c.dice[0] = root.dice[0];
    c.dice[1] = root.dice[1];
    walk(c, 0, root);
  }
  // Results of the second walk hold swapped dice; this gives them all the caller's order.
  for (int i = 0; i < c.count; ++i) {
    out[i].dice[0] = start.dice[0];
    out[i].dice[1] = start.dice[1];
  }
  return c.count;
}
