// A match in progress: the positions, the state of the game flow, the
// options and the score. This is what a game file holds, and all the rules
// need to go on from it.
#pragma once

#include <cstdint>

#include "core/rules/position.h"

namespace nuvra::core {

// Game states.
enum GameState : std::int32_t {
  StateNone = 0,
  StateOnRoll0 = 1,     // side 0 on roll, may double
  StateMoving0 = 2,     // side 0 has rolled and is moving
  StateDoubled0 = 3,    // side 0 has doubled, side 1 answers
  StateOnRoll1 = 4,
  StateMoving1 = 5,
  StateDoubled1 = 6,
  StateThinking = 7,    // the worker chooses and plays a move
  StateRobotDone = 8,   // the worker has played a move
  StateAnimating = 9,   // animation or timed pause; then afterAnimState
  StateReenter = 10,    // a state is about to be entered again
  StateNoGame = 99,
};

constexpr int MoveStepDone = 19;

// One checker move: the index it leaves and the signed die; {0, 0} is none.
struct SingleMove {
  std::int32_t from;
  std::int32_t die;
};

// A play the Expert ranked for the Hint: its moves ({0, 0} beyond the
// last), the mover's equity after it, and where that equity comes from.
enum RankedBy : std::uint8_t { RankedOnePly = 0, RankedLookAhead = 1, RankedExact = 2, RankedTwoRolls = 3 };
struct RankedPlay {
  SingleMove moves[4];
  double equity;
  std::uint8_t by;  // RankedBy
};
constexpr int MaxRankedPlays = 5;

struct GameOptions {
  std::uint8_t robot[2];  // by side
  std::uint8_t savedRobot[2];
  std::uint8_t cubeInUse;
  std::uint8_t crawfordRule;
  std::uint8_t jacobyRule;
  std::uint8_t nackgammon;
  std::uint8_t soundOn;
  std::int16_t robotSkill;  // 0..9
  char16_t name[2][10];     // by side, zero-terminated
  std::uint8_t fastAnimation;
  std::uint8_t autoRoll;
  std::uint8_t robotResigns;
};

struct Match {
  Position current;
  Position turnStart;
  std::int32_t state;
  std::int32_t afterAnimState;
  std::int32_t moveStep;
  std::uint8_t openingRoll;
  GameOptions options;
  std::int16_t matchLength;
  std::int16_t newMatchLength;
  std::int16_t scores[2];
  std::uint8_t crawfordGame;
  // The robot's double point in money play: it rises once a double has
  // been taken, and the game file keeps it.
  float doublePoint;
  // The match log's game and move numbers, kept by the game file so that a
  // resumed game's log goes on where it stopped.
  std::int32_t logGameNumber;
  std::int32_t logMoveNumber;

  // How the last game ended ("User wins 2 points and the match"), for the
  // status line while its "Game over" box is up (resultBoxOpen) and, when
  // the player closes the box without starting another, until a game is
  // chosen. Empty while a game is played.
  char16_t resultText[96];
  std::uint8_t resultBoxOpen;

  // The robot's last roll, signed as its side's dice: the board keeps
  // showing it while the other side is on roll and has not rolled yet.
  // 0 when there is none to show.
  std::int32_t robotDice[2];

  // Set when the robot has taken a double, until the doubler's turn ends.
  std::uint8_t robotTook;
  // The worker is playing a move hint for a person, not a robot's own turn
  // (which Play Out's end may leave to a person's side while it runs).
  std::uint8_t hintPlaying;
};

}  // namespace nuvra::core
