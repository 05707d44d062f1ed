// The position, play and robot commands of nuvra-engine.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "engine/fast_board.h"
#include "engine/legal_plays.h"
#include "engine/match.h"
#include "engine/position_id.h"
#include "host/host.h"
#include "robot/evaluator.h"
#include "robot/robot.h"
#include "rules/game.h"

namespace {

// Set by "set skill" and kept for later move commands of the same session; bench ignores it and
// uses 9.
int engineSkill = 9;
bool gameReady = false;

// The game record the commands search with; the weights are read afresh
// for each command that needs them, so a command that rebuilt the game in
// between (autoplay) leaves nothing stale.
bool prepareRobot(std::ostream& out) {
  if (!gameReady) {
    initGame(game);
    gameReady = true;
  }
  game.robotStop = 0;
  if (!loadWeights(game.evaluator, host::programFolder())) {
    out << "error: cannot read the network weights in " << host::programFolder() << std::endl;
    return false;
  }
  return true;
}

bool parseInt(const std::string& s, long long lo, long long hi, long long& v) {
  // Eighteen characters fit a long long, so std::stoll below cannot overflow and throw.
  if (s.empty() || s.size() > 18) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  // A lone minus sign has no digits and is refused before std::stoll sees it.
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  v = std::stoll(s);
  return v >= lo && v <= hi;
}

// The position of `id` with its player on roll as side 0.
bool readPosition(const std::string& id, Position& pos, std::ostream& out) {
  pos.side = 0;
  if (!parsePositionId(id, pos)) {
    out << "error: invalid position ID " << id << std::endl;
    return false;
  }
  return true;
}

// Needs pos.sign, so it must run after readPosition; the callers' || keeps that order. The dice
// are stored only once both have parsed, and the first bad one is the one reported.
bool readDice(const EngineArgs& args, size_t at, Position& pos, std::ostream& out) {
  long long d[2];
  for (int k = 0; k < 2; ++k)
    if (!parseInt(args[at + k], 1, 6, d[k])) {
      out << "error: die must be 1 to 6: " << args[at + k] << std::endl;
      return false;
    }
  pos.dice[0] = static_cast<int>(d[0]) * pos.sign;
  pos.dice[1] = static_cast<int>(d[1]) * pos.sign;
  return true;
}

// The count n includes the command's own name, so "plays ID D1 D2" wants 4. The commands index
// args freely once this has returned true.
bool wantArgs(const EngineArgs& args, size_t n, const char* usage, std::ostream& out) {
  if (args.size() == n) return true;
  out << "error: usage: " << usage << std::endl;
  return false;
}

void cmdPlays(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 4, "plays ID D1 D2", out)) return;
  Position pos;
  if (!readPosition(args[1], pos, out) || !readDice(args, 2, pos, out)) return;
  std::vector<Position> results(MaxLegalPlays);
  int n = legalResults(pos, results.data());
  std::string line;
  for (int i = 0; i < n; ++i) {
    if (i > 0) line += ' ';
    line += positionIdOf(results[i]);
  }
  // With no legal move the line is empty but still printed, so the command is answered by one
  // line.
  out << line << std::endl;
}

void cmdMove(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 4, "move ID D1 D2", out)) return;
  Position pos;
  if (!readPosition(args[1], pos, out) || !readDice(args, 2, pos, out)) return;
  if (!prepareRobot(out)) return;
  Position after;
  std::string moves;
  chooseRobotPlay(game, pos, engineSkill, after, &moves);
  // Nothing is put between the ID and the moves here; a separator has to come from the moves text
  // itself.
  out << positionIdOf(after) << moves << std::endl;
}

void cmdEval(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 2, "eval ID", out)) return;
  Position pos;
  if (!readPosition(args[1], pos, out)) return;
  if (!prepareRobot(out)) return;
  Evaluator& ev = game.evaluator;
  // Held until the function ends, since the noise setting and the outputs belong to the shared
  // evaluator and are read after the evaluation.
  EvaluationLock lock(ev.lock);
  int noise = ev.noise;
  // Noise is off for this one evaluation, so that it does not disturb the printed figures, and the
  // previous setting is put back afterwards.
  ev.noise = 0;
  double e = evaluate(ev, pos, 0);
  ev.noise = noise;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f %.6f %.6f %+.6f", ev.outputs[Win], ev.outputs[WinGammon],
                ev.outputs[WinBackgammon], ev.outputs[LoseGammon], ev.outputs[LoseBackgammon], e);
  out << buf << std::endl;
}

