// The Expert level: a roll's look-ahead over the best plays at one ply, and
// the exact bear-off table in bear-off races.
#pragma once

#include "core/robot/net/evaluator.h"
#include "core/robot/robot.h"

namespace nuvra::core {

// The robot's estimate for `side`, about to roll on `pos`, at `level`:
// below Expert the evaluator's (with the evaluator's noise), at Expert the
// average over that side's 21 rolls of its best play a roll ahead, with
// the bear-off table's winning chance in bear-off races. Returns the
// cubeless equity and leaves the five probabilities in `out`. The caller
// holds the evaluator's lock.
double robotEstimate(Robot& robot, int level, const Position& pos, int side,
                     double out[NetOutputs]);

// The Expert's choice, as choosePlay: every distinct play is valued at one
// ply, the best few a roll further ahead, and the best of those is played;
// in bear-off races the table's exact winning chances decide. Also ranks
// the best few plays in robot.rankedPlays.
void expertPlay(Robot& robot, Position& root);

}  // namespace nuvra::core
