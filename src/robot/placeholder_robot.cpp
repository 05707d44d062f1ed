// Temporary stand-ins so that the game links before the robot exists.
// The robot's own sources replace this file.
#include "robot/cube.h"
#include "robot/robot.h"

void startRobotTurn(Game&) {}
bool decideDouble(Game&) { return false; }
bool decideTake(Game&) { return true; }
bool decideResign(Game&) { return false; }
