// The game-file reader on arbitrary bytes: they are either refused with the
// player's message, or give a record that is written back byte for byte and
// enters a sound game.
#include <cstdint>
#include <cstring>

#include "core/formats/game_file.h"
#include "core/rules/position.h"
#include "fuzz_support.h"

using namespace nuvra::core;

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
  const Decoded<GameFileRecord> read = decodeGameFile(data, size);
  if (!read.ok()) {
    FUZZ_CHECK(read.error == u"This is not a valid game file.\nThe game in progress is kept.");
    return 0;
  }
  FUZZ_CHECK(size == GameFileSize);
  const GameFileRecord& r = read.value;
  FUZZ_CHECK((r.state >= StateNone && r.state <= StateDoubled1) || r.state == StateNoGame);

  // Every byte of the record is a field: it is written back as it came.
  std::uint8_t again[GameFileSize];
  encodeGameFile(r, again);
  FUZZ_CHECK(std::memcmp(again, data, GameFileSize) == 0);

  Match match{};
  setStartPosition(match.current, false);
  applyGameFileRecord(match, r);
  checkSoundPosition(match.current, r.state != StateNone && r.state != StateNoGame);
  FUZZ_CHECK(match.scores[0] == r.scores[0] && match.scores[1] == r.scores[1]);
  return 0;
}
