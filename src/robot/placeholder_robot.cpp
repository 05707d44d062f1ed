// Temporary stand-ins so that the game links before the robot exists.
// The robot's own sources replace this file.
#include "robot/cube.h"
#include "robot/evaluator.h"
#include "robot/robot.h"

void initEvaluator(Evaluator& ev) {
  ev.noise = 0;
  ev.outputScale = 1.0;
  ev.hiddenScale = static_cast<double>(0.1f);
}
double evaluate(Evaluator& ev, Position, int) {
  for (double& o : ev.outputs) o = 0.0;
  return 0.0;
}
void startRobotTurn(Game&) {}
bool decideDouble(Game&) { return false; }
bool decideTake(Game&) { return true; }
bool decideResign(Game&) { return false; }
