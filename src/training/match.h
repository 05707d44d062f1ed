// Cubeless money games between the engine's players: the game's robot at a
// skill, the linear benchmark player and a random mover.
#pragma once

#include <ostream>
#include <string>

#include "core/robot/robot.h"
#include "core/rules/position.h"

namespace nuvra::training {
using namespace nuvra::core;

enum class MatchPlayerKind { Robot, Pubeval, Random };

struct MatchPlayer {
  MatchPlayerKind kind;
  int skill;  // robots only: 0..9, or ExpertLevel
};

// "robot:SKILL", "robot:expert", "pubeval" or "random".
bool parseMatchPlayer(const std::string& text, MatchPlayer& player);

struct MatchResult {
  int games;
  double pointsA;    // total points won by A (negative: lost)
  double sumSquares; // of the points of each game
  int winsA;
  double mean() const { return games > 0 ? pointsA / games : 0.0; }
  double standardError() const;
};

// Plays `games` games with the dice of the program's generator (reproducible
// after resetRandom). The robot players search with `robot`, whose weights
// the caller has loaded.
MatchResult playMatch(Robot& robot, const MatchPlayer& a, const MatchPlayer& b, int games);

// match A B N: one line with A's points per game and its standard error,
// the robot players searching with `robot`. Returns 0, or 2 for players or
// a count it can't read.
int runMatchCommand(Robot& robot, const std::string& a, const std::string& b,
                    const std::string& n, std::ostream& out);

}  // namespace nuvra::training
