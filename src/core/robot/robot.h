// The robot: it chooses plays, ranks them for the Hint, estimates
// positions and answers the cube and resignation questions, for any
// position, any dice and any level, on a Robot record the caller owns.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/robot/net/evaluator.h"
#include "core/rules/match.h"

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

  // The move search. robotStop is raised by another thread to end a
  // running search, so it is atomic.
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

// Clears the robot as at program start: no decision made, the Expert off
// with its usual look-ahead, and an evaluator with zero networks (the
// caller loads the weights).
void initRobot(Robot& robot);

// The level the robot plays at in `match`: the skill option, or
// ExpertLevel when the Expert level is chosen and the skill is 9.
int robotLevel(const Robot& robot, const Match& match);

// The robot's estimate for `side`, about to roll on `pos`, at `level`:
// below Expert the evaluator's (with the evaluator's noise), at Expert the
// average over that side's 21 rolls of its best play a roll ahead, with
// the bear-off table's winning chance in bear-off races. Returns the
// cubeless equity and leaves the five probabilities in `out`. The caller
// holds the evaluator's lock.
double robotEstimate(Robot& robot, int level, const Position& pos, int side,
                     double out[NetOutputs]);

// Builds the bear-off table on a thread of its own unless it is built:
// the Expert needs it, and building it takes about a second, which no
// decision of the Expert (some are made on the window's thread) should
// wait for. Called when the Expert level is chosen and at start-up.
void prepareExpert();

// Chooses the play for `root`'s dice: `root` is the position to move from,
// `turnStart` the position at the start of the turn (the same unless some
// moves are already made), `level` the robot's level (0..9 or
// ExpertLevel): the bearing-off rules, else the search that the level
// asks for. Leaves the play in robot.bestPlay (moves with die 0 are
// unused), robot.playFound and robot.bestEquity, and swaps `root`'s dice
// when the play uses them in the other order. Holds the evaluator's lock
// while it searches; a raised robot.robotStop ends it with nothing found.
void choosePlay(Robot& robot, Position& root, const Position& turnStart, int level);

// The Expert's best few plays for `root`'s dice, best first, as the Hint
// shows them: fills `ranked` and returns how many there are (0 when
// nothing can be played). The Expert's own choice leaves the same ranking
// in robot.rankedPlays.
int rankPlays(Robot& robot, const Position& root, RankedPlay ranked[MaxRankedPlays]);

// The Expert's choice, as choosePlay: every distinct play is valued at one
// ply, the best few a roll further ahead, and the best of those is played;
// in bear-off races the table's exact winning chances decide. Also ranks
// the best few plays in robot.rankedPlays.
void expertPlay(Robot& robot, Position& root);

// The bearing-off rolls the robot plays by fixed rules, without evaluating:
// true when a rule applies to `root` with dice `a`, `b` (signed like the
// position's dice), and then `play` holds the rule's play.
bool ruleBearOff(Position& root, int a, int b, SingleMove play[4]);
