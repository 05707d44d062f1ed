// The robot's choice of a play: fixed bearing-off rules for simple race
// rolls, otherwise a depth-first search over the single moves of the roll
// that evaluates every complete play and keeps the best; at the Expert
// level the look-ahead of expert.cpp.
#include <cstring>

#include "core/robot/net/evaluator.h"
#include "core/robot/play_walk.h"
#include "core/robot/robot.h"
#include "core/rules/position.h"

namespace {

struct Search {
  Session& game;
  Evaluator& ev;
  const Position& turnStart;
};

constexpr SingleMove NoMove = {0, 0};

void clearPath(Session& game) {
  for (SingleMove& m : game.robot.searchPath) m = NoMove;
}

// Evaluates every complete play the walk reaches and keeps the best; a stop
// request ends the search with nothing found.
struct BestPlay {
  Search& s;
  bool stopped() {
    if (!s.game.robot.robotStop) return false;
    s.game.robot.playFound = 0;
    return true;
  }
  void leaf(int depth, const Position& pos) {
    Session& game = s.game;
    const int mover = game.robot.searchDice[0] > 0 ? 0 : 1;
    // The other side is about to roll; its equity negated is the mover's.
    const double e = -evaluate(s.ev, pos, 1 - mover);
    if (game.robot.playFound == 1 && !(e > game.robot.bestEquity)) return;
    game.robot.bestEquity = e;
    for (int k = 0; k < 4; ++k) game.robot.bestPlay[k] = k < depth ? game.robot.searchPath[k] : NoMove;
    game.robot.playFound = 1;
  }
};

void search(Search& s, int depth, Position& pos) {
  Session& game = s.game;
  BestPlay best{s};
  walkPlays(best, s.turnStart, game.robot.searchDice, game.robot.searchLimit, depth, pos,
            game.robot.depthPositions, game.robot.searchPath);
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
bool bearOffByRule(Session& game, Position& root) {
  SingleMove play[4];
  if (!ruleBearOff(root, game.robot.searchDice[0], game.robot.searchDice[1], play)) return false;
  std::memcpy(game.robot.bestPlay, play, sizeof play);
  game.robot.playFound = 1;
  return true;
}

void fullDoublesSearch(Search& s, Position& root, int die) {
  Session& game = s.game;
  game.robot.searchDice[2] = game.robot.searchDice[3] = die;
  game.robot.searchLimit = 4;
  clearPath(game);
  search(s, 0, root);
}

// Skills 0..6: the best two-move start, then its best finish, against the
// plays that move one checker three times and then once more.
void restrictedDoublesSearch(Search& s, Position& root, int die) {
  Session& game = s.game;
  game.robot.searchDice[2] = game.robot.searchDice[3] = 0;
  game.robot.searchLimit = 2;
  search(s, 0, root);
  if (game.robot.playFound != 1) return;

  Position& prefix = game.robot.prefixPosition;
  copyPositionForSide(prefix, root);
  for (const SingleMove& m : game.robot.bestPlay)
    if (m.die != 0) applyMove(prefix, m.from, m.die);
  game.robot.searchDice[2] = game.robot.searchDice[3] = die;
  game.robot.playFound = 0;
  game.robot.searchPath[0] = game.robot.bestPlay[0];
  game.robot.searchPath[1] = game.robot.bestPlay[1];
  game.robot.searchLimit = 4;
  search(s, 2, prefix);

  for (int i = 1; i <= 24; ++i) {
    if (!isLegalMove(root, i, die)) continue;
    clearPath(game);
    game.robot.searchPath[0] = {i, die};
    copyPositionForSide(prefix, root);
    applyMove(prefix, i, die);
    if (!isLegalMove(prefix, i - die, die)) continue;
    game.robot.searchPath[1] = {i - die, die};
    applyMove(prefix, i - die, die);
    if (!isLegalMove(prefix, i - 2 * die, die)) continue;
    game.robot.searchPath[2] = {i - 2 * die, die};
    applyMove(prefix, i - 2 * die, die);
    search(s, 3, prefix);
  }
}

}  // namespace

void searchPlays(Session& game, int depth, Position& pos) {
  Search s{game, game.robot.evaluator, game.match.turnStart};
  EvaluationLock lock(game.robot.evaluator.lock);
  search(s, depth, pos);
}

void choosePlay(Session& game, Position& root, const Position& turnStart, int level) {
  game.robot.bestEquity = -10.0;
  game.robot.playFound = 0;
  clearPath(game);
  for (SingleMove& m : game.robot.bestPlay) m = NoMove;
  game.robot.searchDice[0] = root.dice[0];
  game.robot.searchDice[1] = root.dice[1];
  game.robot.searchDice[2] = game.robot.searchDice[3] = 0;
  if (root.dice[0] == 0 || root.dice[1] == 0) return;  // no roll, no play
  if (level == ExpertLevel) {
    expertPlay(game, root);
    return;
  }
  if (bearOffByRule(game, root)) return;

  Evaluator& ev = game.robot.evaluator;
  EvaluationLock lock(ev.lock);
  syncPreparedNets(ev);
  Search s{game, ev, turnStart};
  const int a = root.dice[0];
  if (a == root.dice[1]) {
    if (level >= 7) {
      fullDoublesSearch(s, root, a);
    } else {
      restrictedDoublesSearch(s, root, a);
      // The best start may leave no way to use as many dice as the roll
      // allows; the full search then finds the play, so a roll that can
      // be played is never passed.
      if (game.robot.playFound != 1 && !game.robot.robotStop) {
        game.robot.bestEquity = -10.0;
        fullDoublesSearch(s, root, a);
      }
    }
    return;
  }

  game.robot.searchDice[2] = game.robot.searchDice[3] = 0;
  game.robot.searchLimit = 2;
  search(s, 0, root);
  const double first = game.robot.bestEquity;
  // The other order of the dice wins only with a strictly higher equity.
  game.robot.searchDice[0] = root.dice[1];
  game.robot.searchDice[1] = root.dice[0];
  root.dice[0] = game.robot.searchDice[0];
  root.dice[1] = game.robot.searchDice[1];
  game.robot.searchLimit = 2;
  clearPath(game);
  search(s, 0, root);
  if (!(game.robot.bestEquity > first)) {
    root.dice[0] = game.robot.searchDice[1];
    root.dice[1] = game.robot.searchDice[0];
  }
}

void findRobotPlay(Session& game) {
  // The engine's caller passes the same position as current and turn
  // start; a copy keeps the search from reading what it may swap.
  const Position start = game.match.turnStart;
  choosePlay(game, game.match.current, start, robotLevel(game));
}
