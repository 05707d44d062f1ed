/*
 * Writes option files of different lengths and contents, loads them and checks the options in
 * memory and the file written back. A load fills both the game's options and the view options and
 * derives the robot's noise from its skill. The tests compare whole records as bytes or change
 * single bytes of a default record. The last one makes saving fail and checks that memory and
 * folder stay as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/session/session.h"
#include "app/view/layout.h"
#include "app/session/storage.h"
#include "core/formats/options.h"
#include "fixture.h"
#include "core/rules/flow.h"
#include "common/layers.h"

namespace {

// The record of a first start's options.
std::vector<std::uint8_t> defaultRecord() {
  StoredOptions o{};
  setDefaultOptions(o);
  std::uint8_t data[OptionsRecordSize];
  encodeOptions(o, data);
  return std::vector<std::uint8_t>(data, data + sizeof data);
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initGame(game);
    // viewOptions is shared by the tests, unlike the fixture's own game, so it is put back to its
    // initial values each time.
    viewOptions = ViewOptions{};
  }
  void writeRecord(const std::vector<std::uint8_t>& r) {
    writeWhole(folder.file("Nuvra.set"), std::string(r.begin(), r.end()));
  }
  TempFolder folder;
  Session game;
};

TEST_F(OptionsTest, FirstStartWritesDefaults) {
  loadOptions(game, viewOptions);
  EXPECT_EQ(readBytesOf(folder.file("Nuvra.set")), defaultRecord());
  EXPECT_EQ(game.match.options.robot[0], 1);
  EXPECT_EQ(game.match.options.robot[1], 0);
  EXPECT_EQ(game.match.options.savedRobot[0], 1);
  EXPECT_EQ(game.match.options.savedRobot[1], 0);
  EXPECT_EQ(std::u16string(game.match.options.name[0]), u"Nuvra");
  EXPECT_EQ(std::u16string(game.match.options.name[1]), u"User");
  EXPECT_EQ(game.match.options.robotSkill, 5);
  // Follows from the skill: 45 - 5 x 5 = 20.
  EXPECT_EQ(game.robot.evaluator.noise, 20);
  EXPECT_EQ(viewOptions.colourScheme, 1022);
  EXPECT_EQ(viewOptions.overlap, 1);
  EXPECT_EQ(viewOptions.showCaret, 1);
  EXPECT_EQ(game.match.newMatchLength, 5);
  EXPECT_EQ(game.match.options.soundOn, 1);
  EXPECT_EQ(game.match.options.cubeInUse, 1);
  EXPECT_EQ(game.match.options.crawfordRule, 1);
  EXPECT_EQ(game.match.options.jacobyRule, 0);
  // Only the record itself: the temporary file was renamed over it.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"Nuvra.set"});
}

TEST_F(OptionsTest, SkillSetsNoise) {
  // A skill out of range is read as the default, and plays as it.
  for (auto [skill, noise] : {std::pair{0, 45}, {5, 20}, {9, 0}, {10, 20}}) {
    auto r = defaultRecord();
    // Byte 40 of the record holds the skill. 10 is above the highest, 9, so it is read as 5 and
    // gives a noise of 20.
    r[40] = static_cast<std::uint8_t>(skill);
    writeRecord(r);
    loadOptions(game, viewOptions);
    EXPECT_EQ(game.robot.evaluator.noise, noise) << "skill " << skill;
  }
}

TEST_F(OptionsTest, ShortFileKeepsFieldsAndTheirEffects) {
  loadOptions(game, viewOptions);  // defaults in memory
  game.match.options.robotSkill = 7;
  // Ten bytes end well before the skill at byte 40, so the 7 in memory stays. The noise must still
  // be worked out again, 45 - 5 x 7 = 10, because the test changed the skill alone.
  writeRecord({1, 0, 0, 0, 0, 0, 0, 1, 'X', 0});
  loadOptions(game, viewOptions);
  EXPECT_EQ(viewOptions.clockwise, 1);
  EXPECT_EQ(game.match.options.robotSkill, 7);
  EXPECT_EQ(game.robot.evaluator.noise, 10);
}

TEST_F(OptionsTest, LongerFileReadsTheRecordOnly) {
  auto r = defaultRecord();
  r[40] = 8;
  auto longer = r;
  longer.insert(longer.end(), 100, 0xAB);
  writeRecord(longer);
  loadOptions(game, viewOptions);
  EXPECT_EQ(game.match.options.robotSkill, 8);
  saveOptions(game, viewOptions);
  // The rewrite is exactly the record.
  EXPECT_EQ(readBytesOf(folder.file("Nuvra.set")), r);
}

TEST_F(OptionsTest, RandomFilesGiveOptionsInRange) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 0 to 79. About a quarter of the bytes are drawn from 0 to 2, so that flags
    // often get valid values as well as wild ones.
    std::vector<std::uint8_t> r(rng() % 80);
    for (auto& b : r) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 3 : rng());
    writeRecord(r);
    loadOptions(game, viewOptions);
    const GameOptions& o = game.match.options;
    ASSERT_GE(o.robotSkill, 0);
    ASSERT_LE(o.robotSkill, 9);
    ASSERT_GE(viewOptions.colourScheme, 1022);
    ASSERT_LE(viewOptions.colourScheme, 1026);
    // Flags joined by OR stay at 1 or below only if none has a higher bit set, so one check covers
    // them together.
    ASSERT_LE(viewOptions.overlap | viewOptions.clockwise | o.robot[0] | o.robot[1] |
                  o.soundOn | o.cubeInUse | game.storeMatches,
              1);
    // The last two places must be zero, which limits a name to 8 characters and keeps it
    // terminated.
    ASSERT_EQ(o.name[0][8] | o.name[0][9] | o.name[1][8] | o.name[1][9], 0);
    ASSERT_EQ(game.robot.evaluator.noise, 45 - 5 * o.robotSkill);
  }
}

TEST_F(OptionsTest, UnwritableFileKeepsOptionsAndSaysSo) {
  loadOptions(game, viewOptions);
  // A folder in the file's place: the record can't be put there.
  std::remove(folder.file("Nuvra.set").c_str());
  // A file can't be renamed over a folder, so the save fails at its last step, after the first
  // load had worked.
  ASSERT_EQ(mkdir(folder.file("Nuvra.set").c_str(), 0755), 0);
  game.match.options.robot[1] = 1;
  saveOptions(game, viewOptions);
  auto errors = errorMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, u"Could not save options.");
  EXPECT_EQ(errors[0].caption, u"Error");
  EXPECT_EQ(game.match.options.robot[1], 1);
  // The saved flags follow only what was written.
  EXPECT_EQ(game.match.options.savedRobot[1], 0);
  // No temporary file is left behind.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"Nuvra.set"});
}

}  // namespace
