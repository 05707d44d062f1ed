// The game flow: every change in the course of a game goes through
// enterState.
#include <cstring>

#include "core/rules/random.h"
#include "app/session/animation.h"
#include "app/view/layout.h"
#include "core/formats/match_log.h"
#include "app/input/prompts.h"
#include "core/robot/cube.h"
#include "core/robot/robot.h"
#include "core/rules/flow.h"
#include "core/rules/game_end.h"
#include "core/rules/text.h"
#include "app/session/robot_turn.h"
#include "app/session/threads.h"

namespace {

constexpr float InitialDoublePoint = 0.36f;
constexpr float DoublePointAfterTake = 0.42f;

bool isRobot(const Session& g, int side) { return g.match.options.robot[side] != 0; }

void clearDice(Position& pos) { pos.dice[0] = pos.dice[1] = 0; }

// Cube flight from one boardAnchor place to another; the flow enters
// state 9 and then `after` when it lands.
void animateCube(Session& g, Anchor from, Anchor to, int after) {
  g.animFromX = from.x;
  g.animFromY = from.y;
  g.animToX = to.x;
  g.animToY = to.y;
  g.match.afterAnimState = after;
  startCubeAnimation(g);
}

// The robot's roll stays on the board after its turn, until the other
// side rolls.
void keepRobotDice(Session& g) {
  g.match.robotDice[0] = g.match.current.dice[0];
  g.match.robotDice[1] = g.match.current.dice[1];
}

void enterTurnStart(Session& g, int& newState) {
  const int side = newState == StateOnRoll0 ? 0 : 1;
  const int moving = side == 0 ? StateMoving0 : StateMoving1;
  setSideToMove(g.match.current, side);
  clearDice(g.match.current);
  const bool may = mayDouble(g);
  if ((!may && g.match.options.autoRoll) || g.match.openingRoll) {
    newState = moving;
  } else if (isRobot(g, side)) {
    if (!may || !decideDouble(g.robot, g.match)) {
      newState = moving;
    } else {
      if (g.storeMatches) logDouble(g);
      int fromSlot = g.match.current.cube == 0 ? SlotCentre
                                         : (side == 0 ? SlotCubeP2 : SlotCubeP1);
      animateCube(g, boardAnchor(AnchorBar, fromSlot),
                  boardAnchor(side == 0 ? OfferLeft : OfferRight, SlotCentre),
                  side == 0 ? StateDoubled0 : StateDoubled1);
      newState = StateAnimating;
    }
  }
}

void enterMoving(Session& g, int newState, int oldState) {
  Position& pos = g.match.current;
  const int side = newState == StateMoving0 ? 0 : 1;
  setSideToMove(pos, side);
  if (isRobot(g, side) && g.match.options.robotResigns && decideResign(g.robot, g.match)) {
    resign(g, host::mainWindow());
    return;
  }
  seedRandom(host::tickCount());
  // The robot's last roll gives way to this one.
  g.match.robotDice[0] = g.match.robotDice[1] = 0;
  const bool keptDice = oldState == StateReenter && pos.dice[0] != 0;
  if (!keptDice) {
    do {
      pos.dice[0] = rollDie(g) * pos.sign;
      pos.dice[1] = rollDie(g) * pos.sign;
    } while (g.match.openingRoll && pos.dice[0] == pos.dice[1]);
    if (g.storeMatches) logRoll(g);
  }
  if (g.match.options.soundOn && (!keptDice || newState == StateMoving0))
    playCue(g, CueDice);
  g.match.moveStep = 0;
  copyPositionForSide(g.match.turnStart, pos);
  if (cannotMove(g, pos)) {
    setStatusText(g, u"Can't move");
    if (isRobot(g, side)) {
      keepRobotDice(g);
      if (g.storeMatches) logTurnEnd(g);
      g.match.afterAnimState = side == 1 ? StateOnRoll0 : StateOnRoll1;
      g.match.state = StateAnimating;
      host::requestRepaint();
      g.animProgress = 1.1;
      g.animActive = 1;
      host::startTimer(1000);
    }
  } else if (isRobot(g, side)) {
    g.match.hintPlaying = 0;
    g.match.state = StateThinking;
    setStatusText(g, u"Thinking");
    host::requestRepaint();
    startRobotTurn(g);
  } else {
    if (pos.dice[0] != pos.dice[1]) setLeftSoftKey(g, LabelSwitch);
    placeCaret(g);
  }
  host::requestRepaint();
}

void enterDoubled(Session& g, int newState) {
  Position& pos = g.match.current;
  const int doubler = newState == StateDoubled0 ? 0 : 1;
  const int taker = 1 - doubler;
  if (pos.side != doubler) {
    setSideToMove(pos, doubler);
    clearDice(pos);
  }
  if (g.match.options.soundOn) playCue(g, CueCube);
  if (!isRobot(g, taker)) {
    setLeftSoftKey(g, LabelPass);
    host::requestRepaint();
    return;
  }
  if (decideTake(g.robot, g.match)) {
    if (g.storeMatches) logTake(g);
    g.match.robotTook = 1;
    animateCube(g, boardAnchor(doubler == 0 ? OfferLeft : OfferRight, SlotCentre),
                boardAnchor(AnchorBar, taker == 1 ? SlotCubeP1 : SlotCubeP2),
                doubler == 0 ? StateMoving0 : StateMoving1);
    takeCube(g);
    enterState(g, StateAnimating);
  } else {
    if (g.storeMatches) logDrop(g);
    gameOver(g, host::mainWindow(), doubler, true, false);
  }
}

void enterRobotDone(Session& g) {
  const int side = g.match.current.side;
  const bool hint = g.match.hintPlaying && !isRobot(g, side);
  g.match.hintPlaying = 0;
  if (hint) {
    // The worker played a hint for a human, who may accept or undo it.
    setLeftSoftKey(g, LabelUndo);
    g.match.state = side == 0 ? StateMoving0 : StateMoving1;
  } else {
    g.match.openingRoll = 0;
    keepRobotDice(g);
    if (g.match.current.borneOff[side] >= 15) {
      gameOver(g, host::mainWindow(), side, false, false);
    } else {
      enterState(g, side == 0 ? StateOnRoll1 : StateOnRoll0);
    }
  }
  host::requestRepaint();
}

}  // namespace

