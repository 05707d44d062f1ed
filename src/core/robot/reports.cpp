// The Hint and Evaluate reports.
#include "core/robot/reports.h"

#include <cmath>
#include <string>

#include "platform/platform.h"
#include "core/robot/cube.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/robot.h"
#include "core/rules/text.h"

namespace {

double freshEquity(Session& game, int side) {
  EvaluationLock lock(game.robot.evaluator.lock);
  double out[NetOutputs];
  return robotEstimate(game, game.match.current, side, out);
}

void showHint(Session& game, const std::string& text) {
  showGameMessage(game, host::mainWindow(), text, u"Hint");
}

void hintOnRoll(Session& game) {
  const int side = game.match.current.side;
  const bool advice = decideDouble(game);
  if (!mayDouble(game.match)) {
    showHint(game, "Roll the dice.\n\n");
    return;
  }
  std::string text = advice ? "Double.\n\n" : "No double.\n\n";
  if (game.match.matchLength == 0) {
    text += formatText("Cubeless equity: %.2f", truncHundredths(freshEquity(game, side)));
    text += formatText("\nDouble point: %.2f", static_cast<double>(game.match.doublePoint));
    if (game.match.options.jacobyRule && game.match.current.cube == 0)
      text += "\nToo good: n/a (Jacoby)";
    else
      text += formatText("\nToo good: %.2f", static_cast<double>(game.robot.tooGoodPoint));
  } else if (game.robot.alreadyForMatch) {
    text += formatText("%s is already playing for the match.",
                       playerName(game.match, 1 - side).c_str());
  } else {
    text += formatText("Match equities\nNo double: %.1f%%", truncTenths(game.robot.noDoubleEquity));
    text += formatText("\nDouble pass: %.1f%%", truncTenths(100.0 - game.robot.passEquity));
    text += formatText("\nDouble take: %.1f%%", truncTenths(100.0 - game.robot.takeEquity));
  }
  showHint(game, text);
}

void hintDoubled(Session& game) {
  const int doubler = game.match.current.side;
  decideDouble(game);
  // Which match figures this request computed: the no-double chance is not
  // worked out when the taker already plays for the match, nor are the
  // take and pass chances when the taker takes at once (one point needed
  // against an odd number). Figures left from an earlier request would
  // belong to another position, so those lines read n/a.
  const bool noDoubleFresh = game.match.matchLength >= 2 && !game.robot.alreadyForMatch;
  const int takerNeed = game.match.matchLength - game.match.scores[1 - doubler];
  const int doublerNeed = game.match.matchLength - game.match.scores[doubler];
  const bool answerFresh = !(takerNeed == 1 && doublerNeed % 2 != 0);
  const bool advice = decideTake(game);
  std::string text = advice ? "Take.\n\n" : "Pass.\n\n";
  if (game.match.matchLength == 0) {
    text += formatText("Cubeless equity: %.2f", truncHundredths(-freshEquity(game, doubler)));
    text += formatText("\nTake point: %.2f", static_cast<double>(game.robot.takePoint * -1.0f));
  } else {
    if (noDoubleFresh && game.robot.noDoubleEquity > 0.0)
      text += formatText("Match equities\nNo double: %.1f%%",
                         truncTenths(100.0 - game.robot.noDoubleEquity));
    else
      text += "Match equities\nNo double: n/a";
    if (answerFresh)
      text += formatText("\nPass: %.1f%%\nTake: %.1f%%", truncTenths(game.robot.passEquity),
                         truncTenths(game.robot.takeEquity));
    else
      text += "\nPass: n/a\nTake: n/a";
  }
  showHint(game, text);
}

// Equities shown to the player are truncated to thousandths: the plays an
// Expert weighs often differ by less than a hundredth.
double truncThousandths(double x) { return std::trunc(x * 1000.0) * 0.001; }

void hintMove(Session& game) {
  undoMove(game);
  game.match.state = StateThinking;
  game.match.hintPlaying = 1;
  setStatusText(game, u"Thinking");
  host::requestRepaint();
  startRobotTurn(game);
}

}  // namespace

void hintReport(Session& game) {
  switch (game.match.state) {
    case StateOnRoll0:
    case StateOnRoll1:
      hintOnRoll(game);
      break;
    case StateDoubled0:
    case StateDoubled1:
      hintDoubled(game);
      break;
    case StateMoving0:
    case StateMoving1:
      hintMove(game);
      break;
    default:
      break;
  }
}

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

void showExpertHint(Session& game, const Position& before) {
  if (game.robot.rankedCount <= 0) return;
  // The mover's equities; the plays looked at a roll ahead first, then
  // the next best as the nets see them at one ply.
  static const char* const headings[] = {"Next at one ply:", "Best plays a roll ahead:",
                                         "Best plays (exact bear-off):"};
  std::string text;
  int by = -1;
  for (int k = 0; k < game.robot.rankedCount; ++k) {
    const RankedPlay& r = game.robot.rankedPlays[k];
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
  showGameMessage(game, host::mainWindow(), text, u"Hint");
}

void evaluateReport(Session& game, host::Owner owner) {
  Evaluator& ev = game.robot.evaluator;
  const int side = game.match.current.side;
  double out[NetOutputs];
  {
    // Holding the evaluator's lock makes this wait for a search in
    // progress, which must not see the noise switched off.
    EvaluationLock lock(ev.lock);
    // Skill 9's judgement, or the Expert's when the robot plays at that
    // level (skill 9 too, so no noise either way).
    const bool expert = robotLevel(game) == ExpertLevel;
    const std::int16_t kept = game.match.options.robotSkill;
    game.match.options.robotSkill = 9;
    ev.noise = 0;
    if (expert) {
      robotEstimate(game, game.match.current, side, out);
    } else {
      syncPreparedNets(ev);
      evaluate(ev, game.match.current, side);
      for (int o = 0; o < NetOutputs; ++o) out[o] = ev.outputs[o];
    }
    game.match.options.robotSkill = kept;
    ev.noise = noiseForSkill(kept);
  }
  // On the desktop a tab separates each estimate from its name, and the
  // message box lines the figures up in a column; the phone's text pads
  // with spaces.
  const char* format =
      host::isKeypadDevice()
          ? "Estimates for %s:\nWin:   %.1f%%\nGammon:   %.1f%%\nBackgammon:  %.1f%%\n"
            "Lose:   %.1f%%\nLose gammon:  %.1f%%\nLose backgammon: %.1f%%"
          : "Estimates for %s:\nWin:\t%.1f%%\nGammon:\t%.1f%%\nBackgammon:\t%.1f%%\n"
            "Lose:\t%.1f%%\nLose gammon:\t%.1f%%\nLose backgammon:\t%.1f%%";
  const std::string text = formatText(
      format,
      playerName(game.match, side).c_str(), static_cast<double>(truncPercent(out[Win])),
      static_cast<double>(truncPercent(out[WinGammon])),
      static_cast<double>(truncPercent(out[WinBackgammon])),
      static_cast<double>(truncPercent(1.0 - out[Win])),
      static_cast<double>(truncPercent(out[LoseGammon])),
      static_cast<double>(truncPercent(out[LoseBackgammon])));
  showGameMessage(game, owner, text, u"Evaluation");
}
