// The left soft key's label and the Help texts.
#include "core/rules/unicode.h"
#include "app/input/prompts.h"

#include "platform/platform.h"
#include "core/rules/flow.h"
#include "core/rules/position.h"
#include "core/rules/text.h"
#include "app/session/threads.h"

namespace nuvra::app {
using namespace nuvra::core;

void setLeftSoftKey(const Session& game, int stringId) {
  // During Play Out the key reads "Stop" until Play Out ends.
  if (game.match.options.robot[0] && game.match.options.robot[1] && stringId != LabelStop)
    return;
  platform::setLeftSoftKeyLabel(platform::loadString(stringId));
}

namespace {

// What to say about the moving player's next step.
std::string movingLine(const Session& g, bool keypad, const char* act) {
  if (g.match.moveStep == MoveStepDone)
    return formatText("%s to accept the move.\n\"Undo\" takes back the move.", act);
  if (cannotMove(g.match, g.match.current)) return formatText("%s to continue.", act);
  if (keypad) {
    if (g.match.moveStep == 0)
      return "<4,6,8,2> select a piece.\n<5> moves that piece.\n"
             "Use <1> to move from the same point twice.\n"
             "<7,9> moves using the 2nd die first.\n"
             "\"Hint\" shows a suggested move.";
    return "<4,6,8,2> select a piece.\n<5> moves that piece.\n"
           "\"Undo\" takes back the move.";
  }
  // A click on the dice does what Switch does: the die shown second is
  // used first.
  if (g.match.moveStep == 0)
    return "Click a piece to move it. Click the dice (or \"Switch\") to use the other "
           "die first.\n\"Hint\" shows a suggested move.";
  return "Click a piece to move it.\n\"Undo\" takes back the move.";
}

}  // namespace

std::u16string helpText(const Session& g) {
  const bool keypad = platform::isKeypadDevice();
  // The touch kind is played with the mouse on the desktop, where a click
  // on the dice (not anywhere) rolls, takes, accepts and goes on.
  const char* act = keypad ? "Press <5>" : "Click the dice";
  const int side = g.match.current.side == 0 ? 0 : 1;
  const std::string name = playerName(g.match, side);
  std::string text;
  switch (g.match.state) {
    case StateOnRoll0:
    case StateOnRoll1:
      text = formatText("%s is on roll.\n", name.c_str());
      if (g.match.openingRoll)
        text += formatText("%s to start the game.", act);
      else if (mayDouble(g.match))
        text += formatText(
            "%s to roll the dice.\n\"Double\" offers to double.\n"
            "\"Hint\" suggests whether to double.",
            act);
      else
        text += formatText("%s to roll the dice.", act);
      break;
    case StateMoving0:
    case StateMoving1:
      text = formatText("%s is moving.\n", name.c_str()) + movingLine(g, keypad, act);
      break;
    case StateDoubled0:
    case StateDoubled1: {
      // The doubler is named: the state says who doubled.
      const std::string doubler =
          playerName(g.match, g.match.state == StateDoubled0 ? 0 : 1);
      text = formatText(
          "%s is doubling.\n%s to play on for double points.\n"
          "\"Pass\" concedes the game.\n\"Hint\" suggests whether to play on.",
          doubler.c_str(), act);
      break;
    }
    case StateThinking:
      text = formatText("%s is moving.\nWaiting for your opponent.", name.c_str());
      break;
    case StateRobotDone:
      text = formatText("%s.\n%s to continue.", name.c_str(), act);
      break;
    case StateNone:  // the start-up dialog left without a game
    case StateNoGame:
      text = "Select \"New game\" to continue.";
      break;
    default:
      text = formatText("%s to continue.", act);
      break;
  }
  return toWide(text);
}

void showHelp(Session& g) {
  GameLock lock(g);
  const std::u16string text = helpText(g);
  setWideText(g.messageText, text);
  platform::ask(platform::mainWindow(), text, u"Help", platform::Buttons::Close);
}

}  // namespace nuvra::app
