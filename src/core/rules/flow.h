// The state machine that leads a game from roll to roll. It changes only the
// Match; everything else that follows a step of the game (the log, the
// animation, the prompts, the robot's turn, the questions to the player)
// hears of it through FlowEvents.
#pragma once

#include <string>
#include <vector>

#include "core/robot/net/evaluator.h"
#include "core/rules/match.h"
#include "core/rules/position.h"

namespace nuvra::core {

// Where the cube lies or flies to.
enum CubePlace { CubeCentred, CubeOwnedBy0, CubeOwnedBy1, CubeOfferedBy0, CubeOfferedBy1 };

// What the player on turn may do besides the obvious step.
enum FlowPrompt { PromptDouble, PromptPass, PromptSwitch, PromptUndo };

enum class FlowSound { Dice, Cube };

// How a game ended and what comes next: the text of the "Game over" box and
// the choices it offers (none: the box only says it). The score stays as the
// game left it until the answer is given to finishGame.
struct GameEnding {
  std::u16string text;
  std::vector<std::u16string> choices;
  bool matchWon = false;
  bool nextCrawford = false;
};

// The flow calls these in the order the steps happen. The questions are
// answered at once; everything else is a notice.
struct FlowEvents {
  // A command is replacing the game: the step must not go on.
  virtual bool stopRequested() = 0;
  // The robot's decisions, for the side the match shows on turn.
  virtual bool robotDoubles() = 0;
  virtual bool robotTakes() = 0;
  virtual bool robotResigns() = 0;
  // The evaluator that judges what a resignation concedes (a gammon or
  // backgammon counts only while it is still a danger); null: none.
  virtual Evaluator* resignationJudge() = 0;

  // Any state is about to be entered (the old prompts go).
  virtual void stateEntering(int oldState, int newState) = 0;
  virtual void matchStarting() = 0;
  virtual void gameStarting() = 0;
  virtual void doubleOffered() = 0;
  virtual void doubleTaken() = 0;
  virtual void doublePassed() = 0;
  // The cube flies; the match is in StateAnimating until it lands, then
  // enters afterAnimState.
  virtual void cubeMoves(CubePlace from, CubePlace to) = 0;
  // The dice are about to be rolled, and have been.
  virtual void rolling() = 0;
  virtual void diceRolled() = 0;
  virtual void sound(FlowSound cue) = 0;
  // The side on turn has no move.
  virtual void noMove() = 0;
  virtual void turnEnded() = 0;
  // The match waits `ms` in StateAnimating, then enters afterAnimState.
  virtual void pause(int ms) = 0;
  // The robot's worker is to choose and play the move (StateThinking).
  virtual void robotTurnStarts() = 0;
  // A person is to move the checkers.
  virtual void personMoves() = 0;
  virtual void prompt(FlowPrompt what) = 0;
  // The turn's moves are about to be taken back, and have been.
  virtual void undoing() = 0;
  virtual void undone() = 0;
  // Before the score changes.
  virtual void gameEnded(int winner, int points) = 0;
  // The board shows the game as it ended; the player is to answer `ending`
  // (then finishGame), possibly later.
  virtual void gameOver(const GameEnding& ending) = 0;
  // Anything shown may have changed.
  virtual void changed() = 0;

 protected:
  ~FlowEvents() = default;
};

// The match as it is before the first game is chosen.
void initMatch(Match& match);
void enterState(Match& match, FlowEvents& events, int newState);
bool mayDouble(const Match& match);
void offerDouble(Match& match, FlowEvents& events);
void acceptDouble(Match& match, FlowEvents& events);
void endTurn(Match& match, FlowEvents& events);
void undoMove(Match& match, FlowEvents& events);
void playOut(Match& match, FlowEvents& events);
void restoreRobotFlags(Match& match);
void startNewGame(Match& match, FlowEvents& events);
void startNewMatch(Match& match, FlowEvents& events, int length);

// Cube after a take: twice the old value, owned by the taker.
void takeCube(Match& match);

}  // namespace nuvra::core
