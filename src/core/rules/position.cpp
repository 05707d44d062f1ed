// The rules of moving checkers.
#include "core/rules/position.h"

#include <cstring>

#include "core/rules/match.h"

namespace nuvra::core {

// Applies the moving rules to an array of 26 slots: positive counts are side 0's checkers, moving
// down towards 0, negative ones side 1's, moving up towards 25; slots 25 and 0 are their bars.
// isLegalMove judges one move and applyMove plays it unchecked. cannotMoveAt builds on both to
// tell when a turn is over, and the searches at the end pick a movable checker. setSideToMove has
// to come first, since sign, bar and off index follow from the side.
void setSideToMove(Position& pos, int side) {
  pos.side = side;
  pos.side0ToMove = side == 0 ? 1 : 0;
  pos.sign = side == 0 ? 1 : -1;
  pos.barIndex = side == 0 ? 25 : 0;
  pos.offIndex = side == 0 ? 0 : 25;
}

// Has to follow a change of the checkers, or computePips and hasContact answer for the old board.
// contactState uses 9 for unknown because 0 and 1 are its answers.
static void clearCaches(Position& pos) {
  pos.pipDiff = NotComputed;
  pos.pipsSide0 = NotComputed;
  pos.pipsSide1 = NotComputed;
  pos.trailPercent = 0.0f;
  pos.contactState = 9;
}

void setStartPosition(Position& pos, bool nackgammon) {
  std::memset(pos.points, 0, sizeof pos.points);
  pos.points[1] = -2;
  pos.points[6] = 5;
  pos.points[8] = 3;
  pos.points[12] = -5;
  pos.points[13] = 5;
  pos.points[17] = -3;
  pos.points[19] = -5;
  pos.points[24] = 2;
  // Takes one checker each from 6 and 13 to fill 23, mirrored for side 1, so both sides keep 15.
  if (nackgammon) {
    pos.points[2] = -2;
    pos.points[6] = 4;
    pos.points[12] = -4;
    pos.points[13] = 4;
    pos.points[19] = -4;
    pos.points[23] = 2;
  }
  pos.borneOff[0] = pos.borneOff[1] = 0;
  pos.dice[0] = pos.dice[1] = 0;
  pos.cube = 0;
  clearCaches(pos);
  setSideToMove(pos, 1);
}

void copyPositionForSide(Position& dst, const Position& src) {
  std::memcpy(dst.points, src.points, sizeof dst.points);
  dst.borneOff[0] = src.borneOff[0];
  dst.borneOff[1] = src.borneOff[1];
  dst.cube = src.cube;
  dst.dice[0] = src.dice[0];
  dst.dice[1] = src.dice[1];
  setSideToMove(dst, src.side);
  clearCaches(dst);
}

void resetPositionCaches(Position& pos) {
  clearCaches(pos);
  pos.cube = 0;
}

// True when the side to move has no checker further back than limit, bar included: none above it
// for side 0, none below it for side 1.
bool isAllHome(const Position& pos, int limit) {
  if (pos.side == 0) {
    for (int i = limit + 1; i <= 25; ++i)
      if (i >= 0 && pos.points[i] > 0) return false;
    return true;
  }
  if (limit <= 0) return true;
  for (int i = 0; i < limit && i <= 25; ++i)
    if (pos.points[i] < 0) return false;
  return true;
}

bool isLegalMove(const Position& pos, int from, int die) {
  if (from < 0 || from > 25) return false;
  if (ownCount(pos, from) <= 0) return false;
  if (from != pos.barIndex && ownCount(pos, pos.barIndex) > 0) return false;
  int to = from - die;
  // Above -2 means empty, own or held by a single opposing checker; two or more block the point.
  if (to >= 1 && to <= 24) return ownCount(pos, to) > -2;
  // An exact bear-off needs all checkers home: the limit is 0 + 6 = 6 for side 0 and 25 - 6 = 19
  // for side 1.
  if (to == 0 || to == 25) return isAllHome(pos, to + 6 * pos.sign);
  // A die larger than needed works from the rearmost point alone: side 0 playing a 6 from point 4
  // needs 5 to 25 clear of its own checkers.
  return isAllHome(pos, from);
}

void applyMove(Position& pos, int from, int die) {
  pos.points[from] -= pos.sign;
  int to = from - die;
  if (to >= 1 && to <= 24) {
    if (ownCount(pos, to) == -1) {
      pos.points[to] = 0;
      // The mover's off index is the opponent's bar: when side 0 hits, points[0] drops by 1, a
      // side 1 checker waiting to enter.
      pos.points[pos.offIndex] -= pos.sign;
    }
    pos.points[to] += pos.sign;
  } else {
    pos.borneOff[pos.side] += 1;
  }
  clearCaches(pos);
}

float computePips(Position& pos) {
  if (pos.pipDiff != NotComputed) return pos.trailPercent;
  int p0 = 0, p1 = 0;
  for (int i = 0; i <= 25; ++i) {
    if (pos.points[i] > 0) p0 += i * pos.points[i];
    if (pos.points[i] < 0) p1 += (25 - i) * pos.points[i];
  }
  pos.pipsSide0 = p0;
  pos.pipsSide1 = p1;
  // Side 1's pips are negative, so the sum is the difference: 110 and -100 give 10, and side 0
  // trails by 10 percent of the leader's 100.
  int d = p0 + p1;
  pos.pipDiff = d;
  pos.trailPercent = 0.0f;
  if (d > 0)
    pos.trailPercent = (static_cast<float>(d) * 100.0f) / static_cast<float>(-p1);
  else if (d < 0)
    pos.trailPercent = (static_cast<float>(d) * 100.0f) / static_cast<float>(p0);
  return pos.trailPercent;
}

bool hasContact(Position& pos) {
  if (pos.contactState != 9) return pos.contactState != 0;
  int low1 = 24;
  for (int i = 0; i <= 24; ++i)
    if (pos.points[i] < 0) {
      low1 = i;
      break;
    }
  int high0 = 1;
  for (int i = 25; i >= 1; --i)
    if (pos.points[i] > 0) {
      high0 = i;
      break;
    }
  // Compares the rearmost checkers: side 0's on 8 and side 1's on 10 have passed each other, so no
  // contact is left.
  pos.contactState = high0 > low1 ? 1 : 0;
  return pos.contactState != 0;
}

namespace {

bool anyLegal(const Position& pos, int die) {
  // With die 0 a checker would land on its own point, which isLegalMove accepts.
  if (die == 0) return false;
  for (int p = 0; p <= 25; ++p)
    if (ownCount(pos, p) > 0 && isLegalMove(pos, p, die)) return true;
  return false;
}

// The largest number of dice that can be played from `pos` with the dice
// still in `dice[0..n)`, trying every order. Stops early at `n`.
int maxDiceUsable(const Position& pos, const int* dice, int n) {
  if (n == 0) return 0;
  int best = 0;
  // For a double every entry is the same die; otherwise try both orders.
  int orders = (n == 2 && dice[0] != dice[1]) ? 2 : 1;
  for (int o = 0; o < orders; ++o) {
    int first = o == 0 ? dice[0] : dice[1];
    int rest[4];
    int m = 0;
    for (int i = 0; i < n; ++i)
      if (i != o) rest[m++] = dice[i];
    for (int p = 0; p <= 25; ++p) {
      if (ownCount(pos, p) <= 0 || !isLegalMove(pos, p, first)) continue;
      // Each trial plays on a copy, since applyMove keeps nothing to undo it with.
      Position next = pos;
      applyMove(next, p, first);
      int used = 1 + maxDiceUsable(next, rest, m);
      if (used > best) best = used;
      if (best == n) return best;
    }
  }
  return best;
}

}  // namespace

// At step 1 of a plain roll dice[0] counts as spent. The result can be false although nothing can
// move now: another choice from turnStart would have met the dice rules better.
bool cannotMoveAt(const Position& turnStart, const Position& pos, int moveStep) {
  if (moveStep == MoveStepDone) return true;
  if (pos.borneOff[0] >= 15 || pos.borneOff[1] >= 15) return true;
  const bool isDouble = pos.dice[0] == pos.dice[1];
  int die = isDouble ? pos.dice[0] : pos.dice[moveStep > 1 ? 1 : moveStep];
  int other = (moveStep == 0 && !isDouble) ? pos.dice[1] : 0;
  if (ownCount(pos, pos.barIndex) > 0) {
    return !(isLegalMove(pos, pos.barIndex, die) ||
             (other != 0 && isLegalMove(pos, pos.barIndex, other)));
  }
  if (anyLegal(pos, die) || anyLegal(pos, other)) return false;
  if (moveStep == 0) return true;

  // Nothing can move now, but the turn is finished only when no other
  // choice of moves from the turn start would have used more dice.
  if (!isDouble) {
    if (moveStep != 1) return true;
    Position scratch;
    copyPositionForSide(scratch, turnStart);
    for (int p = 0; p <= 25; ++p) {
      if (ownCount(turnStart, p) <= 0) continue;
      if (isLegalMove(scratch, p, pos.dice[1])) {
        applyMove(scratch, p, pos.dice[1]);
        bool more = anyLegal(scratch, pos.dice[0]);
        copyPositionForSide(scratch, turnStart);
        if (more) return false;
      }
      if (isLegalMove(scratch, p, pos.dice[0])) {
        applyMove(scratch, p, pos.dice[0]);
        bool more = anyLegal(scratch, pos.dice[1]);
        copyPositionForSide(scratch, turnStart);
        if (more) return false;
      }
    }
    // If just one die can be played, it must be the larger. The sign compares sizes: for side 1
    // with -2 played and -5 left, 5 > 2, so a 5 playable at the turn start keeps the turn open.
    if (pos.sign * pos.dice[1] > pos.sign * pos.dice[0] &&
        anyLegal(turnStart, pos.dice[1]))
      return false;
    return true;
  }
  int dice[4] = {pos.dice[0], pos.dice[0], pos.dice[0], pos.dice[0]};
  // With two dice played and three possible, 3 <= 2 fails and the turn is not over.
  return maxDiceUsable(turnStart, dice, 4) <= moveStep;
}

bool cannotMove(const Match& match, const Position& pos) {
  return cannotMoveAt(match.turnStart, pos, match.moveStep);
}

bool isMovable(const Match& match, int point) {
  if (point < 0 || point > 25) return false;
  const Position& pos = match.current;
  int die = match.moveStep > 0 ? pos.dice[1] : pos.dice[0];
  if (isLegalMove(pos, point, die)) return true;
  if (match.moveStep == 0) return isLegalMove(pos, point, pos.dice[1]);
  return false;
}

int nextMovableInRow(const Match& match, int from, int dir) {
  const Position& pos = match.current;
  if (ownCount(pos, pos.barIndex) > 0) return 0;
  // The rows 1 to 12 and 13 to 24 run opposite ways: a nonzero dir falls in the first and rises in
  // the second.
  int d = ((dir != 0) == (from >= 13)) ? 1 : -1;
  int p = from;
  for (int i = 0; i < 12; ++i) {
    p += d;
    if (p == 13 && d == 1) p = 1;
    if (p == 12 && d == -1) p = 24;
    if (p < 0) p = 12;
    if (p > 24) p = 13;
    if (ownCount(pos, p) > 0 && isMovable(match, p)) return p;
  }
  return NoPoint;
}

int nearestMovable(const Match& match, int point) {
  const Position& pos = match.current;
  if (ownCount(pos, pos.barIndex) > 0) return 0;
  if (point < 0 || point > 25) point = pos.side == 1 ? 1 : 24;
  if (ownCount(pos, point) > 0 && isMovable(match, point)) return point;
  int a = nextMovableInRow(match, point, 1);
  int b = nextMovableInRow(match, point, 0);
  // Nothing found one way round means the row has no movable checker, so the search goes on at the
  // facing point, 20 for point 5.
  if (a == NoPoint) {
    int q = 25 - point;
    if (ownCount(pos, q) > 0 && isMovable(match, q)) return q;
    a = nextMovableInRow(match, q, 1);
    b = nextMovableInRow(match, q, 0);
  }
  if (b == NoPoint) return a;
  int da = point > a ? point - a : a - point;
  int db = point > b ? point - b : b - point;
  if (da > db) return b;
  if (da < db) return a;
  // Settles a tie: from 10 with 8 and 12 movable it picks 12, from 4 with 2 and 6 it picks 2.
  return (point >= 7 && point <= 18) ? b : a;
}

int firstMovable(const Match& match) {
  const Position& pos = match.current;
  if (ownCount(pos, pos.barIndex) > 0) return 0;
  // The limits are the edges of the home boards, 1 to 6 for side 0 and 19 to 24 for side 1.
  bool allHome = pos.side == 1 ? isAllHome(pos, 19) : isAllHome(pos, 6);
  // Side 0 scans upwards when all home, side 1 downwards; otherwise the
  // rearmost checker first.
  bool up = (pos.side == 0) == allHome;
  for (int i = 0; i < 24; ++i) {
    int p = up ? 1 + i : 24 - i;
    if (ownCount(pos, p) > 0 && isMovable(match, p)) return p;
  }
  return NoPoint;
}

}  // namespace nuvra::core
