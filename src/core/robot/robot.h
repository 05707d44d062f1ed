// The robot's move choice: a worker thread that searches the plays of a
// roll, plays the best one on the board and hands back to the game flow.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/robot/net/evaluator.h"
#include "core/rules/match.h"

struct Session;

// The robot: its evaluator, its cube thresholds and what its last decisions
// found, and the work area of its move search.
struct Robot {
  // Evaluations change only the evaluator's work areas, under its own lock.
  mutable Evaluator evaluator;

  // The cube thresholds (money play) and match-play results.
  float tooGoodPoint;
  float takePoint;
  double responseEquity;
  double doubleEquity;
  double noDoubleEquity;
  std::uint8_t alreadyForMatch;
  double takeEquity;
  double passEquity;

  // The move search. robotStop is raised by the window's thread to end a
  // running robot turn, so it is atomic.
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
};

// The robot's levels: skills 0..9, and the Expert level above them.
constexpr int ExpertLevel = 10;
// The Expert's look-ahead: the plays it looks a roll further at are the
// best few at one ply, at most this many and within this margin of the
// best (chosen by measurement, see docs/training.md).
constexpr int ExpertCandidates = 8;
constexpr double ExpertMargin = 0.32;

// The level the robot plays at: the skill option, or ExpertLevel when the
// Expert level is chosen and the skill is 9.
int robotLevel(const Session& game);

// The robot's estimate for `side`, about to roll on `pos`, at its level:
// below Expert the evaluator's (with the skill's noise), at Expert the
// average over that side's 21 rolls of its best play a roll ahead, with
// the bear-off table's winning chance in bear-off races. Returns the
// cubeless equity and leaves the five probabilities in `out`. The caller
// holds the evaluator's lock.
double robotEstimate(Session& game, const Position& pos, int side, double out[NetOutputs]);

// Builds the bear-off table on a worker of its own unless it is built:
// the Expert needs it, and building it takes about a second, which no
// decision of the Expert (some are made on the window's thread) should
// wait for. Called when the Expert level is chosen and at start-up.
void prepareExpert(Session& game);

// Starts the worker for the side to move. The caller holds the game lock
// and has set state 7 and the "Thinking" status.
void startRobotTurn(Session& game);
// The worker's procedure: chooses the play, plays it with animation and
// enters state 8.
void robotTurn(Session& game);

// Chooses the play for the dice of game.match.current, which must be the side to
// move's turn start (game.match.turnStart the same position): the bearing-off
// rules, else the search that robotSkill asks for. Leaves the play in
// game.robot.bestPlay (moves with die 0 are unused), game.robot.playFound and
// game.robot.bestEquity, and swaps the dice of game.match.current when the play uses
// them in the other order. Plays nothing and takes no game lock; it holds
// the evaluator's lock while it searches.
void findRobotPlay(Session& game);

// The same choice on positions the caller owns: `root` is the position to
// move from (its dice may be swapped as above), `turnStart` the position
// at the start of the turn, `level` the robot's level (0..9 or
// ExpertLevel).
void choosePlay(Session& game, Position& root, const Position& turnStart, int level);

// The Expert's choice, as choosePlay: every distinct play is valued at one
// ply, the best few a roll further ahead, and the best of those is played;
// in bear-off races the table's exact winning chances decide. Also ranks
// the best few plays in game.robot.rankedPlays for the Hint.
void expertPlay(Session& game, Position& root);

// The bearing-off rolls the robot plays by fixed rules, without evaluating:
// true when a rule applies to `root` with dice `a`, `b` (signed like the
// position's dice), and then `play` holds the rule's play.
bool ruleBearOff(Position& root, int a, int b, SingleMove play[4]);

// One step of the depth-first search over the single moves of the roll,
// from `pos` at `depth` (0..4). Works on game.robot.searchPath, searchDice,
// searchLimit, bestPlay, playFound, bestEquity and depthPositions; the
// turn start is game.match.turnStart.
void searchPlays(Session& game, int depth, Position& pos);
