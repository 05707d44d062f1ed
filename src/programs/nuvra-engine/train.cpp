// nuvra-engine train: the options of a training run, read strictly; the run
// itself is the training library's.
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "programs/nuvra-engine/train.h"
#include "programs/nuvra-engine/arguments.h"
#include "training/expert_train.h"
#include "training/train_run.h"

namespace nuvra::engine {
using namespace nuvra::training;

namespace {

// Above this rate a step overshoots so far that the weights run off to
// infinity within a few games.
constexpr double MaxRate = 1.0;

bool parseOptions(const EngineArgs& args, TrainOptions& o, std::ostream& out) {
  // Above zero: the smallest positive value and up.
  constexpr double AboveZero = std::numeric_limits<double>::denorm_min();
  int benchOnly = o.benchOnly ? 1 : 0;
  int benchPlayer = static_cast<int>(o.benchPlayer);
  int allPairs = o.ranking.allPairs ? 1 : 0;
  int expert = o.expert ? 1 : 0;
  int targets = static_cast<int>(o.targets);
  const std::vector<Option> options = {
      number<long long>("--games", o.games, 0),
      number<int>("--threads", o.threads, 1, 64),
      number<std::uint64_t>("--seed", o.seed),
      text("--out", o.out),
      text("--from", o.from),
      number<long long>("--bench-every", o.benchEvery),
      number<int>("--bench-games", o.benchGames, 0),
      number<int>("--round-moves", o.roundMoves, 1),
      number<double>("--alpha", o.alpha, AboveZero, MaxRate),
      number<double>("--alpha-end", o.alphaEnd, AboveZero, MaxRate),
      number<long long>("--progress-every", o.progressEvery),
      number<int>("--bearoff-per-round", o.bearoffPerRound, 0),
      number<long long>("--bearoff-only", o.bearoffOnly, 0),
      number<double>("--rank", o.rank, 0.0, 10.0),
      number<int>("--rank-keep", o.ranking.keep, 2, MaxLookedAt),
      number<double>("--explore", o.explore, 0.0, 1.0),
      number<double>("--rank-window", o.ranking.window, 0.0, 3.0),
      named("--rank-pairs", allPairs, {{"chosen", 0}, {"all", 1}}),
      number<long long>("--bearoff-choices", o.bearoffChoices, 0),
      number<int>("--choices-per-round", o.choicesPerRound, 0),
      number<double>("--choice-margin", o.choice.margin, 0.0, 10.0),
      number<double>("--choice-tolerance", o.choice.sameChance, 0.0, 1.0),
      number<int>("--choice-values", o.choice.valueExamples, 0, 1000),
      number<double>("--choice-step", o.choice.step, 0.0, 10.0),
      named("--bench-only", benchOnly, {{"0", 0}, {"1", 1}}),
      named("--bench-player", benchPlayer,
            {{"one-ply", static_cast<int>(PlayerKind::Net)}, {"two-ply", static_cast<int>(PlayerKind::NetTwoPly)}}),
      named("--net", expert, {{"pair", 0}, {"expert", 1}}),
      text("--resume", o.resume),
      number<long long>("--stop-at", o.stopAt, 0),
      named("--targets", targets,
            {{"roll", static_cast<int>(ExpertTargets::Roll)},
             {"all-rolls", static_cast<int>(ExpertTargets::AllRolls)},
             {"look-ahead", static_cast<int>(ExpertTargets::LookAhead)}}),
  };
  const ArgumentsRead read = readArguments(args, 1, options, Spelling::Separate);
  if (!read.ok()) {
    out << "error: " << read.error << std::endl;
    return false;
  }
  o.benchOnly = benchOnly == 1;
  o.benchPlayer = static_cast<PlayerKind>(benchPlayer);
  o.ranking.allPairs = allPairs == 1;
  o.expert = expert == 1;
  o.targets = static_cast<ExpertTargets>(targets);
  if ((!o.resume.empty() || o.stopAt > 0 || o.targets != ExpertTargets::Roll) && !o.expert) {
    out << "error: --resume, --stop-at and --targets are for runs of --net expert" << std::endl;
    return false;
  }
  return true;
}
}  // namespace

int runTrain(const EngineArgs& args, std::ostream& out) {
  TrainOptions o;
  if (!parseOptions(args, o, out)) return 2;
  return o.expert ? trainExpertNet(o, out) : trainNetworks(o, out);
}

}  // namespace nuvra::engine
