// The Hint and Evaluate reports.
#include "core/robot/reports.h"

#include <cmath>
#include <string>

#include "core/robot/cube.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/expert.h"
#include "core/robot/robot.h"
#include "core/rules/flow.h"
#include "core/rules/text.h"

namespace nuvra::core {

namespace {

double freshEquity(Robot& robot, const Match& match, int side) {
  EvaluationLock lock(robot.evaluator.lock);
  double out[NetOutputs];
  return robotEstimate(robot, robotLevel(robot, match), match.current, side, out);
}

std::string hintOnRoll(Robot& robot, const Match& match) {
  const int side = match.current.side;
  const bool advice = decideDouble(robot, match);
  if (!mayDouble(match)) return "Roll the dice.\n\n";
  std::string text = advice ? "Double.\n\n" : "No double.\n\n";
  if (match.matchLength == 0) {
    text += formatText("Cubeless equity: %.2f", truncHundredths(freshEquity(robot, match, side)));
    text += formatText("\nDouble point: %.2f", static_cast<double>(match.doublePoint));
    if (match.options.jacobyRule && match.current.cube == 0)
      text += "\nToo good: n/a (Jacoby)";
    else
      text += formatText("\nToo good: %.2f", static_cast<double>(robot.tooGoodPoint));
  } else if (robot.alreadyForMatch) {
    text += formatText("%s is already playing for the match.",
                       playerName(match, 1 - side).c_str());
  } else {
    text += formatText("Match equities\nNo double: %.1f%%", truncTenths(robot.noDoubleEquity));
    text += formatText("\nDouble pass: %.1f%%", truncTenths(100.0 - robot.passEquity));
    text += formatText("\nDouble take: %.1f%%", truncTenths(100.0 - robot.takeEquity));
  }
  return text;
}

std::string hintDoubled(Robot& robot, Match& match) {
  const int doubler = match.current.side;
  decideDouble(robot, match);
  // Which match figures this request computed: the no-double chance is not
  // worked out when the taker already plays for the match, nor are the
  // take and pass chances when the taker takes at once (one point needed
  // against an odd number). Figures left from an earlier request would
  // belong to another position, so those lines read n/a.
  const bool noDoubleFresh = match.matchLength >= 2 && !robot.alreadyForMatch;
  const int takerNeed = match.matchLength - match.scores[1 - doubler];
  const int doublerNeed = match.matchLength - match.scores[doubler];
  const bool answerFresh = !(takerNeed == 1 && doublerNeed % 2 != 0);
  const bool advice = decideTake(robot, match);
  std::string text = advice ? "Take.\n\n" : "Pass.\n\n";
  if (match.matchLength == 0) {
    text += formatText("Cubeless equity: %.2f", truncHundredths(-freshEquity(robot, match, doubler)));
    text += formatText("\nTake point: %.2f", static_cast<double>(robot.takePoint * -1.0f));
  } else {
    if (noDoubleFresh && robot.noDoubleEquity > 0.0)
      text += formatText("Match equities\nNo double: %.1f%%",
                         truncTenths(100.0 - robot.noDoubleEquity));
    else
      text += "Match equities\nNo double: n/a";
    if (answerFresh)
      text += formatText("\nPass: %.1f%%\nTake: %.1f%%", truncTenths(robot.passEquity),
                         truncTenths(robot.takeEquity));
    else
      text += "\nPass: n/a\nTake: n/a";
  }
  return text;
}

}  // namespace

std::string cubeHintText(Robot& robot, Match& match) {
  switch (match.state) {
    case StateOnRoll0:
    case StateOnRoll1:
      return hintOnRoll(robot, match);
    case StateDoubled0:
    case StateDoubled1:
      return hintDoubled(robot, match);
    default:
      return {};
  }
}

namespace {

// Equities shown to the player are truncated to thousandths: the plays an
// Expert weighs often differ by less than a hundredth.
double truncThousandths(double x) { return std::trunc(x * 1000.0) * 0.001; }

}  // namespace

std::string playText(const Position& before, const SingleMove moves[4]) {
  Position pos;
  copyPositionForSide(pos, before);
  std::string text;
  for (int k = 0; k < 4; ++k) {
    const SingleMove& m = moves[k];
    if (m.die == 0) continue;
    const int from = pos.side == 0 ? m.from : 25 - m.from;
    const int to = from - m.die * pos.sign;
    if (!text.empty()) text += ' ';
    text += from == 25 ? std::string("bar") : std::to_string(from);
    text += '/';
    if (to <= 0) {
      text += "off";
    } else {
      text += std::to_string(to);
      if (ownCount(pos, m.from - m.die) == -1) text += '*';
    }
    applyMove(pos, m.from, m.die);
  }
  return text;
}

std::string expertHintText(const RankedPlay ranked[], int count, const Position& before) {
  // The mover's equities; the close calls looked at two rolls ahead
  // first, the plays looked at a roll ahead next, then the next best as the
  // nets see them at one ply.
  static const char* const headings[] = {"Next at one ply:", "Best plays a roll ahead:",
                                         "Best plays (exact bear-off):", "Best plays two rolls ahead:"};
  std::string text;
  int by = -1;
  for (int k = 0; k < count; ++k) {
    const RankedPlay& r = ranked[k];
    if (r.by != by) {
      by = r.by;
      if (!text.empty()) text += '\n';
      text += headings[by];
    }
    text += '\n';
    text += playText(before, r.moves);
    // The tab puts the equities in a column of their own.
    text += formatText("\t%+.3f", truncThousandths(r.equity) + 0.0);
  }
  return text;
}

std::string evaluateText(Robot& robot, const Match& match, bool keypad) {
  Evaluator& ev = robot.evaluator;
  const int side = match.current.side;
  double out[NetOutputs];
  {
    // Holding the evaluator's lock makes this wait for a search in
    // progress, which must not see the noise switched off.
    EvaluationLock lock(ev.lock);
    // Skill 9's judgement, or the Expert's when the robot plays at that
    // level (skill 9 too, so no noise either way).
    const int level = robotLevel(robot, match) == ExpertLevel ? ExpertLevel : 9;
    ev.noise = 0;
    robotEstimate(robot, level, match.current, side, out);
    ev.noise = noiseForSkill(match.options.robotSkill);
  }
  // On the desktop a tab separates each estimate from its name, and the
  // message box lines the figures up in a column; the phone's text pads
  // with spaces.
  const char* format =
      keypad
          ? "Estimates for %s:\nWin:   %.1f%%\nGammon:   %.1f%%\nBackgammon:  %.1f%%\n"
            "Lose:   %.1f%%\nLose gammon:  %.1f%%\nLose backgammon: %.1f%%"
          : "Estimates for %s:\nWin:\t%.1f%%\nGammon:\t%.1f%%\nBackgammon:\t%.1f%%\n"
            "Lose:\t%.1f%%\nLose gammon:\t%.1f%%\nLose backgammon:\t%.1f%%";
  const std::string text = formatText(
      format,
      playerName(match, side).c_str(), static_cast<double>(truncPercent(out[Win])),
      static_cast<double>(truncPercent(out[WinGammon])),
      static_cast<double>(truncPercent(out[WinBackgammon])),
      static_cast<double>(truncPercent(1.0 - out[Win])),
      static_cast<double>(truncPercent(out[LoseGammon])),
      static_cast<double>(truncPercent(out[LoseBackgammon])));
  return text;
}

}  // namespace nuvra::core
