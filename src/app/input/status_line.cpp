// The status line and the window's title.
#include "core/rules/unicode.h"
#include "app/input/status_line.h"

#include <cctype>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "app/session/session.h"
#include "core/rules/position.h"
#include "core/rules/text.h"

namespace nuvra::app {
using namespace nuvra::core;

namespace {

// What the player does, in the words of the device kind.
struct Words {
  const char* roll;      // after "Your turn: "
  const char* move;      // a checker may be moved
  const char* done;      // every die played, or nothing more can move
  const char* cantMove;  // nothing at all can move this turn
  const char* take;      // after "Nuvra doubles to 4: "
};

constexpr Words mouseWords = {
    "click the dice to roll",
    "Click a checker to move it; click the dice when you are done",
    "Click the dice to end your turn, or Undo",
    "Can't move: click to go on",
    // The offered cube lies in the board's half where a click takes it.
    "click the cube to take, or Pass",
};

constexpr Words keypadWords = {
    "press 5 to roll",
    "Choose a checker with the arrow keys and press 5 to move it",
    "Press 5 to end your turn, or Undo",
    "Can't move: press 5 to go on",
    "press 5 to take, or Pass",
};

bool isRobot(const Session& g, int side) { return g.match.options.robot[side] != 0; }

int cubeValue(const Session& g) {
  const int cube = g.match.current.cube;
  return cube == 0 ? 1 : (cube < 0 ? -cube : cube);
}

int sideOfState(int state) {
  switch (state) {
    case StateOnRoll0:
    case StateMoving0:
    case StateDoubled0:
      return 0;
    default:
      return 1;
  }
}

// "Your turn" when the other side is the robot, else the player's name.
std::string turnOf(const Session& g, int side) {
  if (isRobot(g, 1 - side)) return "Your turn";
  return playerName(g.match, side) + "'s turn";
}

std::string thinking(const Session& g, int side) {
  return playerName(g.match, side) + " is thinking\u2026";
}

std::string movingPrompt(const Session& g, const Words& w) {
  const int side = g.match.current.side;
  if (isRobot(g, side)) return thinking(g, side);
  std::string text = g.match.moveStep == MoveStepDone ? w.done
                     : cannotMove(g.match, g.match.current) ? (g.match.moveStep == 0 ? w.cantMove : w.done)
                                                : w.move;
  // Two players at one screen are told which of them is to move ("Ann:
  // click a checker…", "Ann can't move: …").
  if (!isRobot(g, 1 - side)) {
    const bool cant = text.rfind("Can't", 0) == 0;
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return playerName(g.match, side) + (cant ? " " : ": ") + text;
  }
  // A double the robot took is news for the whole turn that follows it.
  if (g.match.robotTook) return playerName(g.match, 1 - side) + " takes. " + text;
  return text;
}

// A cube in flight or the pause after "Can't move": what comes after it
// tells which.
std::string animatingPrompt(const Session& g) {
  switch (g.match.afterAnimState) {
    case StateDoubled0:
    case StateDoubled1:
      // The cube flies to the offer spot; it is turned on the take.
      return formatText("%s doubles to %d", playerName(g.match, sideOfState(g.match.afterAnimState)).c_str(),
                        2 * cubeValue(g));
    case StateMoving0:
    case StateMoving1:
      // The taker's cube flies to its side; the doubler moves next.
      return playerName(g.match, 1 - sideOfState(g.match.afterAnimState)) + " takes";
    case StateOnRoll0:
    case StateOnRoll1:
      return playerName(g.match, 1 - sideOfState(g.match.afterAnimState)) + " can't move";
    default:
      return "";
  }
}

std::string prompt(const Session& g, bool keypad) {
  const Words& w = keypad ? keypadWords : mouseWords;
  switch (g.match.state) {
    case StateNone:
    case StateNoGame: {
      const std::string choose = keypad
                                     ? "choose New Game or New Match under Menu, File"
                                     : "choose New Game or New Match in the File menu";
      std::size_t n = 0;
      while (n < std::size(g.match.resultText) && g.match.resultText[n]) ++n;
      if (n == 0) return "No game: " + choose;
      // The game just ended: its result stays in view, and once its box is
      // closed without a new game, what to do next.
      const std::string result = "Game over: " + toUtf8(std::u16string(g.match.resultText, n));
      if (g.match.resultBoxOpen) return result;
      return result + ". To play on, " + choose;
    }
    case StateOnRoll0:
    case StateOnRoll1: {
      const int side = sideOfState(g.match.state);
      if (isRobot(g, side)) return thinking(g, side);
      return turnOf(g, side) + ": " + w.roll;
    }
    case StateMoving0:
    case StateMoving1:
      return movingPrompt(g, w);
    case StateDoubled0:
    case StateDoubled1: {
      const int doubler = sideOfState(g.match.state);
      std::string text =
          formatText("%s doubles to %d", playerName(g.match, doubler).c_str(), 2 * cubeValue(g));
      if (!isRobot(g, 1 - doubler)) text += std::string(": ") + w.take;
      return text;
    }
    case StateThinking: {
      const int side = g.match.current.side;
      // A human's turn worked out by the robot is a hint.
      return g.match.hintPlaying && !isRobot(g, side) ? "Thinking about a hint\u2026"
                                                : thinking(g, side);
    }
    case StateRobotDone:
      return thinking(g, g.match.current.side);
    case StateAnimating:
      return animatingPrompt(g);
    default:
      return "";
  }
}

std::string matchText(const Session& g, const char* money) {
  if (g.match.matchLength <= 0) return money;
  std::string text = formatText("%d-point match, %s %d : %s %d", g.match.matchLength,
                                playerName(g.match, 1).c_str(), g.match.scores[1],
                                playerName(g.match, 0).c_str(), g.match.scores[0]);
  if (g.match.crawfordGame) text += ", Crawford game";
  return text;
}

}  // namespace

StatusLine statusLine(const Session& g, bool keypad) {
  StatusLine line;
  line.prompt = toWide(prompt(g, keypad));
  if (g.match.state == StateNone) return line;
  line.match = toWide(matchText(g, "Money game"));
  // Counted here rather than through the position's caches, which belong
  // to the thread that moves the checkers.
  const Position& pos = g.match.current;
  int pips0 = 0, pips1 = 0;
  for (int i = 0; i <= 25; ++i) {
    if (pos.points[i] > 0) pips0 += i * pos.points[i];
    if (pos.points[i] < 0) pips1 -= (25 - i) * pos.points[i];
  }
  line.pips = toWide(formatText("Pips: %s %d, %s %d", playerName(g.match, 1).c_str(), pips1,
                                      playerName(g.match, 0).c_str(), pips0));
  return line;
}

std::u16string windowTitle(const Session& g) {
  const std::u16string name = platform::loadString(103);
  if (g.match.state == StateNone) return name;
  return name + u" \u2014 " + toWide(matchText(g, "money game"));
}

}  // namespace nuvra::app