void setStatusText(Session& g, const char16_t* text) {
  setWideText(g.statusText, std::u16string(text));
}

void takeCube(Session& g) {
  g.match.current.cube = -2 * (g.match.current.cube != 0 ? g.match.current.cube : g.match.current.sign);
}

void initGame(Session& g) {
  std::memset(&g.match.current, 0, sizeof g.match.current);
  std::memset(&g.match.turnStart, 0, sizeof g.match.turnStart);
  resetPositionCaches(g.match.current);
  resetPositionCaches(g.match.turnStart);
  resetPositionCaches(g.robot.prefixPosition);
  for (Position& p : g.robot.depthPositions) resetPositionCaches(p);
  setSideToMove(g.match.current, 1);
  setSideToMove(g.match.turnStart, 1);
  g.match.state = StateNone;
  g.match.afterAnimState = 0;
  g.match.moveStep = 0;
  g.caret = 0;
  g.match.openingRoll = 0;
  std::memset(g.statusText, 0, sizeof g.statusText);
  std::memset(g.messageText, 0, sizeof g.messageText);
  std::memset(&g.match.options, 0, sizeof g.match.options);
  g.match.matchLength = g.match.newMatchLength = 0;
  g.match.scores[0] = g.match.scores[1] = 0;
  g.match.crawfordGame = 0;
  g.match.doublePoint = InitialDoublePoint;
  g.markerOn = g.markerPoint = g.markerSlot = 0;
  g.movingX = g.movingY = 0;
  g.animFromX = g.animFromY = g.animToX = g.animToY = 0;
  g.animStep = g.animProgress = 0.0;
  g.animActive = 0;
  g.storeMatches = 0;
  g.logFile = host::InvalidFile;
  g.logWriteFailed = 0;
  g.match.logGameNumber = g.match.logMoveNumber = 0;
  std::memset(g.logMoveText, 0, sizeof g.logMoveText);
  std::memset(g.match.resultText, 0, sizeof g.match.resultText);
  g.match.resultBoxOpen = 0;
  g.match.robotDice[0] = g.match.robotDice[1] = 0;
  g.match.robotTook = 0;
  g.match.hintPlaying = 0;
  initRobot(g.robot);
}

int rollDie(Session&) { return nextRandom() % 6 + 1; }

bool mayDouble(const Match& m) {
  if (m.crawfordGame) return false;
  if (m.matchLength == 1) return false;
  if (!m.options.cubeInUse) return false;
  const Position& pos = m.current;
  if (pos.cube != 0 && pos.cube * pos.sign <= 0) return false;
  if (m.matchLength > 0) {
    int value = pos.cube == 0 ? 1 : (pos.cube < 0 ? -pos.cube : pos.cube);
    if (m.scores[pos.side] + value >= m.matchLength) return false;
  }
  return true;
}

bool mayDouble(const Session& g) { return mayDouble(g.match); }

