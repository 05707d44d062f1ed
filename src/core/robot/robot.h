// The robot: it chooses plays, ranks them for the Hint, estimates
// positions and answers the cube and resignation questions, for any
// position, any dice and any level, on a Robot record the caller owns.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/robot/net/evaluator.h"
#include "core/rules/match.h"

namespace nuvra::core {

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
  // The closest calls of that look (at most `expertDeeper` plays within
  // `expertDeepMargin` of the best a roll ahead) looked at two rolls ahead.
  std::int32_t expertDeeper;
  double expertDeepMargin;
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
constexpr int ExpertDeeper = 2;
constexpr double ExpertDeepMargin = 0.05;

// Clears the robot as at program start: no decision made, the Expert off
// with its usual look-ahead, and an evaluator with zero networks (the
// caller loads the weights).
void initRobot(Robot& robot);

// The level the robot plays at in `match`: the skill option, or
// ExpertLevel when the Expert level is chosen and the skill is 9.
int robotLevel(const Robot& robot, const Match& match);

// The Expert's best few plays for `root`'s dice, best first, as the Hint
// shows them: fills `ranked` and returns how many there are (0 when
// nothing can be played). The Expert's own choice leaves the same ranking
// in robot.rankedPlays.
int rankPlays(Robot& robot, const Position& root, RankedPlay ranked[MaxRankedPlays]);

// Sets `robot` to `level` (0..9 or ExpertLevel): the Expert choice and the
// noise that goes with the level's skill.
void setRobotLevel(Robot& robot, int level);

}  // namespace nuvra::core
