// The network as self-play trains it: the evaluator's own encoding, forward
// pass and output corrections, on the compact board, plus the gradient steps.
// Training has no road of its own through a net, so a trained net plays in
// the game as it played in training.
#pragma once

#include "core/robot/net/evaluator.h"
#include "core/robot/fast_board.h"

namespace nuvra::training {
using namespace nuvra::core;

// Inputs of board `b` seen by side 0, the side about to roll.
void encodeBoard(const FastBoard& b, NetPass& pass);
// The forward pass of `net` over the encoded inputs, with the evaluator's
// scales.
void forwardNet(const NeuralNet& net, NetPass& pass);
// The evaluator's corrections of impossible gammons and backgammons for
// side 0 on `b`.
void correctBoardOutputs(const FastBoard& b, double out[NetOutputs]);
// One step towards `target` (cross-entropy gradient on each logistic output)
// from the pass forwardNet left; the hidden layer's rate is scaled so that
// its effective weights learn at the same rate as the output layer's.
void trainStep(NeuralNet& net, const NetPass& pass, const double target[NetOutputs], double alpha);

// How the equity moves with each output: 2 W - 1 + WG + WBG - LG - LBG.
constexpr double EquitySlope[NetOutputs] = {2.0, 1.0, 1.0, -1.0, -1.0};

// One step that raises (sign +1) or lowers (sign -1) the equity of side 0
// on `b` by `strength` times its gradient in the output units' sums: the
// same path as trainStep, with the target placed along that gradient. The
// ranking updates of training use it to move two plays apart.
void rankStep(NeuralNet& net, const FastBoard& b, int sign, double strength, double alpha);

}  // namespace nuvra::training
