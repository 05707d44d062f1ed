// nuvra-engine train: the options of a training run, read strictly; the run
// itself is the training library's.
#include <cstdint>
#include <ostream>
#include <optional>
#include <string>

#include "programs/nuvra-engine/engine.h"
#include "programs/nuvra-engine/numbers.h"
#include "training/train_run.h"

namespace {

// Above this rate a step overshoots so far that the weights run off to
// infinity within a few games.
constexpr double MaxRate = 1.0;

bool parseOptions(const EngineArgs& args, TrainOptions& o, std::ostream& out) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& k = args[i];
    if (i + 1 >= args.size()) {
      out << "error: " << k << " needs a value" << std::endl;
      return false;
    }
    const std::string& v = args[++i];
    try {
      if (k == "--games") o.games = readNumber<long long>(v).value();
      else if (k == "--threads") o.threads = readNumber<int>(v).value();
      else if (k == "--seed") o.seed = readNumber<std::uint64_t>(v).value();
      else if (k == "--out") o.out = v;
      else if (k == "--from") o.from = v;
      else if (k == "--bench-every") o.benchEvery = readNumber<long long>(v).value();
      else if (k == "--bench-games") o.benchGames = readNumber<int>(v).value();
      else if (k == "--round-moves") o.roundMoves = readNumber<int>(v).value();
      else if (k == "--alpha") o.alpha = readNumber<double>(v).value();
      else if (k == "--alpha-end") o.alphaEnd = readNumber<double>(v).value();
      else if (k == "--progress-every") o.progressEvery = readNumber<long long>(v).value();
      else if (k == "--bearoff-per-round") o.bearoffPerRound = readNumber<int>(v).value();
      else if (k == "--bearoff-only") o.bearoffOnly = readNumber<long long>(v).value();
      else if (k == "--rank") o.rank = readNumber<double>(v).value();
      else if (k == "--rank-keep") o.ranking.keep = readNumber<int>(v).value();
      else if (k == "--explore") o.explore = readNumber<double>(v).value();
      else if (k == "--rank-window") o.ranking.window = readNumber<double>(v).value();
      else if (k == "--rank-pairs" && (v == "chosen" || v == "all")) o.ranking.allPairs = v == "all";
      else if (k == "--bearoff-choices") o.bearoffChoices = readNumber<long long>(v).value();
      else if (k == "--choices-per-round") o.choicesPerRound = readNumber<int>(v).value();
      else if (k == "--choice-margin") o.choice.margin = readNumber<double>(v).value();
      else if (k == "--choice-tolerance") o.choice.sameChance = readNumber<double>(v).value();
      else if (k == "--choice-values") o.choice.valueExamples = readNumber<int>(v).value();
      else if (k == "--choice-step") o.choice.step = readNumber<double>(v).value();
      else if (k == "--bench-only" && (v == "0" || v == "1")) o.benchOnly = v == "1";
      else if (k == "--bench-player" && (v == "one-ply" || v == "two-ply"))
        o.benchPlayer = v == "two-ply" ? PlayerKind::NetTwoPly : PlayerKind::Net;
      else {
        out << "error: unknown option " << k << std::endl;
        return false;
      }
    } catch (const std::bad_optional_access&) {  // a value readNumber refused
      out << "error: bad value for " << k << ": " << v << std::endl;
      return false;
    }
  }
  if (o.games < 0 || o.threads < 1 || o.threads > 64 || o.roundMoves < 1 || o.benchGames < 0 || o.bearoffPerRound < 0 || o.bearoffOnly < 0 ||
      o.bearoffChoices < 0 || o.choicesPerRound < 0 || !(o.choice.margin >= 0.0 && o.choice.margin <= 10.0) ||
      !(o.choice.sameChance >= 0.0 && o.choice.sameChance <= 1.0) || o.choice.valueExamples < 0 || !(o.choice.step >= 0.0 && o.choice.step <= 10.0) ||
      o.choice.valueExamples > 1000 || !(o.alpha > 0.0 && o.alpha <= MaxRate) || !(o.rank >= 0.0 && o.rank <= 10.0) ||
      !(o.explore >= 0.0 && o.explore <= 1.0) || o.ranking.keep < 2 || o.ranking.keep > MaxLookedAt || !(o.ranking.window >= 0.0 && o.ranking.window <= 3.0) ||
      !(o.alphaEnd > 0.0 && o.alphaEnd <= MaxRate)) {
    out << "error: train options out of range" << std::endl;
    return false;
  }
  return true;
}
}  // namespace

int runTrain(const EngineArgs& args, std::ostream& out) {
  TrainOptions o;
  if (!parseOptions(args, o, out)) return 2;
  return trainNetworks(o, out);
}
