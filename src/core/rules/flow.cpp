// The game flow: every change in the course of a game goes through
// enterState.
#include "core/rules/flow.h"

#include <cstring>

#include "core/rules/game_end.h"
#include "core/rules/random.h"

namespace nuvra::core {

namespace {

// Leads a game through its states, changing the Match and reporting to FlowEvents. Commands such
// as a double, a take or the end of a turn adjust the match and pass a target to enterState, which
// tidies up after the old state, settles where a turn start leads and hands over to that state's
// helper. A helper may enter a further state or park the match in StateAnimating, with
// afterAnimState naming what follows. The side to move must be set before dice or cube change,
// since their signs come from it.
constexpr float InitialDoublePoint = 0.36f;
constexpr float DoublePointAfterTake = 0.42f;

bool isRobot(const Match& m, int side) { return m.options.robot[side] != 0; }

void clearDice(Position& pos) { pos.dice[0] = pos.dice[1] = 0; }

int rollDie() { return nextRandom() % 6 + 1; }

CubePlace ownedBy(int side) { return side == 0 ? CubeOwnedBy0 : CubeOwnedBy1; }
CubePlace offeredBy(int side) { return side == 0 ? CubeOfferedBy0 : CubeOfferedBy1; }

// The cube flies and the flow enters `after` when it lands.
void flyCube(Match& m, FlowEvents& ev, CubePlace from, CubePlace to, int after) {
  // Stored before the event goes out, so that the landing finds its target. Bringing the match
  // into StateAnimating is left to the caller.
  m.afterAnimState = after;
  ev.cubeMoves(from, to);
}

// The robot's roll stays on the board after its turn, until the other
// side rolls.
void keepRobotDice(Match& m) {
  m.robotDice[0] = m.current.dice[0];
  m.robotDice[1] = m.current.dice[1];
}

// Rewrites newState before enterState stores it: it stays on roll while a person has a choice,
// becomes moving when there is none, and StateAnimating when the robot doubles.
void enterTurnStart(Match& m, FlowEvents& ev, int& newState) {
  const int side = newState == StateOnRoll0 ? 0 : 1;
  const int moving = side == 0 ? StateMoving0 : StateMoving1;
  setSideToMove(m.current, side);
  clearDice(m.current);
  const bool may = mayDouble(m);
  // The opening roll is thrown without a chance to double, even where mayDouble allows it.
  if ((!may && m.options.autoRoll) || m.openingRoll) {
    newState = moving;
  } else if (isRobot(m, side)) {
    if (!may || !ev.robotDoubles()) {
      newState = moving;
    } else {
      ev.doubleOffered();
      flyCube(m, ev, m.current.cube == 0 ? CubeCentred : ownedBy(side), offeredBy(side),
              side == 0 ? StateDoubled0 : StateDoubled1);
      newState = StateAnimating;
    }
  }
}

void enterMoving(Match& m, FlowEvents& ev, int newState, int oldState) {
  Position& pos = m.current;
  const int side = newState == StateMoving0 ? 0 : 1;
  setSideToMove(pos, side);
  // Asked before the roll. resign ends in gameOver, which sets StateNoGame, so the rest must not
  // run after it.
  if (isRobot(m, side) && m.options.robotResigns && ev.robotResigns()) {
    resign(m, ev);
    return;
  }
  ev.rolling();
  // The robot's last roll gives way to this one.
  m.robotDice[0] = m.robotDice[1] = 0;
  // Re-entering a turn with dice on the board, as Play Out does, keeps the roll.
  const bool keptDice = oldState == StateReenter && pos.dice[0] != 0;
  if (!keptDice) {
    // Dice take the mover's sign: 3 and 1 become -3 and -1 for side 1, so that from - die moves
    // its checkers upwards.
    do {
      pos.dice[0] = rollDie() * pos.sign;
      pos.dice[1] = rollDie() * pos.sign;
    } while (m.openingRoll && pos.dice[0] == pos.dice[1]);
    ev.diceRolled();
  }
  if (!keptDice || newState == StateMoving0) ev.sound(FlowSound::Dice);
  // cannotMove reads moveStep and turnStart, so both have to describe the new turn before it is
  // asked.
  m.moveStep = 0;
  copyPositionForSide(m.turnStart, pos);
  if (cannotMove(m, pos)) {
    ev.noMove();
    if (isRobot(m, side)) {
      keepRobotDice(m);
      ev.turnEnded();
      m.afterAnimState = side == 1 ? StateOnRoll0 : StateOnRoll1;
      m.state = StateAnimating;
      ev.pause(1000);
    }
  } else if (isRobot(m, side)) {
    // A flag left from an earlier hint could make enterRobotDone take this turn for a hint if the
    // side passes to a person meanwhile.
    m.hintPlaying = 0;
    m.state = StateThinking;
    ev.robotTurnStarts();
  } else {
    if (pos.dice[0] != pos.dice[1]) ev.prompt(PromptSwitch);
    ev.personMoves();
  }
  ev.changed();
}

void enterDoubled(Match& m, FlowEvents& ev, int newState) {
  Position& pos = m.current;
  const int doubler = newState == StateDoubled0 ? 0 : 1;
  const int taker = 1 - doubler;
  if (pos.side != doubler) {
    setSideToMove(pos, doubler);
    clearDice(pos);
  }
  ev.sound(FlowSound::Cube);
  if (!isRobot(m, taker)) {
    ev.prompt(PromptPass);
    ev.changed();
    return;
  }
  if (ev.robotTakes()) {
    ev.doubleTaken();
    m.robotTook = 1;
    // The doubler stays the side to move, which takeCube needs for the sign, and rolls once the
    // cube has landed.
    flyCube(m, ev, offeredBy(doubler), ownedBy(taker),
            doubler == 0 ? StateMoving0 : StateMoving1);
    takeCube(m);
    enterState(m, ev, StateAnimating);
  } else {
    ev.doublePassed();
    gameOver(m, ev, doubler, true, false);
  }
}

// The last checker is off: the game is over; otherwise the other side is on
// roll.
void nextTurn(Match& m, FlowEvents& ev, int side) {
  if (m.current.borneOff[side] >= 15)
    gameOver(m, ev, side, false, false);
  else
    enterState(m, ev, side == 0 ? StateOnRoll1 : StateOnRoll0);
}

void enterRobotDone(Match& m, FlowEvents& ev) {
  const int side = m.current.side;
  // Play Out may have given the person's side to the robot while the hint ran; the move then
  // counts as the robot's own turn.
  const bool hint = m.hintPlaying && !isRobot(m, side);
  m.hintPlaying = 0;
  if (hint) {
    // The worker played a hint for a person, who may accept or undo it.
    ev.prompt(PromptUndo);
    m.state = side == 0 ? StateMoving0 : StateMoving1;
  } else {
    m.openingRoll = 0;
    // Has to precede nextTurn, because the next turn start clears the current dice.
    keepRobotDice(m);
    nextTurn(m, ev, side);
  }
  ev.changed();
}

}  // namespace

// Call it while the doubler is still the side to move. Positive values belong to side 0, negative
// ones to side 1: side 0 doubling a centred cube gives -2, and redoubling its own 2 gives -4.
void takeCube(Match& m) {
  m.current.cube = -2 * (m.current.cube != 0 ? m.current.cube : m.current.sign);
}

void initMatch(Match& m) {
  std::memset(&m.current, 0, sizeof m.current);
  std::memset(&m.turnStart, 0, sizeof m.turnStart);
  // A zeroed contactState would read as a computed "no contact", so the caches need their unknown
  // marks.
  resetPositionCaches(m.current);
  resetPositionCaches(m.turnStart);
  setSideToMove(m.current, 1);
  setSideToMove(m.turnStart, 1);
  m.state = StateNone;
  m.afterAnimState = 0;
  m.moveStep = 0;
  m.openingRoll = 0;
  std::memset(&m.options, 0, sizeof m.options);
  m.matchLength = m.newMatchLength = 0;
  m.scores[0] = m.scores[1] = 0;
  m.crawfordGame = 0;
  m.doublePoint = InitialDoublePoint;
  m.logGameNumber = m.logMoveNumber = 0;
  std::memset(m.resultText, 0, sizeof m.resultText);
  m.resultBoxOpen = 0;
  m.robotDice[0] = m.robotDice[1] = 0;
  m.robotTook = 0;
  m.hintPlaying = 0;
}

bool mayDouble(const Match& m) {
  if (m.crawfordGame) return false;
  if (m.matchLength == 1) return false;
  if (!m.options.cubeInUse) return false;
  const Position& pos = m.current;
  if (pos.cube != 0 && pos.cube * pos.sign <= 0) return false;
  if (m.matchLength > 0) {
    int value = pos.cube == 0 ? 1 : (pos.cube < 0 ? -pos.cube : pos.cube);
    // A cube that already wins the match cannot be turned: with 3 points in a match to 5 and the
    // cube at 2, 3 + 2 reaches 5.
    if (m.scores[pos.side] + value >= m.matchLength) return false;
  }
  return true;
}

void enterState(Match& m, FlowEvents& ev, int newState) {
  if (ev.stopRequested()) {
    m.state = StateNoGame;
    return;
  }
  const int oldState = m.state;
  ev.stateEntering(oldState, newState);
  // A game goes on or begins: the last one's result is history.
  if (newState != StateNoGame) m.resultText[0] = 0;
  // Going from on roll to moving keeps the flag, which enterMoving needs to reject an opening
  // double.
  if (oldState == StateMoving0 || oldState == StateMoving1 || oldState == StateRobotDone)
    m.openingRoll = 0;
  if (oldState == StateThinking) m.moveStep = MoveStepDone;
  // A loaded game or a change of players starts afresh from what the
  // position holds.
  if (oldState == StateReenter) {
    m.robotTook = 0;
    m.robotDice[0] = m.robotDice[1] = 0;
  }
  if (newState == StateOnRoll0 || newState == StateOnRoll1) {
    m.robotTook = 0;
    // May change newState, so it has to run before the state is stored and the switch picks a
    // helper.
    enterTurnStart(m, ev, newState);
  }
  m.state = newState;

  switch (newState) {
    case StateOnRoll0:
    case StateOnRoll1:
      if (mayDouble(m)) ev.prompt(PromptDouble);
      ev.changed();
      break;
    case StateMoving0:
    case StateMoving1:
      enterMoving(m, ev, newState, oldState);
      break;
    case StateDoubled0:
    case StateDoubled1:
      enterDoubled(m, ev, newState);
      break;
    case StateRobotDone:
      enterRobotDone(m, ev);
      break;
    default:
      ev.changed();
      break;
  }
}

// The cube keeps its value until the take, so a pass is counted at the old stake.
void offerDouble(Match& m, FlowEvents& ev) {
  if (!mayDouble(m)) return;
  ev.doubleOffered();
  if (m.state == StateOnRoll0)
    enterState(m, ev, StateDoubled0);
  else if (m.state == StateOnRoll1)
    enterState(m, ev, StateDoubled1);
}

void acceptDouble(Match& m, FlowEvents& ev) {
  ev.doubleTaken();
  takeCube(m);
  m.doublePoint = DoublePointAfterTake;
  enterState(m, ev, m.current.side == 0 ? StateMoving0 : StateMoving1);
}

void endTurn(Match& m, FlowEvents& ev) {
  if (m.state == StateRobotDone) {
    m.openingRoll = 0;
    nextTurn(m, ev, m.current.side);
    return;
  }
  ev.turnEnded();
  if (m.current.borneOff[0] >= 15) {
    gameOver(m, ev, 0, false, false);
  } else if (m.current.borneOff[1] >= 15) {
    gameOver(m, ev, 1, false, false);
  } else {
    // A state other than StateMoving0 passes the turn to side 0, so call this in a moving state or
    // StateRobotDone.
    enterState(m, ev, m.state == StateMoving0 ? StateOnRoll1 : StateOnRoll0);
  }
}

void undoMove(Match& m, FlowEvents& ev) {
  ev.undoing();
  copyPositionForSide(m.current, m.turnStart);
  m.moveStep = 0;
  if (m.current.dice[0] != m.current.dice[1]) ev.prompt(PromptSwitch);
  ev.undone();
}

void playOut(Match& m, FlowEvents& ev) {
  // Both sides robots already (a second Play Out) must not overwrite the
  // user's choice.
  if (!(m.options.robot[0] && m.options.robot[1])) {
    m.options.savedRobot[0] = m.options.robot[0];
    m.options.savedRobot[1] = m.options.robot[1];
  }
  m.options.robot[0] = m.options.robot[1] = 1;
  // A running robot turn or animation simply goes on; the flags are read
  // when it hands back.
  if (m.state == StateThinking || m.state == StateAnimating) return;
  // enterMoving makes the current board the new turn start and grants the full roll again, so
  // moves already made must be taken back first.
  if (m.state == StateMoving0 || m.state == StateMoving1) undoMove(m, ev);
  const int remembered = m.state;
  // Makes enterState run the same state anew under the changed robot flags, with a moving state
  // keeping its dice.
  m.state = StateReenter;
  enterState(m, ev, remembered);
}

void restoreRobotFlags(Match& m) {
  if (m.options.robot[0] && m.options.robot[1]) {
    m.options.robot[0] = m.options.savedRobot[0];
    m.options.robot[1] = m.options.savedRobot[1];
  }
}

void startNewGame(Match& m, FlowEvents& ev) {
  ev.gameStarting();
  setStartPosition(m.current, m.options.nackgammon != 0);
  m.robotDice[0] = m.robotDice[1] = 0;
  m.doublePoint = InitialDoublePoint;
  restoreRobotFlags(m);
  m.openingRoll = 1;
  // With a moving state left here, enterState would clear openingRoll at once and the first roll
  // could be a double.
  m.state = StateNoGame;
  enterState(m, ev, nextRandom() % 2 == 1 ? StateOnRoll0 : StateOnRoll1);
}

void startNewMatch(Match& m, FlowEvents& ev, int length) {
  m.matchLength = static_cast<std::int16_t>(length);
  ev.matchStarting();
  startNewGame(m, ev);
}

}  // namespace nuvra::core
