// The position, play and robot commands of nuvra-engine.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/robot/search.h"
#include "core/rules/random.h"
#include "core/robot/bearoff.h"
#include "training/bearoff_choices.h"
#include "programs/nuvra-engine/play.h"
#include "programs/nuvra-engine/arguments.h"
#include "core/robot/fast_board.h"
#include "core/robot/legal_plays.h"
#include "core/robot/lookahead.h"
#include "training/match.h"
#include "core/formats/position_id.h"
#include "platform/platform.h"
#include "core/robot/net/evaluator.h"
#include "core/robot/robot.h"
#include "app/session/session.h"
#include "app/session/threads.h"

namespace nuvra::engine {
using namespace nuvra::core;
using namespace nuvra::training;
using namespace nuvra::app;

namespace {

int engineSkill = 9;
int expertCandidates = ExpertCandidates;
double expertMargin = ExpertMargin;
int expertDeeper = ExpertDeeper;
double expertDeepMargin = ExpertDeepMargin;

// The robot the commands search with. The weights are read once per
// program folder and kept: a session of many `move` lines reads them once.
// Nothing in the engine changes the networks in place (training has
// networks of its own).
Robot& engineRobot() {
  static const std::unique_ptr<Robot> robot = [] {
    auto r = std::make_unique<Robot>();
    initRobot(*r);
    return r;
  }();
  return *robot;
}

bool prepareRobot(std::ostream& out) {
  static std::string weightsFrom;  // the folder the networks were read from
  Robot& robot = engineRobot();
  robot.robotStop = 0;
  robot.expertCandidates = expertCandidates;
  robot.expertMargin = expertMargin;
  robot.expertDeeper = expertDeeper;
  robot.expertDeepMargin = expertDeepMargin;
  const std::string folder = platform::programFolder();
  if (folder == weightsFrom) return true;
  if (!loadWeights(robot.evaluator, folder)) {
    weightsFrom.clear();
    out << "error: cannot read the network weights in " << folder << std::endl;
    return false;
  }
  weightsFrom = folder;
  return true;
}

// The position of `id` with its player on roll as side 0.
bool readPosition(const std::string& id, Position& pos, std::ostream& out) {
  pos.side = 0;
  if (!parsePositionId(id, pos)) {
    out << "error: invalid position ID " << id << std::endl;
    return false;
  }
  // With one side's checkers all off the game is over: there is nothing to
  // play or to estimate.
  if (pos.borneOff[0] == 15 || pos.borneOff[1] == 15) {
    out << "error: the game is over in " << id << " (a side has no checkers left)" << std::endl;
    return false;
  }
  return true;
}

bool readDice(const EngineArgs& args, size_t at, Position& pos, std::ostream& out) {
  std::optional<int> d[2];
  for (int k = 0; k < 2; ++k)
    if (!(d[k] = readNumber<int>(args[at + k], 1, 6))) {
      out << "error: die must be 1 to 6: " << args[at + k] << std::endl;
      return false;
    }
  pos.dice[0] = *d[0] * pos.sign;
  pos.dice[1] = *d[1] * pos.sign;
  return true;
}

bool wantArgs(const EngineArgs& args, size_t n, const char* usage, std::ostream& out) {
  if (args.size() == n) return true;
  out << "error: usage: " << usage << std::endl;
  return false;
}

int cmdPlays(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 4, "plays ID D1 D2", out)) return ExitBadInput;
  Position pos;
  if (!readPosition(args[1], pos, out) || !readDice(args, 2, pos, out)) return ExitBadInput;
  std::vector<Position> results(MaxLegalPlays);
  int n = legalResults(pos, results.data());
  std::string line;
  for (int i = 0; i < n; ++i) {
    if (i > 0) line += ' ';
    line += positionIdOf(results[i]);
  }
  out << line << std::endl;
  return ExitOk;
}

int cmdMove(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 4, "move ID D1 D2", out)) return ExitBadInput;
  Position pos;
  if (!readPosition(args[1], pos, out) || !readDice(args, 2, pos, out)) return ExitBadInput;
  if (!prepareRobot(out)) return ExitFailed;
  Position after;
  std::string moves;
  chooseRobotPlay(engineRobot(), pos, engineSkill, after, &moves);
  out << positionIdOf(after) << moves << std::endl;
  return ExitOk;
}

