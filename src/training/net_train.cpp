#include "training/net_train.h"

namespace nuvra::training {

void encodeBoard(const FastBoard& b, NetPass& pass) {
  Position pos;
  positionFromBoard(b, 0, pos);
  encodeInputs(pos, 0, pass);
}

void forwardNet(const NeuralNet& net, NetPass& pass) { runNet(net, NetHiddenScale, 1.0, pass); }

void correctBoardOutputs(const FastBoard& b, double out[NetOutputs]) {
  Position pos;
  positionFromBoard(b, 0, pos);
  correctOutputs(pos, 0, out);
}

void trainStep(NeuralNet& net, const NetPass& pass, const double target[NetOutputs], double alpha) {
  double delta[NetOutputs];
  for (int o = 0; o < NetOutputs; ++o) delta[o] = target[o] - pass.outputs[o];
  double hiddenDelta[NetHidden];
  for (int h = 0; h < NetHidden; ++h) {
    double s = 0.0;
    for (int o = 0; o < NetOutputs; ++o) s += delta[o] * net.outputWeights[o][h];
    double y = pass.hidden[h];
    hiddenDelta[h] = s * y * (1.0 - y);
  }
  for (int o = 0; o < NetOutputs; ++o) {
    double a = alpha * delta[o];
    for (int h = 0; h < NetHidden; ++h) net.outputWeights[o][h] += a * pass.hidden[h];
    net.outputBias[o] += a;
  }
  // The hidden sums are scaled before the logistic, so a stored weight moves
  // the unit by only a tenth as much; divide to learn at the same pace.
  double hiddenAlpha = alpha / NetHiddenScale;
  for (int h = 0; h < NetHidden; ++h) {
    double a = hiddenAlpha * hiddenDelta[h];
    double* w = net.hiddenWeights[h];
    for (int k = 0; k < pass.activeCount; ++k) w[pass.active[k]] += a * pass.inputs[pass.active[k]];
    net.hiddenBias[h] += a;
  }
}

void rankStep(NeuralNet& net, const FastBoard& b, int sign, double strength, double alpha) {
  NetPass pass;
  encodeBoard(b, pass);
  forwardNet(net, pass);
  double target[NetOutputs];
  for (int o = 0; o < NetOutputs; ++o) {
    const double y = pass.outputs[o];
    target[o] = y + sign * strength * EquitySlope[o] * y * (1.0 - y);
  }
  trainStep(net, pass, target, alpha);
}

}  // namespace nuvra::training
