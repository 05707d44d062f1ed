// The game-file reader on arbitrary files: a file is either refused with
// the game in progress untouched, or entered as a sound game.
#include <cstdint>
#include <cstring>

#include "core/formats/game_file.h"
#include "fuzz_support.h"
#include "core/rules/position.h"

namespace {

void checkSoundPosition(const Position& p, bool inPlay) {
  int count[2] = {p.borneOff[0], p.borneOff[1]};
  for (int i = 0; i < 26; ++i) {
    FUZZ_CHECK(p.points[i] >= -15 && p.points[i] <= 15);
    if (p.points[i] > 0) count[0] += p.points[i];
    if (p.points[i] < 0) count[1] -= p.points[i];
  }
  if (inPlay)
    FUZZ_CHECK(count[0] == 15 && count[1] == 15);
  else
    FUZZ_CHECK(count[0] <= 15 && count[1] <= 15);
  FUZZ_CHECK(p.side == 0 || p.side == 1);
  for (int d : p.dice) FUZZ_CHECK(d == 0 || (d * p.sign >= 1 && d * p.sign <= 6));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzzFolder() + "/input.nvr";
  host::headless::reset();
  setUpHumanGame();
  // A game in progress that a refused file must leave alone.
  startNewMatch(game, nullptr, 5);
  game.match.scores[1] = 3;
  Position before = game.match.current;
  const int stateBefore = game.match.state;

  writeInput(path, data, size);
  GameFileRecord record;
  const bool playable = decodeGameFile(data, size, record);
  const bool loaded = loadGameFile(game, path);
  FUZZ_CHECK(loaded == playable);
  if (!loaded) {
    FUZZ_CHECK(game.match.state == stateBefore);
    FUZZ_CHECK(game.match.scores[1] == 3);
    FUZZ_CHECK(std::memcmp(game.match.current.points, before.points, sizeof before.points) == 0);
    FUZZ_CHECK(std::memcmp(game.match.current.dice, before.dice, sizeof before.dice) == 0);
    return 0;
  }
  checkSoundPosition(game.match.current, game.match.state != StateNone && game.match.state != StateNoGame);
  FUZZ_CHECK((game.match.state >= StateNone && game.match.state <= StateDoubled1) ||
             game.match.state == StateNoGame);
  FUZZ_CHECK(game.match.scores[0] == record.scores[0] && game.match.scores[1] == record.scores[1]);
  return 0;
}