void enterState(Session& g, int newState) {
  if (g.robot.robotStop) {
    g.match.state = StateNoGame;
    return;
  }
  setStatusText(g, u"");
  setLeftSoftKey(g, LabelBlank);
  // A game goes on or begins: the last one's result is history.
  if (newState != StateNoGame) g.match.resultText[0] = 0;
  const int oldState = g.match.state;
  if (oldState == StateMoving0 || oldState == StateMoving1 ||
      oldState == StateRobotDone) {
    g.markerOn = 0;
    g.match.openingRoll = 0;
  }
  if (oldState == StateThinking) g.match.moveStep = MoveStepDone;
  // A loaded game or a change of players starts afresh from what the
  // position holds.
  if (oldState == StateReenter) {
    g.match.robotTook = 0;
    g.match.robotDice[0] = g.match.robotDice[1] = 0;
  }
  if (newState == StateOnRoll0 || newState == StateOnRoll1) {
    g.match.robotTook = 0;
    enterTurnStart(g, newState);
  }
  g.match.state = newState;

  switch (newState) {
    case StateOnRoll0:
    case StateOnRoll1:
      if (mayDouble(g)) setLeftSoftKey(g, LabelDouble);
      host::requestRepaint();
      break;
    case StateMoving0:
    case StateMoving1:
      enterMoving(g, newState, oldState);
      break;
    case StateDoubled0:
    case StateDoubled1:
      enterDoubled(g, newState);
      break;
    case StateRobotDone:
      enterRobotDone(g);
      break;
    default:
      host::requestRepaint();
      break;
  }
}

void offerDouble(Session& g) {
  if (!mayDouble(g)) return;
  if (g.storeMatches) logDouble(g);
  if (g.match.state == StateOnRoll0)
    enterState(g, StateDoubled0);
  else if (g.match.state == StateOnRoll1)
    enterState(g, StateDoubled1);
}

void acceptDouble(Session& g) {
  if (g.storeMatches) logTake(g);
  takeCube(g);
  g.match.doublePoint = DoublePointAfterTake;
  enterState(g, g.match.current.side == 0 ? StateMoving0 : StateMoving1);
}

void endTurn(Session& g) {
  const int side = g.match.current.side;
  if (g.match.state == StateRobotDone) {
    g.match.openingRoll = 0;
    if (g.match.current.borneOff[side] >= 15)
      gameOver(g, host::mainWindow(), side, false, false);
    else
      enterState(g, side == 1 ? StateOnRoll0 : StateOnRoll1);
    return;
  }
  if (g.storeMatches) logTurnEnd(g);
  if (g.match.current.borneOff[0] >= 15) {
    gameOver(g, host::mainWindow(), 0, false, false);
  } else if (g.match.current.borneOff[1] >= 15) {
    gameOver(g, host::mainWindow(), 1, false, false);
  } else {
    enterState(g, g.match.state == StateMoving0 ? StateOnRoll1 : StateOnRoll0);
  }
}

void undoMove(Session& g) {
  setStatusText(g, u"");
  forgetTurnMoves(g);
  copyPositionForSide(g.match.current, g.match.turnStart);
  g.match.moveStep = 0;
  g.markerOn = 0;
  setLeftSoftKey(g, g.match.current.dice[0] != g.match.current.dice[1] ? LabelSwitch
                                                           : LabelBlank);
  placeCaret(g);
  host::requestRepaint();
}

void playOut(Session& g) {
  // Both sides robots already (a second Play Out) must not overwrite the
  // user's choice.
  if (!(g.match.options.robot[0] && g.match.options.robot[1])) {
    g.match.options.savedRobot[0] = g.match.options.robot[0];
    g.match.options.savedRobot[1] = g.match.options.robot[1];
  }
  g.match.options.robot[0] = g.match.options.robot[1] = 1;
  // A running robot turn or animation simply goes on; the flags are read
  // when it hands back.
  if (g.match.state == StateThinking || g.match.state == StateAnimating) return;
  if (g.match.state == StateMoving0 || g.match.state == StateMoving1) undoMove(g);
  const int remembered = g.match.state;
  g.match.state = StateReenter;
  enterState(g, remembered);
}

void restoreRobotFlags(Session& g) {
  if (g.match.options.robot[0] && g.match.options.robot[1]) {
    g.match.options.robot[0] = g.match.options.savedRobot[0];
    g.match.options.robot[1] = g.match.options.savedRobot[1];
  }
}

void startNewGame(Session& g) {
  if (g.storeMatches) logGameStart(g);
  setStartPosition(g.match.current, g.match.options.nackgammon != 0);
  g.markerOn = 0;
  g.match.robotDice[0] = g.match.robotDice[1] = 0;
  g.match.doublePoint = InitialDoublePoint;
  restoreRobotFlags(g);
  g.match.openingRoll = 1;
  g.match.state = StateNoGame;
  enterState(g, nextRandom() % 2 == 1 ? StateOnRoll0 : StateOnRoll1);
}

void startNewMatch(Session& g, host::Owner, int length) {
  g.match.matchLength = static_cast<std::int16_t>(length);
  startMatchLog(g);
  startNewGame(g);
}