int cmdEval(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 2, "eval ID", out)) return ExitBadInput;
  Position pos;
  if (!readPosition(args[1], pos, out)) return ExitBadInput;
  if (!prepareRobot(out)) return ExitFailed;
  Evaluator& ev = engineRobot().evaluator;
  EvaluationLock lock(ev.lock);
  int noise = ev.noise;
  ev.noise = 0;
  double e = evaluate(ev, pos, 0);
  ev.noise = noise;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f %.6f %.6f %+.6f", ev.outputs[Win], ev.outputs[WinGammon],
                ev.outputs[WinBackgammon], ev.outputs[LoseGammon], ev.outputs[LoseBackgammon], e);
  out << buf << std::endl;
  return ExitOk;
}

int cmdSet(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 3, "set skill N|expert | set seed N", out)) return ExitBadInput;
  const std::string& value = args[2];
  if (args[1] == "skill") {
    int skill = 0;
    if (!readValue(named("skill", skill, {{"expert", ExpertLevel}}, 0, 9), value)) {
      out << "error: skill must be 0 to 9 or expert: " << value << std::endl;
      return ExitBadInput;
    }
    engineSkill = skill;
    // The Expert's exact bear-off table takes a second or two to build:
    // built now in the background, the first bear-off decision needn't wait.
    if (skill == ExpertLevel) prepareExpert();
  } else if (args[1] == "candidates") {
    // The Expert's look-ahead, for measuring other settings than the
    // game's: how many of the best plays at one ply it looks at...
    const std::optional<int> candidates = readNumber<int>(value, 1, MaxLookedAt);
    if (!candidates) {
      out << "error: candidates must be 1 to " << MaxLookedAt << ": " << value << std::endl;
      return ExitBadInput;
    }
    expertCandidates = *candidates;
  } else if (args[1] == "margin") {
    // ... and how far below the best, in hundredths of a point.
    const std::optional<int> margin = readNumber<int>(value, 0, 300);
    if (!margin) {
      out << "error: margin must be 0 to 300 hundredths: " << value << std::endl;
      return ExitBadInput;
    }
    expertMargin = static_cast<double>(*margin) / 100.0;
  } else if (args[1] == "deeper") {
    // ... how many of the closest calls a roll ahead it looks at two rolls
    // ahead (0 or 1: none)...
    const std::optional<int> deeper = readNumber<int>(value, 0, MaxLookedAt);
    if (!deeper) {
      out << "error: deeper must be 0 to " << MaxLookedAt << ": " << value << std::endl;
      return ExitBadInput;
    }
    expertDeeper = *deeper;
  } else if (args[1] == "deep-margin") {
    // ... within how far of the best a roll ahead, in hundredths.
    const std::optional<int> margin = readNumber<int>(value, 0, 300);
    if (!margin) {
      out << "error: deep-margin must be 0 to 300 hundredths: " << value << std::endl;
      return ExitBadInput;
    }
    expertDeepMargin = static_cast<double>(*margin) / 100.0;
  } else if (args[1] == "seed") {
    const std::optional<long long> seed = readNumber<long long>(value, 0, 999999999999999999LL);
    if (!seed) {
      out << "error: seed must be a number from 0: " << value << std::endl;
      return ExitBadInput;
    }
    resetRandom(static_cast<std::uint64_t>(*seed));
  } else {
    out << "error: unknown setting " << args[1] << std::endl;
    return ExitBadInput;
  }
  out << "ok" << std::endl;
  return ExitOk;
}

// A fixed set of positions from self-play with a fixed seed, each with a
// non-double roll and a double.
std::vector<Position> benchPositions() {
  std::vector<Position> v;
  std::vector<Position> plays(MaxLegalPlays);
  std::uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % 6) + 1;
  };
  while (v.size() < 200) {
    Position pos;
    setStartPosition(pos, false);
    setSideToMove(pos, 0);
    for (int ply = 0; ply < 400 && pos.borneOff[0] < 15 && pos.borneOff[1] < 15; ++ply) {
      pos.dice[0] = next() * pos.sign;
      pos.dice[1] = next() * pos.sign;
      if (v.size() < 200 && ply % 3 == 0) v.push_back(pos);
      int n = legalResults(pos, plays.data());
      Position after = n > 0 ? plays[(next() + next()) % n] : pos;
      copyPositionForSide(pos, after);
      setSideToMove(pos, 1 - pos.side);
    }
  }
  return v;
}

