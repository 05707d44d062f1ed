// The robot's cube decisions: fixed equity thresholds in money play, and in
// a match estimated match-winning chances from a closed-form table.
#include "core/robot/cube.h"

#include <cmath>
#include <cstdlib>

#include "core/robot/net/evaluator.h"
#include "core/robot/expert.h"
#include "core/robot/robot.h"

namespace nuvra::core {

namespace {

int cubeValue(const Position& pos) { return pos.cube == 0 ? 1 : std::abs(pos.cube); }

// The robot's estimate of the match's current position for `side`, at its
// level, under the evaluator's lock, which the caller holds.
double estimateCurrent(Robot& robot, const Match& match, int side, double out[NetOutputs]) {
  return robotEstimate(robot, robotLevel(robot, match), match.current, side, out);
}

// The take decision in match play, which the double decision weighs too;
// money play's threshold is decideTake's.
bool takeInMatch(Robot& robot, const Match& match) {
  const int doubler = match.current.side;
  const int taker = 1 - doubler;
  const int c = cubeValue(match.current);
  const int length = match.matchLength;
  const int t = length - match.scores[taker];
  const int d = length - match.scores[doubler];
  if (t == 1 && d % 2 != 0) return true;
  robot.passEquity = matchEquity(t, d - c);
  // When the doubler would win the match with a single game at the doubled
  // cube, the taker's wins are counted at the redoubled value.
  const double f = match.scores[doubler] + 2 * c >= length ? 1.0 : 0.5;
  const double x1 = (1.0 - f) * matchEquity(t - 2 * c, d) + f * matchEquity(t - 4 * c, d);
  const double x2 = (1.0 - f) * matchEquity(t - 4 * c, d) + f * matchEquity(t - 8 * c, d);
  const double x3 = matchEquity(t, d - 2 * c);
  const double x4 = matchEquity(t, d - 4 * c);
  double out[NetOutputs];
  estimateCurrent(robot, match, doubler, out);
  const double w = out[Win], winG = out[WinGammon], loseG = out[LoseGammon];
  robot.takeEquity = ((1.0 - w) - loseG) * x1 + (w - winG) * x3 + loseG * x2 + winG * x4;
  if (robot.takeEquity > robot.passEquity) {
    robot.responseEquity = robot.takeEquity;
    return true;
  }
  robot.responseEquity = robot.passEquity;
  return false;
}

}  // namespace

void initCubeThresholds(Robot& robot, Match& match) {
  match.doublePoint = 0.36f;
  robot.tooGoodPoint = 1.0f;
  robot.takePoint = 0.5f;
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

bool decideDouble(Robot& robot, const Match& match) {
  const int doubler = match.current.side;
  const int opp = 1 - doubler;
  const int c = cubeValue(match.current);
  EvaluationLock lock(robot.evaluator.lock);
  if (match.matchLength < 2) {
    double out[NetOutputs];
    const double e = estimateCurrent(robot, match, doubler, out);
    return e > static_cast<double>(match.doublePoint) &&
           (e < static_cast<double>(robot.tooGoodPoint) ||
            (match.options.jacobyRule && match.current.cube == 0));
  }
  robot.alreadyForMatch = 0;
  const int my = match.matchLength - match.scores[doubler];
  const int theirs = match.matchLength - match.scores[opp];
  if (theirs - c <= 0) {
    // The opponent wins the match with this game anyway.
    robot.alreadyForMatch = 1;
    return true;
  }
  const double ws = matchEquity(my - c, theirs);
  const double wg = matchEquity(my - 2 * c, theirs);
  const double ls = matchEquity(my, theirs - c);
  const double lg = matchEquity(my, theirs - 2 * c);
  double out[NetOutputs];
  estimateCurrent(robot, match, doubler, out);
  const double w = out[Win], winG = out[WinGammon], loseG = out[LoseGammon];
  robot.noDoubleEquity = ((1.0 - w) - loseG) * ls + (w - winG) * ws + loseG * lg + winG * wg;
  takeInMatch(robot, match);
  robot.doubleEquity = 100.0 - robot.responseEquity;
  return robot.doubleEquity > robot.noDoubleEquity;
}

bool decideTake(Robot& robot, Match& match) {
  EvaluationLock lock(robot.evaluator.lock);
  if (match.matchLength >= 2) return takeInMatch(robot, match);
  double out[NetOutputs];
  const double e = estimateCurrent(robot, match, match.current.side, out);
  if (e < static_cast<double>(robot.takePoint)) {
    // Having taken, the robot doubles later only with a stronger position.
    match.doublePoint = 0.42f;
    return true;
  }
  return false;
}

double truncTenths(double x) { return std::trunc(x * 10.0) * 0.1; }

double truncHundredths(double x) { return std::trunc(x * 100.0) * 0.01; }

float truncPercent(double x) {
  return static_cast<float>(std::trunc(x * 1000.0)) * 0.1f;
}

}  // namespace nuvra::core
