// The options reader on arbitrary bytes: whatever it reads, every setting
// stays within its range, and the record it then writes reads back as the
// same settings.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/formats/options.h"
#include "fuzz_support.h"

using namespace nuvra::core;

namespace {

void checkInRange(const StoredOptions& o) {
  const GameOptions& g = o.play;
  FUZZ_CHECK(g.robotSkill >= 0 && g.robotSkill <= 9);
  FUZZ_CHECK(o.view.colourScheme >= 1022 && o.view.colourScheme <= 1026);
  FUZZ_CHECK(o.newMatchLength >= 0 && o.newMatchLength <= 99);
  for (std::uint8_t flag : {o.view.clockwise, o.view.vertical, o.view.leftHanded, o.view.diceSpots, o.view.overlap,
                            o.view.showCaret, g.robot[0], g.robot[1], g.savedRobot[0],
                            g.savedRobot[1], g.fastAnimation, g.autoRoll, g.robotResigns,
                            g.cubeInUse, g.crawfordRule, g.jacobyRule, g.nackgammon,
                            o.storeMatches, g.soundOn})
    FUZZ_CHECK(flag <= 1);
  for (int side = 0; side < 2; ++side)
    FUZZ_CHECK(g.name[side][8] == 0 && g.name[side][9] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StoredOptions read{};
  setDefaultOptions(read);
  decodeOptions(data, size, read);
  checkInRange(read);

  std::uint8_t record[OptionsRecordSize];
  encodeOptions(read, record);
  StoredOptions again{};
  decodeOptions(record, sizeof record, again);
  std::uint8_t recordAgain[OptionsRecordSize];
  encodeOptions(again, recordAgain);
  FUZZ_CHECK(std::memcmp(record, recordAgain, sizeof record) == 0);
  return 0;
}