// A fingerprint of the robot's play: FNV-1a (64 bits) over the positions
// the robot leaves at skill 9 and at the Expert level on each of `positions`.
// Skill 9 plays without noise, and the Expert is taken with its shipped
// look-ahead settings whatever `set` chose, so the value depends on the
// search and the weights alone: any change of it is a change of play.
std::uint64_t playSignature(const std::vector<Position>& positions) {
  Robot& robot = engineRobot();
  const int candidates = robot.expertCandidates;
  const double margin = robot.expertMargin;
  const int deeper = robot.expertDeeper;
  const double deepMargin = robot.expertDeepMargin;
  robot.expertCandidates = ExpertCandidates;
  robot.expertMargin = ExpertMargin;
  robot.expertDeeper = ExpertDeeper;
  robot.expertDeepMargin = ExpertDeepMargin;
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    h = (h ^ ' ') * 1099511628211ull;
  };
  for (int level : {9, ExpertLevel})
    for (const Position& p : positions) {
      Position after;
      chooseRobotPlay(robot, p, level, after, nullptr);
      mix(positionIdOf(after));
    }
  robot.expertCandidates = candidates;
  robot.expertMargin = margin;
  robot.expertDeeper = deeper;
  robot.expertDeepMargin = deepMargin;
  return h;
}

int cmdBench(const EngineArgs& args, std::ostream& out) {
  if (!wantArgs(args, 1, "bench", out)) return ExitBadInput;
  if (!prepareRobot(out)) return ExitFailed;
  std::vector<Position> positions = benchPositions();
  // In a pass of its own: the timed loops below run as many times as the
  // machine's speed allows.
  const std::uint64_t signature = playSignature(positions);
  using Clock = std::chrono::steady_clock;
  auto secondsSince = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
  Evaluator& ev = engineRobot().evaluator;
  ev.noise = 0;
  long long evals = 0;
  double sink = 0.0;
  auto t0 = Clock::now();
  while (secondsSince(t0) < 1.0) {
    EvaluationLock lock(ev.lock);
    for (const Position& p : positions) sink += evaluate(ev, p, p.side);
    evals += static_cast<long long>(positions.size());
  }
  double evalRate = evals / secondsSince(t0);
  long long decisions = 0;
  t0 = Clock::now();
  while (secondsSince(t0) < 1.0)
    for (const Position& p : positions) {
      Position after;
      chooseRobotPlay(engineRobot(), p, 9, after, nullptr);
      ++decisions;
    }
  double decisionRate = decisions / secondsSince(t0);
  char buf[200];
  std::snprintf(buf, sizeof buf, "evaluations/s %.0f  skill-9 decisions/s %.0f  (%zu positions)%s", evalRate,
                decisionRate, positions.size(), sink == 12345.678 ? " " : "");
  out << buf << std::endl;
  out << "signature " << signature << std::endl;
  return ExitOk;
}

