// The game flow: every change in the course of a game goes through
// enterState.
#include <cstring>

#include "app/session/animation.h"
#include "app/view/layout.h"
#include "core/formats/match_log.h"
#include "app/input/prompts.h"
#include "core/robot/cube.h"
#include "core/robot/robot.h"
#include "core/rules/flow.h"
#include "core/rules/game_end.h"
#include "core/rules/text.h"
#include "app/session/threads.h"

Game game;

namespace {

constexpr float InitialDoublePoint = 0.36f;
constexpr float DoublePointAfterTake = 0.42f;

bool isRobot(const Game& g, int side) { return g.options.robot[side] != 0; }

void clearDice(Position& pos) { pos.dice[0] = pos.dice[1] = 0; }

// Cube flight from one boardAnchor place to another; the flow enters
// state 9 and then `after` when it lands.
void animateCube(Game& g, Anchor from, Anchor to, int after) {
  g.animFromX = from.x;
  g.animFromY = from.y;
  g.animToX = to.x;
  g.animToY = to.y;
  g.afterAnimState = after;
  startCubeAnimation(g);
}

// The robot's roll stays on the board after its turn, until the other
// side rolls.
void keepRobotDice(Game& g) {
  g.robotDice[0] = g.current.dice[0];
  g.robotDice[1] = g.current.dice[1];
}

void enterTurnStart(Game& g, int& newState) {
  const int side = newState == StateOnRoll0 ? 0 : 1;
  const int moving = side == 0 ? StateMoving0 : StateMoving1;
  setSideToMove(g.current, side);
  clearDice(g.current);
  const bool may = mayDouble(g);
  if ((!may && g.options.autoRoll) || g.openingRoll) {
    newState = moving;
  } else if (isRobot(g, side)) {
    if (!may || !decideDouble(g)) {
      newState = moving;
    } else {
      if (g.storeMatches) logDouble(g);
      int fromSlot = g.current.cube == 0 ? SlotCentre
                                         : (side == 0 ? SlotCubeP2 : SlotCubeP1);
      animateCube(g, boardAnchor(AnchorBar, fromSlot),
                  boardAnchor(side == 0 ? OfferLeft : OfferRight, SlotCentre),
                  side == 0 ? StateDoubled0 : StateDoubled1);
      newState = StateAnimating;
    }
  }
}

void enterMoving(Game& g, int newState, int oldState) {
  Position& pos = g.current;
  const int side = newState == StateMoving0 ? 0 : 1;
  setSideToMove(pos, side);
  if (isRobot(g, side) && g.options.robotResigns && decideResign(g)) {
    resign(g, host::mainWindow());
    return;
  }
  host::seedRandom(host::tickCount());
  // The robot's last roll gives way to this one.
  g.robotDice[0] = g.robotDice[1] = 0;
  const bool keptDice = oldState == StateReenter && pos.dice[0] != 0;
  if (!keptDice) {
    do {
      pos.dice[0] = rollDie(g) * pos.sign;
      pos.dice[1] = rollDie(g) * pos.sign;
    } while (g.openingRoll && pos.dice[0] == pos.dice[1]);
    if (g.storeMatches) logRoll(g);
  }
  if (g.options.soundOn && (!keptDice || newState == StateMoving0))
    playCue(g, CueDice);
  g.moveStep = 0;
  copyPositionForSide(g.turnStart, pos);
  if (cannotMove(g, pos)) {
    setStatusText(g, u"Can't move");
    if (isRobot(g, side)) {
      keepRobotDice(g);
      if (g.storeMatches) logTurnEnd(g);
      g.afterAnimState = side == 1 ? StateOnRoll0 : StateOnRoll1;
      g.state = StateAnimating;
      host::requestRepaint();
      g.animProgress = 1.1;
      g.animActive = 1;
      host::startTimer(1000);
    }
  } else if (isRobot(g, side)) {
    g.hintPlaying = 0;
    g.state = StateThinking;
    setStatusText(g, u"Thinking");
    host::requestRepaint();
    startRobotTurn(g);
  } else {
    if (pos.dice[0] != pos.dice[1]) setLeftSoftKey(g, LabelSwitch);
    placeCaret(g);
  }
  host::requestRepaint();
}

void enterDoubled(Game& g, int newState) {
  Position& pos = g.current;
  const int doubler = newState == StateDoubled0 ? 0 : 1;
  const int taker = 1 - doubler;
  if (pos.side != doubler) {
    setSideToMove(pos, doubler);
    clearDice(pos);
  }
  if (g.options.soundOn) playCue(g, CueCube);
  if (!isRobot(g, taker)) {
    setLeftSoftKey(g, LabelPass);
    host::requestRepaint();
    return;
  }
  if (decideTake(g)) {
    if (g.storeMatches) logTake(g);
    g.robotTook = 1;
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

void enterRobotDone(Game& g) {
  const int side = g.current.side;
  const bool hint = g.hintPlaying && !isRobot(g, side);
  g.hintPlaying = 0;
  if (hint) {
    // The worker played a hint for a human, who may accept or undo it.
    setLeftSoftKey(g, LabelUndo);
    g.state = side == 0 ? StateMoving0 : StateMoving1;
  } else {
    g.openingRoll = 0;
    keepRobotDice(g);
    if (g.current.borneOff[side] >= 15) {
      gameOver(g, host::mainWindow(), side, false, false);
    } else {
      enterState(g, side == 0 ? StateOnRoll1 : StateOnRoll0);
    }
  }
  host::requestRepaint();
}

}  // namespace

void setStatusText(Game& g, const char16_t* text) {
  setWideText(g.statusText, std::u16string(text));
}

void takeCube(Game& g) {
  g.current.cube = -2 * (g.current.cube != 0 ? g.current.cube : g.current.sign);
}

void initGame(Game& g) {
  std::memset(&g.current, 0, sizeof g.current);
  std::memset(&g.turnStart, 0, sizeof g.turnStart);
  resetPositionCaches(g.current);
  resetPositionCaches(g.turnStart);
  resetPositionCaches(g.prefixPosition);
  for (Position& p : g.depthPositions) resetPositionCaches(p);
  setSideToMove(g.current, 1);
  setSideToMove(g.turnStart, 1);
  g.state = StateNone;
  g.afterAnimState = 0;
  g.moveStep = 0;
  g.caret = 0;
  g.openingRoll = 0;
  std::memset(g.statusText, 0, sizeof g.statusText);
  std::memset(g.pathBuffer, 0, sizeof g.pathBuffer);
  std::memset(g.messageText, 0, sizeof g.messageText);
  std::memset(&g.options, 0, sizeof g.options);
  g.matchLength = g.newMatchLength = 0;
  g.scores[0] = g.scores[1] = 0;
  g.crawfordGame = 0;
  g.doublePoint = InitialDoublePoint;
  g.tooGoodPoint = g.takePoint = 0.0f;
  g.responseEquity = g.doubleEquity = g.noDoubleEquity = 0.0;
  g.alreadyForMatch = 0;
  g.takeEquity = g.passEquity = 0.0;
  g.markerOn = g.markerPoint = g.markerSlot = 0;
  g.robotStop = 0;
  std::memset(g.searchPath, 0, sizeof g.searchPath);
  std::memset(g.searchDice, 0, sizeof g.searchDice);
  std::memset(g.bestPlay, 0, sizeof g.bestPlay);
  g.searchLimit = g.playFound = 0;
  g.bestEquity = 0.0;
  g.robotExpert = 0;
  g.expertCandidates = ExpertCandidates;
  g.expertMargin = ExpertMargin;
  std::memset(g.rankedPlays, 0, sizeof g.rankedPlays);
  g.rankedCount = 0;
  g.movingX = g.movingY = 0;
  g.animFromX = g.animFromY = g.animToX = g.animToY = 0;
  g.animStep = g.animProgress = 0.0;
  g.animActive = 0;
  g.storeMatches = 0;
  g.logFile = host::InvalidFile;
  g.logWriteFailed = 0;
  g.logGameNumber = g.logMoveNumber = 0;
  std::memset(g.logMoveText, 0, sizeof g.logMoveText);
  std::memset(g.resultText, 0, sizeof g.resultText);
  g.resultBoxOpen = 0;
  g.robotDice[0] = g.robotDice[1] = 0;
  g.robotTook = 0;
  g.hintPlaying = 0;
  Evaluator& ev = g.evaluator;
  std::memset(&ev.contactNet, 0, sizeof ev.contactNet);
  std::memset(&ev.raceNet, 0, sizeof ev.raceNet);
  std::memset(ev.hiddenSum, 0, sizeof ev.hiddenSum);
  std::memset(ev.hidden, 0, sizeof ev.hidden);
  std::memset(ev.outputSum, 0, sizeof ev.outputSum);
  std::memset(ev.inputs, 0, sizeof ev.inputs);
  std::memset(ev.outputs, 0, sizeof ev.outputs);
  initEvaluator(ev);
}

int rollDie(Game&) { return host::nextRandom() % 6 + 1; }

bool mayDouble(const Game& g) {
  if (g.crawfordGame) return false;
  if (g.matchLength == 1) return false;
  if (!g.options.cubeInUse) return false;
  const Position& pos = g.current;
  if (pos.cube != 0 && pos.cube * pos.sign <= 0) return false;
  if (g.matchLength > 0) {
    int value = pos.cube == 0 ? 1 : (pos.cube < 0 ? -pos.cube : pos.cube);
    if (g.scores[pos.side] + value >= g.matchLength) return false;
  }
  return true;
}

void enterState(Game& g, int newState) {
  if (g.robotStop) {
    g.state = StateNoGame;
    return;
  }
  setStatusText(g, u"");
  setLeftSoftKey(g, LabelBlank);
  // A game goes on or begins: the last one's result is history.
  if (newState != StateNoGame) g.resultText[0] = 0;
  const int oldState = g.state;
  if (oldState == StateMoving0 || oldState == StateMoving1 ||
      oldState == StateRobotDone) {
    g.markerOn = 0;
    g.openingRoll = 0;
  }
  if (oldState == StateThinking) g.moveStep = MoveStepDone;
  // A loaded game or a change of players starts afresh from what the
  // position holds.
  if (oldState == StateReenter) {
    g.robotTook = 0;
    g.robotDice[0] = g.robotDice[1] = 0;
  }
  if (newState == StateOnRoll0 || newState == StateOnRoll1) {
    g.robotTook = 0;
    enterTurnStart(g, newState);
  }
  g.state = newState;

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

void offerDouble(Game& g) {
  if (!mayDouble(g)) return;
  if (g.storeMatches) logDouble(g);
  if (g.state == StateOnRoll0)
    enterState(g, StateDoubled0);
  else if (g.state == StateOnRoll1)
    enterState(g, StateDoubled1);
}

void acceptDouble(Game& g) {
  if (g.storeMatches) logTake(g);
  takeCube(g);
  g.doublePoint = DoublePointAfterTake;
  enterState(g, g.current.side == 0 ? StateMoving0 : StateMoving1);
}

void endTurn(Game& g) {
  const int side = g.current.side;
  if (g.state == StateRobotDone) {
    g.openingRoll = 0;
    if (g.current.borneOff[side] >= 15)
      gameOver(g, host::mainWindow(), side, false, false);
    else
      enterState(g, side == 1 ? StateOnRoll0 : StateOnRoll1);
    return;
  }
  if (g.storeMatches) logTurnEnd(g);
  if (g.current.borneOff[0] >= 15) {
    gameOver(g, host::mainWindow(), 0, false, false);
  } else if (g.current.borneOff[1] >= 15) {
    gameOver(g, host::mainWindow(), 1, false, false);
  } else {
    enterState(g, g.state == StateMoving0 ? StateOnRoll1 : StateOnRoll0);
  }
}

void undoMove(Game& g) {
  setStatusText(g, u"");
  forgetTurnMoves(g);
  copyPositionForSide(g.current, g.turnStart);
  g.moveStep = 0;
  g.markerOn = 0;
  setLeftSoftKey(g, g.current.dice[0] != g.current.dice[1] ? LabelSwitch
                                                           : LabelBlank);
  placeCaret(g);
  host::requestRepaint();
}

void playOut(Game& g) {
  // Both sides robots already (a second Play Out) must not overwrite the
  // user's choice.
  if (!(g.options.robot[0] && g.options.robot[1])) {
    g.options.savedRobot[0] = g.options.robot[0];
    g.options.savedRobot[1] = g.options.robot[1];
  }
  g.options.robot[0] = g.options.robot[1] = 1;
  // A running robot turn or animation simply goes on; the flags are read
  // when it hands back.
  if (g.state == StateThinking || g.state == StateAnimating) return;
  if (g.state == StateMoving0 || g.state == StateMoving1) undoMove(g);
  const int remembered = g.state;
  g.state = StateReenter;
  enterState(g, remembered);
}

void restoreRobotFlags(Game& g) {
  if (g.options.robot[0] && g.options.robot[1]) {
    g.options.robot[0] = g.options.savedRobot[0];
    g.options.robot[1] = g.options.savedRobot[1];
  }
}

void startNewGame(Game& g) {
  if (g.storeMatches) logGameStart(g);
  setStartPosition(g.current, g.options.nackgammon != 0);
  g.markerOn = 0;
  g.robotDice[0] = g.robotDice[1] = 0;
  g.doublePoint = InitialDoublePoint;
  restoreRobotFlags(g);
  g.openingRoll = 1;
  g.state = StateNoGame;
  enterState(g, host::nextRandom() % 2 == 1 ? StateOnRoll0 : StateOnRoll1);
}

void startNewMatch(Game& g, host::Owner, int length) {
  g.matchLength = static_cast<std::int16_t>(length);
  startMatchLog(g);
  startNewGame(g);
}