void cmdSet(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 3, "set skill N | set seed N", out)) return;
  long long v;
  if (args[1] == "skill") {
    if (!parseInt(args[2], 0, 9, v)) {
      out << "error: skill must be 0 to 9: " << args[2] << std::endl;
      return;
    }
    engineSkill = static_cast<int>(v);
  } else if (args[1] == "seed") {
    // The upper limit is the largest number of 18 digits, the longest that parseInt accepts.
    if (!parseInt(args[2], 0, 999999999999999999LL, v)) {
      out << "error: seed must be a number from 0: " << args[2] << std::endl;
      return;
    }
    host::resetRandom(static_cast<std::uint64_t>(v));
  } else {
    out << "error: unknown setting " << args[1] << std::endl;
    return;
  }
  out << "ok" << std::endl;
}

// A fixed set of positions from self-play with a fixed seed, each with a
// non-double roll and a double.
std::vector<Position> benchPositions() {
  std::vector<Position> v;
  std::vector<Position> plays(MaxLegalPlays);
  // A private generator with a fixed start gives the same positions on each run, whatever seed was
  // set, and leaves the shared random numbers alone.
  std::uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of a generator modulo a power of two repeat quickly, so the die is taken from
    // bit 33 upwards.
    return static_cast<int>((state >> 33) % 6) + 1;
  };
  // Starts new games until 200 positions are gathered; the ply limit ends a game that drags on.
  while (v.size() < 200) {
    Position pos;
    setStartPosition(pos, false);
    setSideToMove(pos, 0);
    for (int ply = 0; ply < 400 && pos.borneOff[0] < 15 && pos.borneOff[1] < 15; ++ply) {
      pos.dice[0] = next() * pos.sign;
      pos.dice[1] = next() * pos.sign;
      // Every third ply is kept, with its dice, to vary the set: a game of 50 plies adds at most
      // 17 positions.
      if (v.size() < 200 && ply % 3 == 0) v.push_back(pos);
      int n = legalResults(pos, plays.data());
      // The sum of two draws is 2 to 12, and the remainder keeps it a valid index: 7 with 5
      // results picks index 2. With no result the position stays as it is and the turn passes.
      Position after = n > 0 ? plays[(next() + next()) % n] : pos;
      copyPositionForSide(pos, after);
      // Must follow the move, since it sets the sign that the next dice are multiplied by.
      setSideToMove(pos, 1 - pos.side);
    }
  }
  return v;
}

void cmdBench(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 1, "bench", out)) return;
  if (!prepareRobot(out)) return;
  std::vector<Position> positions = benchPositions();
  using Clock = std::chrono::steady_clock;
  auto secondsSince = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
  Evaluator& ev = game.evaluator;
  ev.noise = 0;
  long long evals = 0;
  double sink = 0.0;
  auto t0 = Clock::now();
  while (secondsSince(t0) < 1.0) {
    // Taken anew for each pass over the positions, so it is free again before the decision timing
    // starts.
    EvaluationLock lock(ev.lock);
    for (const Position& p : positions) sink += evaluate(ev, p, p.side);
    evals += static_cast<long long>(positions.size());
  }
  // Divides by the time really spent, because the last pass may run past the second: 10000
  // evaluations in 1.25 s count as 8000 per second.
  double evalRate = evals / secondsSince(t0);
  long long decisions = 0;
  t0 = Clock::now();
  while (secondsSince(t0) < 1.0)
    for (const Position& p : positions) {
      Position after;
      chooseRobotPlay(game, p, 9, after, nullptr);
      ++decisions;
    }
  double decisionRate = decisions / secondsSince(t0);
  char buf[200];
  std::snprintf(buf, sizeof buf, "evaluations/s %.0f  skill-9 decisions/s %.0f  (%zu positions)%s", evalRate,
                decisionRate, positions.size(), sink == 12345.678 ? " " : "");
  out << buf << std::endl;
}

}  // namespace

// The result tells only whether the name was recognised: a known command with bad arguments prints
// its error and still returns true.
bool runPlayCommand(const EngineArgs& args, std::ostream& out) {
  if (args.empty()) return false;
  const std::string& c = args[0];
  if (c == "plays") cmdPlays(args, out);
  else if (c == "move") cmdMove(args, out);
  else if (c == "eval") cmdEval(args, out);
  else if (c == "set") cmdSet(args, out);
  else if (c == "bench") cmdBench(args, out);
  else if (c == "match") {
    if (args.size() != 4) {
      out << "error: usage: match A B N (players robot:SKILL, pubeval, random)" << std::endl;
    } else {
      // The weights are read only if a robot takes part, so pubeval against random can play
      // without the weight files.
      bool needsRobot = args[1].rfind("robot:", 0) == 0 || args[2].rfind("robot:", 0) == 0;
      if (!needsRobot || prepareRobot(out)) runMatchCommand(args[1], args[2], args[3], out);
    }
  } else {
    return false;
  }
  return true;
}
