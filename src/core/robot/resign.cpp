// The robot's resignation before it rolls.
#include "core/robot/resign.h"

#include <cstdlib>

#include "core/robot/cube.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/expert.h"
#include "core/robot/robot.h"
#include "core/rules/game_end.h"

namespace nuvra::core {

bool decideResign(Robot& robot, const Match& match) {
  const int side = match.current.side;
  const int opp = 1 - side;
  const int c = match.current.cube == 0 ? 1 : std::abs(match.current.cube);
  // Held until the function returns, because pointsWon below works with the same evaluator.
  EvaluationLock lock(robot.evaluator.lock);
  double out[NetOutputs];
  robotEstimate(robot, robotLevel(robot, match), match.current, side, out);
  // The points conceded now, with a gammon or backgammon that can no
  // longer happen dropped (judged by the evaluator, as for a player).
  const int conceded = pointsWon(match, opp, false, &robot.evaluator);
  const double limitLow = static_cast<double>(0.002f);
  const double limitHigh = static_cast<double>(0.998f);
  // The negated test also turns away a NaN estimate, so only a definite chance below 0.2% goes on
  // to the resignation rules.
  if (!(out[Win] < limitLow)) return false;
  // When a plain loss already ends the match, a gammon costs nothing more: with the opponent on 3
  // of 5 and the cube on 2, 3 + 2 >= 5.
  if (match.matchLength > 0 && match.scores[opp] + c >= match.matchLength) return true;
  if (conceded == c) return true;
  // A gammon is given up only when it is nearly certain; if three times the cube is at stake, the
  // robot plays on.
  return conceded == 2 * c && out[LoseGammon] > limitHigh;
}

bool acceptResignation(Robot& robot, const Match& match, int points) {
  const int resigner = match.current.side;
  const int accepter = 1 - resigner;
  const int c = match.current.cube == 0 ? 1 : std::abs(match.current.cube);
  double theirs[NetOutputs], out[NetOutputs];
  {
    EvaluationLock lock(robot.evaluator.lock);
    robotEstimate(robot, robotLevel(robot, match), match.current, resigner, theirs);
  }
  // The estimate was made for the resigner; from here on every chance is the accepter's.
  turnRound(theirs, out);
  if (match.matchLength <= 0) {
    const bool jacoby =
        match.options.jacobyRule && match.options.cubeInUse && match.current.cube == 0;
    const double equity = jacoby ? 2.0 * out[Win] - 1.0 : equityOf(out);
    return points >= c * equity;
  }
  const int need = match.matchLength - match.scores[accepter];
  const int oppNeed = match.matchLength - match.scores[resigner];
  // Win includes gammons and those include backgammons, so subtracting leaves separate results:
  // 0.90, 0.30 and 0.05 become 0.60 plain, 0.25 gammon and 0.05 backgammon.
  const double winS = out[Win] - out[WinGammon], winG = out[WinGammon] - out[WinBackgammon];
  const double loseS = (1.0 - out[Win]) - out[LoseGammon];
  const double loseG = out[LoseGammon] - out[LoseBackgammon];
  // A need can go below zero here: 1 point away with the cube on 1, the backgammon term passes 1 -
  // 3 = -2.
  const double playOn = winS * matchEquity(need - c, oppNeed) +
                        winG * matchEquity(need - 2 * c, oppNeed) +
                        out[WinBackgammon] * matchEquity(need - 3 * c, oppNeed) +
                        loseS * matchEquity(need, oppNeed - c) +
                        loseG * matchEquity(need, oppNeed - 2 * c) +
                        out[LoseBackgammon] * matchEquity(need, oppNeed - 3 * c);
  return matchEquity(need - points, oppNeed) >= playOn;
}

}  // namespace nuvra::core
