// The end of a game, match scoring and the two score reports.
#include "core/rules/unicode.h"
#include "core/rules/game_end.h"

#include "core/formats/match_log.h"
#include "app/input/prompts.h"
#include "core/robot/net/evaluator.h"
#include "core/rules/flow.h"
#include "core/rules/text.h"
#include "app/session/threads.h"

namespace {

int cubeValue(const Position& pos) {
  return pos.cube == 0 ? 1 : (pos.cube < 0 ? -pos.cube : pos.cube);
}

std::string scoreLine(const Session& g) {
  return formatText("%s: %d  %s: %d", playerName(g, 1).c_str(), g.match.scores[1],
                    playerName(g, 0).c_str(), g.match.scores[0]);
}

// A resigning side concedes a gammon or backgammon only when it is still a
// real danger.
constexpr double ResignDangerThreshold = static_cast<double>(0.002f);

}  // namespace

int pointsWon(const Match& m, Evaluator& judge, int winner, bool byPass, bool judgeResign) {
  const Position& pos = m.current;
  const int value = cubeValue(pos);
  int kind = 1;
  if (!byPass) {
    if (winner == 1 && pos.borneOff[0] == 0) {
      kind = 2;
      for (int i = 19; i <= 25; ++i)
        if (pos.points[i] > 0) kind = 3;
    } else if (winner == 0 && pos.borneOff[1] == 0) {
      kind = 2;
      for (int i = 0; i <= 6; ++i)
        if (pos.points[i] < 0) kind = 3;
    }
  }
  int points = value * kind;
  if (m.matchLength == 0 && m.options.jacobyRule && m.options.cubeInUse &&
      value == 1)
    points = 1;
  if (!judgeResign || points <= 1) return points;

  EvaluationLock lock(judge.lock);
  evaluate(judge, pos, pos.side);
  const double* out = judge.outputs;
  if (kind == 2 && out[LoseGammon] < ResignDangerThreshold) return value;
  if (kind == 3) {
    return out[LoseBackgammon] < ResignDangerThreshold ? 2 * value : 3 * value;
  }
  return points;
}

int pointsWon(const Session& g, int winner, bool byPass, bool judgeResign) {
  return pointsWon(g.match, g.robot.evaluator, winner, byPass, judgeResign);
}

void gameOver(Session& g, host::Owner owner, int winner, bool byPass,
              bool resigned, int conceded) {
  const int loser = 1 - winner;
  // Why the game ended when it was not the last checker borne off.
  std::string why;
  if (resigned) why = formatText("%s resigns.", playerName(g, loser).c_str());
  if (byPass) why = formatText("%s passes the double.", playerName(g, loser).c_str());
  const int points = conceded > 0 ? conceded : pointsWon(g, winner, byPass, resigned);
  std::string result = formatText("%s wins ", playerName(g, winner).c_str());
  result += points <= 1 ? std::string("1 point") : formatText("%d points", points);
  if (g.storeMatches) logGameEnd(g, winner, points);
  g.match.scores[winner] = static_cast<std::int16_t>(g.match.scores[winner] + points);

  // The scores stay as this game left them until the player has read them:
  // the next game's Crawford flag and a won match's fresh start wait for
  // the answer.
  bool matchWon = false;
  int nextCrawford = 0;
  std::string tail;
  if (g.match.matchLength > 0) {
    const int length = g.match.matchLength;
    if (g.match.scores[winner] >= length) {
      g.match.scores[winner] = static_cast<std::int16_t>(length);
      matchWon = true;
      result += " and the match";
      tail = ".\n" + scoreLine(g);
    } else {
      nextCrawford = !g.match.crawfordGame && g.match.scores[winner] == length - 1 &&
                     g.match.scores[loser] != length - 1 && g.match.options.crawfordRule;
      tail = ".\n" + scoreLine(g) + formatText("\nMatch to %d points.", length);
    }
  } else {
    tail = ".\n" + scoreLine(g) + "\nMoney game.";
  }
  if (g.match.options.cubeInUse && nextCrawford) tail += "\nCrawford Game.\nNo doubling for 1 game.";
  // Play Out (both sides robots) ends with its game, and says so.
  if (g.match.options.robot[0] && g.match.options.robot[1]) tail += "\nPlay Out is over.";
  const std::string text = (why.empty() ? "" : why + "\n") + result + tail;

  // The board, the title and the status line behind the box show the game
  // as it ended: an offered cube lies with its owner again at the value the
  // points were counted from, and Play Out ends with its game.
  restoreRobotFlags(g);
  g.match.state = StateNoGame;
  setWideText(g.match.resultText, toWide((why.empty() ? "" : why + " ") + result));
  g.match.resultBoxOpen = 1;
  setLeftSoftKey(g, LabelBlank);
  host::requestRepaint();

  // Within a match the next game simply follows; a finished match or a
  // money game lets the player choose what comes next, or nothing.
  const std::u16string wide = toWide(text);
  setWideText(g.messageText, wide);
  int choice = 0;
  if (matchWon)
    choice = showChoice(owner, wide, u"Game over", {u"New Match", u"New Game", u"Close"});
  else if (g.match.matchLength == 0)
    choice = showChoice(owner, wide, u"Game over", {u"Next Game", u"Close"});
  else
    showMessage(owner, wide, u"Game over", host::Buttons::Ok);
  g.match.resultBoxOpen = 0;
  g.match.crawfordGame = static_cast<std::uint8_t>(nextCrawford);

  if (matchWon && choice == 0)
    startNewMatch(g, owner, g.match.matchLength);
  else if (matchWon && choice == 1)
    startNewMatch(g, owner, 0);
  else if (!matchWon && choice == 0)
    startNewGame(g);
  host::requestRepaint();
}

void passDouble(Session& g) {
  if (g.storeMatches) logDrop(g);
  gameOver(g, host::mainWindow(), g.match.current.side, true, false);
}

void resign(Session& g, host::Owner owner, int conceded) {
  gameOver(g, owner, 1 - g.match.current.side, false, true, conceded);
}

void showScores(const Session& g, host::Owner owner) {
  std::string text = scoreLine(g);
  if (g.match.matchLength > 0) {
    text += formatText("\nMatch to %d points.", g.match.matchLength);
    if (g.match.options.cubeInUse) {
      text += "\nDoubling cube in use.";
      if (g.match.options.crawfordRule) {
        text += "\nCrawford Rule in use.";
        if (g.match.crawfordGame) text += "\nCrawford game.\nNo doubling for 1 game";
      } else {
        text += "\nNo Crawford Rule.";
      }
    }
  } else {
    text += "\nMoney game.";
    if (g.match.options.cubeInUse)
      text += g.match.options.jacobyRule ? "\nJacoby Rule in use." : "\nNo Jacoby Rule.";
  }
  // The report changes nothing but the message text.
  showGameMessage(const_cast<Session&>(g), owner, text, u"Scores");
}

void showPipCount(Session& g, host::Owner owner) {
  float t = computePips(g.match.current);
  t = static_cast<float>(static_cast<int>(t * 10.0f)) * 0.1f;
  std::string text =
      formatText("%s: %d  %s: %d", playerName(g, 1).c_str(), -g.match.current.pipsSide1,
                 playerName(g, 0).c_str(), g.match.current.pipsSide0);
  if (t > 0)
    text += formatText("\n%s trails by %.1f%%.", playerName(g, 0).c_str(), t);
  else if (t < 0)
    text += formatText("\n%s trails by %.1f%%.", playerName(g, 1).c_str(), -t);
  else
    text += "\nThe race is even.";
  showGameMessage(g, owner, text, u"Pip Count");
}
