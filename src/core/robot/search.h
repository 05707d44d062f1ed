// The robot's move choice at skills 0 to 9: a depth-first search over the
// single moves of a roll, and the bearing-off rolls played by rule.
#pragma once

#include <string>

#include "core/robot/robot.h"

namespace nuvra::core {

// Chooses the play for `root`'s dice: `root` is the position to move from,
// `turnStart` the position at the start of the turn (the same unless some
// moves are already made), `level` the robot's level (0..9 or
// ExpertLevel): the bearing-off rules, else the search that the level
// asks for. Leaves the play in robot.bestPlay (moves with die 0 are
// unused), robot.playFound and robot.bestEquity, and swaps `root`'s dice
// when the play uses them in the other order. Holds the evaluator's lock
// while it searches; a raised robot.robotStop ends it with nothing found.
void choosePlay(Robot& robot, Position& root, const Position& turnStart, int level);

// The bearing-off rolls the robot plays by fixed rules, without evaluating:
// true when a rule applies to `root` with dice `a`, `b` (signed like the
// position's dice), and then `play` holds the rule's play.
bool ruleBearOff(Position& root, int a, int b, SingleMove play[4]);

// The robot's play of `pos` (side to move and signed dice set) at `level`,
// through the game's own search; `after` is the position after it. With
// `moves`, the play is appended in the usual notation (" 8/5 6/5").
void chooseRobotPlay(Robot& robot, const Position& pos, int level, Position& after,
                     std::string* moves);

}  // namespace nuvra::core
