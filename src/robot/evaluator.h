// The position evaluator: two small neural networks (contact and race) that
// estimate the five outcome probabilities of a position and its cubeless
// equity.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "rules/position.h"

constexpr int NetInputs = 156;
constexpr int NetHidden = 26;
constexpr int NetOutputs = 5;

enum OutputIndex { Win = 0, WinGammon, WinBackgammon, LoseGammon, LoseBackgammon };

struct NeuralNet {
  double hiddenWeights[NetHidden][NetInputs];
  double hiddenBias[NetHidden];
  double outputWeights[NetOutputs][NetHidden];
  double outputBias[NetOutputs];
};

struct Evaluator {
  std::int32_t noise;  // hundredths of a point; 0 or less means none
  NeuralNet contactNet;
  NeuralNet raceNet;
  double hiddenSum[NetHidden];
  double hidden[NetHidden];
  double outputSum[NetOutputs];
  double outputScale;
  double hiddenScale;
  double inputs[NetInputs];
  double outputs[NetOutputs];

  // Evaluations never overlap: whoever calls `evaluate` and then reads
  // `outputs` holds this lock across both (see EvaluationLock).
  std::recursive_mutex lock;
};

// Holds the evaluator for one evaluate-and-read-outputs sequence.
using EvaluationLock = std::lock_guard<std::recursive_mutex>;

// Sets the constants of a fresh evaluator (noise 0, the two scales).
void initEvaluator(Evaluator& ev);
// Reads race.wt then contact.wt from `folder`; false as soon as a file
// cannot be opened.
bool loadWeights(Evaluator& ev, const std::string& folder);
// The noise amplitude that goes with a robot skill of 0..9.
inline std::int32_t noiseForSkill(int skill) { return 45 - 5 * skill; }

double sigmoid(double x);
void encodeInputs(Evaluator& ev, const Position& pos, int viewSide);
void runNet(Evaluator& ev, const NeuralNet& net);
void correctOutputs(Evaluator& ev, Position& pos, int viewSide);
// Cubeless equity for `viewSide`, which is treated as the side about to
// roll; the five probabilities stay in ev.outputs.
double evaluate(Evaluator& ev, Position pos, int viewSide);
