// The one game and match record, and the state machine that leads a game
// from roll to roll.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"
#include "core/robot/net/evaluator.h"
#include "core/rules/position.h"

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
enum RankedBy : std::uint8_t { RankedOnePly = 0, RankedLookAhead = 1, RankedExact = 2 };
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

struct Game {
  Position current;
  Position turnStart;
  std::int32_t state;
  std::int32_t afterAnimState;
  std::int32_t moveStep;
  std::int32_t caret;
  std::uint8_t openingRoll;
  char16_t statusText[32];
  char16_t pathBuffer[260];
  // Evaluations change only the evaluator's work areas, under its own lock.
  mutable Evaluator evaluator;
  char16_t messageText[416];
  GameOptions options;
  std::int16_t matchLength;
  std::int16_t newMatchLength;
  std::int16_t scores[2];
  std::uint8_t crawfordGame;

  // The robot's cube thresholds (money play) and match-play results.
  float doublePoint;
  float tooGoodPoint;
  float takePoint;
  double responseEquity;
  double doubleEquity;
  double noDoubleEquity;
  std::uint8_t alreadyForMatch;
  double takeEquity;
  double passEquity;

  // The marker disc on the slot the robot's moving checker has just left.
  std::int32_t markerOn;
  std::int32_t markerPoint;
  std::int32_t markerSlot;

  // The robot's move search. robotStop is raised by the window's thread to
  // end a running robot turn, so it is atomic.
  std::atomic<std::uint8_t> robotStop;
  SingleMove searchPath[4];
  std::int32_t searchDice[4];
  SingleMove bestPlay[4];
  std::int32_t searchLimit;
  std::int32_t playFound;
  double bestEquity;
  Position prefixPosition;
  Position depthPositions[4];

  // The Expert level: a desktop setting that applies with skill 9 (the
  // options file has no room for it). Its look-ahead takes the best
  // `expertCandidates` plays at one ply within `expertMargin` of the best;
  // its last choice ranks the best few plays for the Hint.
  std::uint8_t robotExpert;
  std::int32_t expertCandidates;
  double expertMargin;
  RankedPlay rankedPlays[MaxRankedPlays];
  std::int32_t rankedCount;

  // Animation.
  std::int32_t movingX;
  std::int32_t movingY;
  std::int32_t animFromX;
  std::int32_t animFromY;
  std::int32_t animToX;
  std::int32_t animToY;
  double animStep;
  double animProgress;
  std::uint8_t animActive;

  // Match log.
  std::uint8_t storeMatches;
  host::File logFile;
  // Set when a piece could not be written whole (a full disk); the game
  // goes on, and whoever must know (autoplay) looks here.
  std::uint8_t logWriteFailed;
  std::int32_t logGameNumber;
  std::int32_t logMoveNumber;
  char logMoveText[32];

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

  // Threads: see rules/threads.h for the game lock that guards this record.
};

// The one game of the program.
extern Game game;

void initGame(Game& game);
void enterState(Game& game, int newState);
int rollDie(Game& game);
bool mayDouble(const Game& game);
void offerDouble(Game& game);
void acceptDouble(Game& game);
void endTurn(Game& game);
void undoMove(Game& game);
void playOut(Game& game);
void restoreRobotFlags(Game& game);
void startNewGame(Game& game);
void startNewMatch(Game& game, host::Owner owner, int length);

// Sets the status text shown on the board ("" to clear).
void setStatusText(Game& game, const char16_t* text);

// Cube after a take: twice the old value, owned by the taker.
void takeCube(Game& game);
