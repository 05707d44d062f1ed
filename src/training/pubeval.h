// The linear benchmark opponent with its published weights.
#pragma once

#include "core/robot/fast_board.h"

namespace nuvra::training {
using namespace nuvra::core;

// Score of `after`, the board just after side 0's play (side 0 still the
// mover); `race` is decided from the position before the play.
float pubevalScore(const FastBoard& after, bool race);
// Index of the play it chooses among `n` results of the roll on `before`.
int pubevalChoose(const FastBoard& before, const FastBoard* plays, int n);

}  // namespace nuvra::training
