// The robot's resignation before it rolls.
#include <cstdlib>

#include "robot/cube.h"
#include "robot/evaluator.h"
#include "robot/robot.h"
#include "rules/game_end.h"

bool decideResign(Game& game) {
  const int side = game.current.side;
  const int opp = 1 - side;
  const int c = game.current.cube == 0 ? 1 : std::abs(game.current.cube);
  EvaluationLock lock(game.evaluator.lock);
  double out[NetOutputs];
  robotEstimate(game, game.current, side, out);
  // The points conceded now, with a gammon or backgammon that can no
  // longer happen dropped (judged by the evaluator, as for a player).
  const int conceded = pointsWon(game, opp, false, true);
  const double limitLow = static_cast<double>(0.002f);
  const double limitHigh = static_cast<double>(0.998f);
  if (!(out[Win] < limitLow)) return false;
  if (game.matchLength > 0 && game.scores[opp] + c >= game.matchLength) return true;
  if (conceded == c) return true;
  return conceded == 2 * c && out[LoseGammon] > limitHigh;
}
