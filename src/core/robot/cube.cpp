// The robot's cube decisions: fixed equity thresholds in money play, and in
// a match estimated match-winning chances from a closed-form table.
#include "core/robot/cube.h"

#include <cmath>
#include <cstdlib>

#include "core/robot/net/evaluator.h"
#include "core/robot/robot.h"

namespace {

int cubeValue(const Position& pos) { return pos.cube == 0 ? 1 : std::abs(pos.cube); }

// The robot's estimate of the current position for `side`, at its level,
// under the evaluator's lock, which the caller holds.
double estimateCurrent(Session& game, int side, double out[NetOutputs]) {
  return robotEstimate(game, game.match.current, side, out);
}

}  // namespace

void initCubeThresholds(Session& game) {
  game.match.doublePoint = 0.36f;
  game.robot.tooGoodPoint = 1.0f;
  game.robot.takePoint = 0.5f;
}

double matchEquity(int need, int oppNeed) {
  if (need <= 0) return 100.0;
  if (oppNeed <= 0) return 0.0;
  if (need == oppNeed) return 50.0;
  if (need == 1) return 100.0 * (1.0 - std::pow(0.5, oppNeed / 2 + 1));
  if (oppNeed == 1) return 100.0 * std::pow(0.5, need / 2 + 1);
  const int d = std::abs(need - oppNeed);
  const int m = need > oppNeed ? need : oppNeed;
  const double leader = 50.0 + static_cast<double>(d * (92 - d)) / static_cast<double>(m + 6);
  return need < oppNeed ? leader : 100.0 - leader;
}

bool decideDouble(Session& game) {
  const int doubler = game.match.current.side;
  const int opp = 1 - doubler;
  const int c = cubeValue(game.match.current);
  EvaluationLock lock(game.robot.evaluator.lock);
  if (game.match.matchLength < 2) {
    double out[NetOutputs];
    const double e = estimateCurrent(game, doubler, out);
    return e > static_cast<double>(game.match.doublePoint) &&
           (e < static_cast<double>(game.robot.tooGoodPoint) ||
            (game.match.options.jacobyRule && game.match.current.cube == 0));
  }
  game.robot.alreadyForMatch = 0;
  const int my = game.match.matchLength - game.match.scores[doubler];
  const int theirs = game.match.matchLength - game.match.scores[opp];
  if (theirs - c <= 0) {
    // The opponent wins the match with this game anyway.
    game.robot.alreadyForMatch = 1;
    return true;
  }
  const double ws = matchEquity(my - c, theirs);
  const double wg = matchEquity(my - 2 * c, theirs);
  const double ls = matchEquity(my, theirs - c);
  const double lg = matchEquity(my, theirs - 2 * c);
  double out[NetOutputs];
  estimateCurrent(game, doubler, out);
  const double w = out[Win], winG = out[WinGammon], loseG = out[LoseGammon];
  game.robot.noDoubleEquity = ((1.0 - w) - loseG) * ls + (w - winG) * ws + loseG * lg + winG * wg;
  decideTake(game);
  game.robot.doubleEquity = 100.0 - game.robot.responseEquity;
  return game.robot.doubleEquity > game.robot.noDoubleEquity;
}

bool decideTake(Session& game) {
  const int doubler = game.match.current.side;
  const int taker = 1 - doubler;
  const int c = cubeValue(game.match.current);
  const int length = game.match.matchLength;
  EvaluationLock lock(game.robot.evaluator.lock);
  if (length < 2) {
    double out[NetOutputs];
    const double e = estimateCurrent(game, doubler, out);
    if (e < static_cast<double>(game.robot.takePoint)) {
      game.match.doublePoint = 0.42f;
      return true;
    }
    return false;
  }
  const int t = length - game.match.scores[taker];
  const int d = length - game.match.scores[doubler];
  if (t == 1 && d % 2 != 0) return true;
  game.robot.passEquity = matchEquity(t, d - c);
  // When the doubler would win the match with a single game at the doubled
  // cube, the taker's wins are counted at the redoubled value.
  const double f = game.match.scores[doubler] + 2 * c >= length ? 1.0 : 0.5;
  const double x1 = (1.0 - f) * matchEquity(t - 2 * c, d) + f * matchEquity(t - 4 * c, d);
  const double x2 = (1.0 - f) * matchEquity(t - 4 * c, d) + f * matchEquity(t - 8 * c, d);
  const double x3 = matchEquity(t, d - 2 * c);
  const double x4 = matchEquity(t, d - 4 * c);
  double out[NetOutputs];
  estimateCurrent(game, doubler, out);
  const double w = out[Win], winG = out[WinGammon], loseG = out[LoseGammon];
  game.robot.takeEquity = ((1.0 - w) - loseG) * x1 + (w - winG) * x3 + loseG * x2 + winG * x4;
  if (game.robot.takeEquity > game.robot.passEquity) {
    game.robot.responseEquity = game.robot.takeEquity;
    return true;
  }
  game.robot.responseEquity = game.robot.passEquity;
  return false;
}

double truncTenths(double x) { return std::trunc(x * 10.0) * 0.1; }

double truncHundredths(double x) { return std::trunc(x * 100.0) * 0.01; }

float truncPercent(double x) {
  return static_cast<float>(std::trunc(x * 1000.0)) * 0.1f;
}
