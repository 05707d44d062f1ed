// The robot's record, its level in a match, and what it prepares ahead.
#include "core/robot/robot.h"

#include "core/robot/search.h"

#include <algorithm>
#include <cstring>


namespace nuvra::core {

// Takes no evaluator lock, so it must not run while another thread is searching or estimating with
// this robot.
void initRobot(Robot& robot) {
  resetPositionCaches(robot.prefixPosition);
  for (Position& p : robot.depthPositions) resetPositionCaches(p);
  robot.tooGoodPoint = robot.takePoint = 0.0f;
  robot.responseEquity = robot.doubleEquity = robot.noDoubleEquity = 0.0;
  robot.alreadyForMatch = 0;
  robot.takeEquity = robot.passEquity = 0.0;
  robot.robotStop = 0;
  std::memset(robot.searchPath, 0, sizeof robot.searchPath);
  std::memset(robot.searchDice, 0, sizeof robot.searchDice);
  std::memset(robot.bestPlay, 0, sizeof robot.bestPlay);
  robot.searchLimit = robot.playFound = 0;
  robot.bestEquity = 0.0;
  robot.robotExpert = 0;
  robot.expertCandidates = ExpertCandidates;
  robot.expertMargin = ExpertMargin;
  robot.expertDeeper = ExpertDeeper;
  robot.expertDeepMargin = ExpertDeepMargin;
  std::memset(robot.rankedPlays, 0, sizeof robot.rankedPlays);
  robot.rankedCount = 0;
  Evaluator& ev = robot.evaluator;
  std::memset(&ev.contactNet, 0, sizeof ev.contactNet);
  std::memset(&ev.raceNet, 0, sizeof ev.raceNet);
  // Released through its owner; zeroing its bytes like the other nets would skip that cleanup.
  ev.expertNet.reset();
  std::memset(ev.hiddenSum, 0, sizeof ev.hiddenSum);
  std::memset(ev.hidden, 0, sizeof ev.hidden);
  std::memset(ev.outputSum, 0, sizeof ev.outputSum);
  std::memset(ev.inputs, 0, sizeof ev.inputs);
  std::memset(ev.outputs, 0, sizeof ev.outputs);
  initEvaluator(ev);
}

// The Expert flag stays set but has no effect below skill 9: with skill 7 the result is 7.
int robotLevel(const Robot& robot, const Match& match) {
  const int skill = match.options.robotSkill;
  return skill >= 9 && robot.robotExpert ? ExpertLevel : skill;
}

// Overwrites the robot's last choice as well, since it runs a full choosePlay. The count is
// cleared first because choosePlay returns early when a die is 0, which would leave the previous
// ranking in place.
int rankPlays(Robot& robot, const Position& root, RankedPlay ranked[MaxRankedPlays]) {
  // The Expert's choice ranks the plays; without a roll it chooses nothing.
  robot.rankedCount = 0;
  Position pos = root;
  choosePlay(robot, pos, root, ExpertLevel);
  const int n = robot.rankedCount;
  std::copy(robot.rankedPlays, robot.rankedPlays + n, ranked);
  return n;
}

// Level 10 becomes skill 9 with the flag set, level 9 the same skill with it cleared. The match's
// own skill option is not touched.
void setRobotLevel(Robot& robot, int level) {
  const int skill = level >= ExpertLevel ? 9 : level;
  robot.robotExpert = level == ExpertLevel ? 1 : 0;
  // evaluateText sets the noise to 0 for a while and then restores it under this lock, so an
  // unlocked write could disturb its estimate or be lost.
  EvaluationLock lock(robot.evaluator.lock);
  robot.evaluator.noise = noiseForSkill(skill);
}

}  // namespace nuvra::core
