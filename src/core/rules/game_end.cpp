// The end of a game, match scoring and the two score reports.
#include "core/rules/game_end.h"

#include "core/rules/text.h"
#include "core/rules/unicode.h"

namespace nuvra::core {

namespace {

int cubeValue(const Position& pos) {
  return pos.cube == 0 ? 1 : (pos.cube < 0 ? -pos.cube : pos.cube);
}

std::string scoreLine(const Match& m) {
  return formatText("%s: %d  %s: %d", playerName(m, 1).c_str(), m.scores[1],
                    playerName(m, 0).c_str(), m.scores[0]);
}

// A resigning side concedes a gammon or backgammon only when it is still a
// real danger.
constexpr double ResignDangerThreshold = static_cast<double>(0.002f);

}  // namespace

int pointsWon(const Match& m, int winner, bool byPass, Evaluator* judge) {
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
  if (m.matchLength == 0 && m.options.jacobyRule && m.options.cubeInUse && value == 1)
    points = 1;
  if (judge == nullptr || points <= 1) return points;

  EvaluationLock lock(judge->lock);
  evaluate(*judge, pos, pos.side);
  const double loseGammon = judge->outputs[LoseGammon];
  const double loseBackgammon = judge->outputs[LoseBackgammon];
  if (kind == 2 && loseGammon < ResignDangerThreshold) return value;
  if (kind == 3) return loseBackgammon < ResignDangerThreshold ? 2 * value : 3 * value;
  return points;
}

void gameOver(Match& m, FlowEvents& ev, int winner, bool byPass, bool resigned, int conceded) {
  const int loser = 1 - winner;
  // Why the game ended when it was not the last checker borne off.
  std::string why;
  if (resigned) why = formatText("%s resigns.", playerName(m, loser).c_str());
  if (byPass) why = formatText("%s passes the double.", playerName(m, loser).c_str());
  const int points =
      conceded > 0 ? conceded : pointsWon(m, winner, byPass, resigned ? ev.resignationJudge() : nullptr);
  std::string result = formatText("%s wins ", playerName(m, winner).c_str());
  result += points <= 1 ? std::string("1 point") : formatText("%d points", points);
  ev.gameEnded(winner, points);
  m.scores[winner] = static_cast<std::int16_t>(m.scores[winner] + points);

  // The scores stay as this game left them until the player has read them:
  // the next game's Crawford flag and a won match's fresh start wait for
  // the answer.
  GameEnding ending;
  std::string tail;
  if (m.matchLength > 0) {
    const int length = m.matchLength;
    if (m.scores[winner] >= length) {
      m.scores[winner] = static_cast<std::int16_t>(length);
      ending.matchWon = true;
      result += " and the match";
      tail = ".\n" + scoreLine(m);
    } else {
      ending.nextCrawford = !m.crawfordGame && m.scores[winner] == length - 1 &&
                            m.scores[loser] != length - 1 && m.options.crawfordRule;
      tail = ".\n" + scoreLine(m) + formatText("\nMatch to %d points.", length);
    }
  } else {
    tail = ".\n" + scoreLine(m) + "\nMoney game.";
  }
  if (m.options.cubeInUse && ending.nextCrawford) tail += "\nCrawford Game.\nNo doubling for 1 game.";
  // Play Out (both sides robots) ends with its game, and says so.
  if (m.options.robot[0] && m.options.robot[1]) tail += "\nPlay Out is over.";
  ending.text = toWide((why.empty() ? "" : why + "\n") + result + tail);

  // The board, the title and the status line behind the box show the game
  // as it ended: an offered cube lies with its owner again at the value the
  // points were counted from, and Play Out ends with its game.
  restoreRobotFlags(m);
  m.state = StateNoGame;
  setWideText(m.resultText, toWide((why.empty() ? "" : why + " ") + result));
  m.resultBoxOpen = 1;

  // Within a match the next game simply follows; a finished match or a
  // money game lets the player choose what comes next, or nothing.
  if (ending.matchWon)
    ending.choices = {u"New Match", u"New Game", u"Close"};
  else if (m.matchLength == 0)
    ending.choices = {u"Next Game", u"Close"};
  ev.gameOver(ending);
}

void finishGame(Match& m, FlowEvents& ev, const GameEnding& ending, int choice) {
  m.resultBoxOpen = 0;
  m.crawfordGame = static_cast<std::uint8_t>(ending.nextCrawford);
  if (ending.matchWon && choice == 0)
    startNewMatch(m, ev, m.matchLength);
  else if (ending.matchWon && choice == 1)
    startNewMatch(m, ev, 0);
  else if (!ending.matchWon && choice == 0)
    startNewGame(m, ev);
  ev.changed();
}

void passDouble(Match& m, FlowEvents& ev) {
  ev.doublePassed();
  gameOver(m, ev, m.current.side, true, false);
}

void resign(Match& m, FlowEvents& ev, int conceded) {
  gameOver(m, ev, 1 - m.current.side, false, true, conceded);
}

std::string scoresText(const Match& m) {
  std::string text = scoreLine(m);
  if (m.matchLength > 0) {
    text += formatText("\nMatch to %d points.", m.matchLength);
    if (m.options.cubeInUse) {
      text += "\nDoubling cube in use.";
      if (m.options.crawfordRule) {
        text += "\nCrawford Rule in use.";
        if (m.crawfordGame) text += "\nCrawford game.\nNo doubling for 1 game";
      } else {
        text += "\nNo Crawford Rule.";
      }
    }
  } else {
    text += "\nMoney game.";
    if (m.options.cubeInUse)
      text += m.options.jacobyRule ? "\nJacoby Rule in use." : "\nNo Jacoby Rule.";
  }
  return text;
}

std::string pipCountText(Match& m) {
  float t = computePips(m.current);
  t = static_cast<float>(static_cast<int>(t * 10.0f)) * 0.1f;
  std::string text = formatText("%s: %d  %s: %d", playerName(m, 1).c_str(), -m.current.pipsSide1,
                                playerName(m, 0).c_str(), m.current.pipsSide0);
  if (t > 0)
    text += formatText("\n%s trails by %.1f%%.", playerName(m, 0).c_str(), t);
  else if (t < 0)
    text += formatText("\n%s trails by %.1f%%.", playerName(m, 1).c_str(), -t);
  else
    text += "\nThe race is even.";
  return text;
}

}  // namespace nuvra::core
