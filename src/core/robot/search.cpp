// The robot's choice of a play: fixed bearing-off rules for simple race
// rolls, otherwise a depth-first search over the single moves of the roll
// that evaluates every complete play and keeps the best; at the Expert
// level the look-ahead of expert.cpp.
#include "core/robot/search.h"

#include <cstring>

#include "core/robot/net/evaluator.h"
#include "core/robot/play_walk.h"
#include "core/robot/reports.h"
#include "core/robot/expert.h"
#include "core/robot/robot.h"
#include "core/rules/position.h"

namespace nuvra::core {

namespace {

struct Search {
  Robot& robot;
  Evaluator& ev;
  const Position& turnStart;
};

constexpr SingleMove NoMove = {0, 0};

void clearPath(Robot& robot) {
  for (SingleMove& m : robot.searchPath) m = NoMove;
}

// Evaluates every complete play the walk reaches and keeps the best; a stop
// request ends the search with nothing found.
struct BestPlay {
  Search& s;
  bool stopped() {
    if (!s.robot.robotStop) return false;
    s.robot.playFound = 0;
    return true;
  }
  void leaf(int depth, const Position& pos) {
    Robot& robot = s.robot;
    const int mover = robot.searchDice[0] > 0 ? 0 : 1;
    // The other side is about to roll; its equity negated is the mover's.
    const double e = -evaluate(s.ev, pos, 1 - mover);
    if (robot.playFound == 1 && !(e > robot.bestEquity)) return;
    robot.bestEquity = e;
    for (int k = 0; k < 4; ++k) robot.bestPlay[k] = k < depth ? robot.searchPath[k] : NoMove;
    robot.playFound = 1;
  }
};

void search(Search& s, int depth, Position& pos) {
  Robot& robot = s.robot;
  BestPlay best{s};
  walkPlays(best, s.turnStart, robot.searchDice, robot.searchLimit, depth, pos,
            robot.depthPositions, robot.searchPath);
}

// Board index of the mover's own point k (k points from its home edge).
int ownPoint(const Position& pos, int k) { return pos.side == 0 ? k : 25 - k; }

}  // namespace

bool ruleBearOff(Position& root, int a, int b, SingleMove play[4]) {
  for (int k = 0; k < 4; ++k) play[k] = NoMove;
  if (hasContact(root)) return false;
  if (!isAllHome(root, root.side == 0 ? 6 : 19)) return false;
  const int faceA = a * root.sign, faceB = b * root.sign;
  if (faceA < 1 || faceA > 6 || faceB < 1 || faceB > 6) return false;
  const int big = faceA > faceB ? faceA : faceB;
  const int small = faceA > faceB ? faceB : faceA;
  if (a == b) {
    const int from = ownPoint(root, small);
    if (ownCount(root, from) < 4) return false;
    for (int k = 0; k < 4; ++k) play[k] = {from, a};
  } else if (ownCount(root, ownPoint(root, faceA)) >= 1 &&
             ownCount(root, ownPoint(root, faceB)) >= 1) {
    play[0] = {ownPoint(root, faceA), a};
    play[1] = {ownPoint(root, faceB), b};
  } else {
    // Nothing beyond the larger die's point, a checker on the smaller's,
    // and a checker between them: the larger die bears off the highest of
    // those, the smaller die bears off its own point.
    if (!isAllHome(root, ownPoint(root, big))) return false;
    if (ownCount(root, ownPoint(root, small)) < 1) return false;
    int highest = 0;
    for (int k = big - 1; k >= 1; --k)
      if (ownCount(root, ownPoint(root, k)) > 0) {
        highest = k;
        break;
      }
    if (highest <= small) return false;
    play[0] = {ownPoint(root, highest), big * root.sign};
    play[1] = {ownPoint(root, small), small * root.sign};
  }
  return true;
}

namespace {

// Simple bearing-off rolls in a race are played by rule: true when a rule
// applied and bestPlay holds its play.
bool bearOffByRule(Robot& robot, Position& root) {
  SingleMove play[4];
  if (!ruleBearOff(root, robot.searchDice[0], robot.searchDice[1], play)) return false;
  std::memcpy(robot.bestPlay, play, sizeof play);
  robot.playFound = 1;
  return true;
}

void fullDoublesSearch(Search& s, Position& root, int die) {
  Robot& robot = s.robot;
  robot.searchDice[2] = robot.searchDice[3] = die;
  robot.searchLimit = 4;
  clearPath(robot);
  search(s, 0, root);
}

// Skills 0..6: the best two-move start, then its best finish, against the
// plays that move one checker three times and then once more.
void restrictedDoublesSearch(Search& s, Position& root, int die) {
  Robot& robot = s.robot;
  robot.searchDice[2] = robot.searchDice[3] = 0;
  robot.searchLimit = 2;
  search(s, 0, root);
  if (robot.playFound != 1) return;

  Position& prefix = robot.prefixPosition;
  copyPositionForSide(prefix, root);
  for (const SingleMove& m : robot.bestPlay)
    if (m.die != 0) applyMove(prefix, m.from, m.die);
  robot.searchDice[2] = robot.searchDice[3] = die;
  robot.playFound = 0;
  robot.searchPath[0] = robot.bestPlay[0];
  robot.searchPath[1] = robot.bestPlay[1];
  robot.searchLimit = 4;
  search(s, 2, prefix);

  for (int i = 1; i <= 24; ++i) {
    if (!isLegalMove(root, i, die)) continue;
    clearPath(robot);
    robot.searchPath[0] = {i, die};
    copyPositionForSide(prefix, root);
    applyMove(prefix, i, die);
    if (!isLegalMove(prefix, i - die, die)) continue;
    robot.searchPath[1] = {i - die, die};
    applyMove(prefix, i - die, die);
    if (!isLegalMove(prefix, i - 2 * die, die)) continue;
    robot.searchPath[2] = {i - 2 * die, die};
    applyMove(prefix, i - 2 * die, die);
    search(s, 3, prefix);
  }
}

}  // namespace

void choosePlay(Robot& robot, Position& root, const Position& turnStart, int level) {
  robot.bestEquity = -10.0;
  robot.playFound = 0;
  clearPath(robot);
  for (SingleMove& m : robot.bestPlay) m = NoMove;
  robot.searchDice[0] = root.dice[0];
  robot.searchDice[1] = root.dice[1];
  robot.searchDice[2] = robot.searchDice[3] = 0;
  if (root.dice[0] == 0 || root.dice[1] == 0) return;  // no roll, no play
  if (level == ExpertLevel) {
    expertPlay(robot, root);
    return;
  }
  if (bearOffByRule(robot, root)) return;

  Evaluator& ev = robot.evaluator;
  EvaluationLock lock(ev.lock);
  syncPreparedNets(ev);
  Search s{robot, ev, turnStart};
  const int a = root.dice[0];
  if (a == root.dice[1]) {
    if (level >= 7) {
      fullDoublesSearch(s, root, a);
    } else {
      restrictedDoublesSearch(s, root, a);
      // The best start may leave no way to use as many dice as the roll
      // allows; the full search then finds the play, so a roll that can
      // be played is never passed.
      if (robot.playFound != 1 && !robot.robotStop) {
        robot.bestEquity = -10.0;
        fullDoublesSearch(s, root, a);
      }
    }
    return;
  }

  robot.searchDice[2] = robot.searchDice[3] = 0;
  robot.searchLimit = 2;
  search(s, 0, root);
  const double first = robot.bestEquity;
  // The other order of the dice wins only with a strictly higher equity.
  robot.searchDice[0] = root.dice[1];
  robot.searchDice[1] = root.dice[0];
  root.dice[0] = robot.searchDice[0];
  root.dice[1] = robot.searchDice[1];
  robot.searchLimit = 2;
  clearPath(robot);
  search(s, 0, root);
  if (!(robot.bestEquity > first)) {
    root.dice[0] = robot.searchDice[1];
    root.dice[1] = robot.searchDice[0];
  }
}

void chooseRobotPlay(Robot& robot, const Position& pos, int level, Position& after,
                     std::string* moves) {
  Position root, start;
  copyPositionForSide(root, pos);
  copyPositionForSide(start, pos);
  setRobotLevel(robot, level);
  choosePlay(robot, root, start, level);
  copyPositionForSide(after, pos);
  if (robot.playFound != 1) return;
  if (moves) moves->append(" ").append(playText(after, robot.bestPlay));
  for (const SingleMove& m : robot.bestPlay)
    if (m.die != 0) applyMove(after, m.from, m.die);
}

}  // namespace nuvra::core