// How well the robot bears off: over random positions with both sides
// bearing off and random rolls, how often its play leaves the fewest
// expected rolls, and by how much the other plays fall short.
int cmdBearoff(const EngineArgs& args, std::ostream& out) {
  long long trials = 10000;
  const bool close = args.size() == 3 && args[2] == "close";
  const std::optional<long long> asked = args.size() >= 2 ? readNumber<long long>(args[1], 1, 10000000) : trials;
  if (args.size() > 3 || (args.size() == 3 && !close) || !asked) {
    out << "error: usage: bearoff [N [close]]" << std::endl;
    return ExitBadInput;
  }
  trials = *asked;
  if (!prepareRobot(out)) return ExitFailed;
  const BearoffTable& table = bearoffTable();
  std::uint64_t state = 0x5EED0FF;
  auto next = [&](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 20) % n;
  };
  std::vector<Position> results(MaxLegalPlays);
  std::vector<FastBoard> boards(MaxLegalPlays);
  std::unique_ptr<bool[]> exactBest(new bool[MaxLegalPlays]);
  long long optimal = 0, others = 0, exactOptimal = 0, ruleCount = 0, ruleOptimal = 0;
  double excessOthers = 0.0, winGivenUp = 0.0;
  for (long long t = 0; t < trials; ++t) {
    // The opponent has borne off at least one checker, so the mover can win
    // no gammon and bearing off fastest is what matters.
    std::int8_t own[6], opp[6];
    int ownOn = randomArrangement(next, 1, 15, own);
    int oppOn = randomArrangement(next, 1, 14, opp);
    // With `close`, only races that are still open: the opponent needs
    // about as many rolls as the mover.
    while (close && std::fabs(table.expected[bearoffIndex(opp)] - table.expected[bearoffIndex(own)]) > 1.0) {
      ownOn = randomArrangement(next, 1, 15, own);
      oppOn = randomArrangement(next, 1, 14, opp);
    }
    Position pos;
    std::memset(&pos, 0, sizeof pos);
    for (int k = 1; k <= 6; ++k) {
      pos.points[k] = own[k - 1];
      pos.points[25 - k] = static_cast<std::int16_t>(-opp[k - 1]);
    }
    pos.borneOff[0] = static_cast<std::int16_t>(15 - ownOn);
    pos.borneOff[1] = static_cast<std::int16_t>(15 - oppOn);
    setSideToMove(pos, 0);
    resetPositionCaches(pos);
    pos.dice[0] = static_cast<int>(next(6)) + 1;
    pos.dice[1] = static_cast<int>(next(6)) + 1;
    Position after;
    chooseRobotPlay(engineRobot(), pos, 9, after, nullptr);
    // A position as the bear-off table sees it: the mover's home board and
    // the opponent's.
    auto boardOf = [&](const Position& p) {
      FastBoard fb{};
      for (int k = 1; k <= 6; ++k) {
        fb.c[0][k - 1] = static_cast<std::int8_t>(p.points[k] > 0 ? p.points[k] : 0);
        fb.c[1][k - 1] = opp[k - 1];
      }
      return fb;
    };
    auto expectedOf = [&](const FastBoard& b) { return static_cast<double>(table.expected[bearoffIndex(b.c[0])]); };
    const int n = legalResults(pos, results.data());
    double best = expectedOf(boardOf(pos));
    for (int i = 0; i < n; ++i) {
      boards[static_cast<size_t>(i)] = boardOf(results[static_cast<size_t>(i)]);
      best = std::min(best, expectedOf(boards[static_cast<size_t>(i)]));
    }
    // For comparison, a player with the exact winning chances that bears
    // off fastest among equal chances.
    exactBearoffBest(boards.data(), n, exactBest.get());
    bool exactFastest = n == 0;
    for (int i = 0; i < n; ++i)
      if (exactBest[i] && expectedOf(boards[static_cast<size_t>(i)]) - best <= 1e-6) exactFastest = true;
    if (exactFastest) ++exactOptimal;
    // The winning chance the robot's play gives up against the best.
    const FastBoard chosen = boardOf(after);
    double bestWinChance = 0.0;
    for (int i = 0; i < n; ++i) bestWinChance = std::max(bestWinChance, exactWinAfterPlay(boards[static_cast<size_t>(i)]));
    if (n > 0) winGivenUp += bestWinChance - exactWinAfterPlay(chosen);
    double excess = expectedOf(chosen) - best;
    bool byRule = engineRobot().bestEquity == -10.0;  // the rules choose without evaluating
    if (byRule) ++ruleCount;
    if (byRule && excess <= 1e-6) ++ruleOptimal;
    if (excess <= 1e-6) {
      ++optimal;
    } else {
      ++others;
      excessOthers += excess;
    }
  }
  char buf[240];
  std::snprintf(buf, sizeof buf,
                "bear-off: %.2f%% of %lld plays leave the fewest expected rolls; the others %.4f rolls more on "
                "average (%.5f over all plays); the exact winning chance, fastest among equals, does so in %.2f%%",
                100.0 * optimal / trials, trials, others > 0 ? excessOthers / others : 0.0, excessOthers / trials,
                100.0 * exactOptimal / trials);
  out << buf;
  std::snprintf(buf, sizeof buf,
                "; %lld played by the fixed rules, %lld of them with the fewest; winning chance given up %.5f "
                "per play",
                ruleCount, ruleOptimal, winGivenUp / trials);
  out << buf << std::endl;
  return ExitOk;
}

}  // namespace

int runPlayCommand(const EngineArgs& args, std::ostream& out) {
  if (args.empty()) return NotAPlayCommand;
  const std::string& c = args[0];
  if (c == "plays") return cmdPlays(args, out);
  if (c == "move") return cmdMove(args, out);
  if (c == "eval") return cmdEval(args, out);
  if (c == "set") return cmdSet(args, out);
  if (c == "bench") return cmdBench(args, out);
  if (c == "bearoff") return cmdBearoff(args, out);
  if (c == "match") {
    if (args.size() != 4) {
      out << "error: usage: match A B N (players robot:SKILL, robot:expert, pubeval, random)" << std::endl;
      return ExitBadInput;
    }
    bool needsRobot = args[1].rfind("robot:", 0) == 0 || args[2].rfind("robot:", 0) == 0;
    if (needsRobot && !prepareRobot(out)) return ExitFailed;
    return runMatchCommand(engineRobot(), args[1], args[2], args[3], out);
  }
  return NotAPlayCommand;
}

}  // namespace nuvra::engine
