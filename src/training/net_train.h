// The network as self-play sees it: the evaluator's encoding, forward pass
// and output corrections on the compact board, plus the gradient step that
// trains it. The arithmetic is the evaluator's own, in the same order, so a
// trained net plays in the game exactly as it played in training.
#pragma once

#include <string>

#include "robot/fast_board.h"
#include "robot/evaluator.h"

// The non-zero inputs of a position in increasing input order.
struct SparseInputs {
  int count;
  int index[NetInputs];
  double value[NetInputs];
};

struct NetActivations {
  double hidden[NetHidden];
  double outputs[NetOutputs];
};

// Hidden units see their weighted sum times this (the single-precision 0.1
// widened to double).
extern const double TrainHiddenScale;

// Inputs of board `b` seen by side 0, the side about to roll.
void encodeBoard(const FastBoard& b, SparseInputs& in);
void forwardNet(const NeuralNet& net, const SparseInputs& in, NetActivations& act);
// The evaluator's corrections of impossible gammons and backgammons.
void correctBoardOutputs(const FastBoard& b, bool contact, double out[NetOutputs]);
// One step towards `target` (cross-entropy gradient on each logistic output);
// the hidden layer's rate is scaled so that its effective weights learn at
// the same rate as the output layer's.
void trainStep(NeuralNet& net, const SparseInputs& in, const NetActivations& act, const double target[NetOutputs],
               double alpha);

// One step that raises (sign +1) or lowers (sign -1) the equity of side 0
// on `b` by `strength` times its gradient in the output units' sums: the
// same path as trainStep, with the target placed along that gradient. The
// ranking updates of training use it to move two plays apart.
void rankStep(NeuralNet& net, const FastBoard& b, int sign, double strength, double alpha);

// The game's weight file: 4217 little-endian doubles in the order of NeuralNet.
bool saveNet(const NeuralNet& net, const std::string& path);
bool loadNet(NeuralNet& net, const std::string& path);
