// The options reader on arbitrary files: whatever it reads, the options in
// force stay within their ranges.
#include <cstdint>

#include "core/formats/options.h"
#include "fuzz_support.h"
#include "core/robot/net/evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzzFolder();
    setUpHumanGame();
    return true;
  }();
  (void)ready;
  host::headless::reset();
  writeInput(host::nativePath(optionsPath()), data, size);
  loadOptions();

  const GameOptions& o = game.match.options;
  FUZZ_CHECK(o.robotSkill >= 0 && o.robotSkill <= 9);
  FUZZ_CHECK(game.robot.evaluator.noise == noiseForSkill(o.robotSkill));
  FUZZ_CHECK(viewOptions.colourScheme >= 1022 && viewOptions.colourScheme <= 1026);
  FUZZ_CHECK(game.match.newMatchLength >= 0 && game.match.newMatchLength <= 99);
  for (std::uint8_t flag : {viewOptions.clockwise, viewOptions.vertical, viewOptions.leftHanded,
                            viewOptions.diceSpots, viewOptions.overlap, viewOptions.showCaret,
                            o.robot[0], o.robot[1], o.savedRobot[0], o.savedRobot[1],
                            o.fastAnimation, o.autoRoll, o.robotResigns, o.cubeInUse,
                            o.crawfordRule, o.jacobyRule, o.nackgammon, game.storeMatches,
                            o.soundOn})
    FUZZ_CHECK(flag <= 1);
  for (int side = 0; side < 2; ++side)
    FUZZ_CHECK(o.name[side][8] == 0 && o.name[side][9] == 0);
  return 0;
}
