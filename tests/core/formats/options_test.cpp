#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/view/layout.h"
#include "core/formats/options.h"
#include "fixture.h"
#include "app/session/session.h"

namespace {

std::vector<std::uint8_t> defaultRecord() {
  std::vector<std::uint8_t> r = {0, 0, 0, 0, 1, 1, 1, 0};
  auto name = [&r](const char* s) {
    std::size_t n = std::strlen(s);
    for (std::size_t i = 0; i < 8; ++i) {
      r.push_back(i < n ? static_cast<std::uint8_t>(s[i]) : 0);
      r.push_back(0);
    }
  };
  name("Nuvra");
  name("User");
  // A new player plays with the doubling cube and the Crawford rule.
  std::vector<std::uint8_t> tail = {5, 0, 0xFE, 0x03, 0, 0, 0, 1, 1, 0, 0, 5, 0, 0, 1};
  r.insert(r.end(), tail.begin(), tail.end());
  return r;
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initGame(game);
    viewOptions = ViewOptions{};
  }
  void writeRecord(const std::vector<std::uint8_t>& r) {
    writeWhole(folder.file("Nuvra.set"), std::string(r.begin(), r.end()));
  }
  TempFolder folder;
};

TEST_F(OptionsTest, FirstStartWritesDefaults) {
  loadOptions();
  EXPECT_EQ(readBytesOf(folder.file("Nuvra.set")), defaultRecord());
  EXPECT_EQ(game.match.options.robot[0], 1);
  EXPECT_EQ(game.match.options.robot[1], 0);
  EXPECT_EQ(game.match.options.savedRobot[0], 1);
  EXPECT_EQ(game.match.options.savedRobot[1], 0);
  EXPECT_EQ(std::u16string(game.match.options.name[0]), u"Nuvra");
  EXPECT_EQ(std::u16string(game.match.options.name[1]), u"User");
  EXPECT_EQ(game.match.options.robotSkill, 5);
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

TEST_F(OptionsTest, EveryFieldRoundTrips) {
  loadOptions();
  viewOptions = {1, 1, 1, 1, 0, 0, 1025};
  GameOptions& o = game.match.options;
  o.robot[0] = 0;
  o.robot[1] = 1;
  const char16_t eight[] = u"Abcdefgh";  // fills all 8 units, no terminator
  std::memcpy(o.name[0], eight, 16);
  std::memset(o.name[1], 0, sizeof o.name[1]);
  std::memcpy(o.name[1], u"Zo", 4);
  o.robotSkill = 9;
  o.fastAnimation = o.autoRoll = o.robotResigns = o.cubeInUse = 1;
  o.crawfordRule = o.jacobyRule = o.nackgammon = 1;
  o.soundOn = 0;
  game.storeMatches = 1;
  game.match.newMatchLength = 11;
  saveOptions(game);

  std::vector<std::uint8_t> bytes = readBytesOf(folder.file("Nuvra.set"));
  ASSERT_EQ(bytes.size(), 55u);
  EXPECT_EQ(bytes[22], 'h');  // 8th unit of the first name
  EXPECT_EQ(bytes[24], 'Z');  // the second name follows at once
  EXPECT_EQ(bytes[42] | bytes[43] << 8, 1025);
  EXPECT_EQ(bytes[51], 11);

  initGame(game);
  viewOptions = ViewOptions{};
  loadOptions();
  EXPECT_EQ(viewOptions.clockwise + viewOptions.vertical + viewOptions.leftHanded +
                viewOptions.diceSpots,
            4);
  EXPECT_EQ(viewOptions.overlap + viewOptions.showCaret, 0);
  EXPECT_EQ(viewOptions.colourScheme, 1025);
  EXPECT_EQ(o.robot[0], 0);
  EXPECT_EQ(o.robot[1], 1);
  EXPECT_EQ(o.savedRobot[0], 0);
  EXPECT_EQ(o.savedRobot[1], 1);
  EXPECT_EQ(std::u16string(o.name[0]), u"Abcdefgh");
  EXPECT_EQ(std::u16string(o.name[1]), u"Zo");
  EXPECT_EQ(o.robotSkill, 9);
  EXPECT_EQ(game.robot.evaluator.noise, 0);
  EXPECT_EQ(o.fastAnimation + o.autoRoll + o.robotResigns + o.cubeInUse + o.crawfordRule +
                o.jacobyRule + o.nackgammon,
            7);
  EXPECT_EQ(o.soundOn, 0);
  EXPECT_EQ(game.storeMatches, 1);
  EXPECT_EQ(game.match.newMatchLength, 11);
}

TEST_F(OptionsTest, SkillSetsNoise) {
  for (auto [skill, noise] : {std::pair{0, 45}, {5, 20}, {9, 0}}) {
    auto r = defaultRecord();
    r[40] = static_cast<std::uint8_t>(skill);
    writeRecord(r);
    loadOptions();
    EXPECT_EQ(game.robot.evaluator.noise, noise) << "skill " << skill;
  }
}

// A stored value out of range is replaced by that field's default.
struct BadValue {
  const char* what;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
  int (*read)();
  int expected;
};

const BadValue badValues[] = {
    {"skill 10", 40, {10, 0}, [] { return int(game.match.options.robotSkill); }, 5},
    {"skill -1", 40, {0xFF, 0xFF}, [] { return int(game.match.options.robotSkill); }, 5},
    {"scheme 1021", 42, {0xFD, 0x03}, [] { return int(viewOptions.colourScheme); }, 1022},
    {"scheme 1027", 42, {0x03, 0x04}, [] { return int(viewOptions.colourScheme); }, 1022},
    {"scheme 0", 42, {0, 0}, [] { return int(viewOptions.colourScheme); }, 1022},
    {"overlap 2", 4, {2}, [] { return int(viewOptions.overlap); }, 1},
    {"clockwise 255", 0, {255}, [] { return int(viewOptions.clockwise); }, 0},
    {"P2 robot 7", 6, {7}, [] { return int(game.match.options.savedRobot[0]); }, 1},
    {"store matches 9", 53, {9}, [] { return int(game.storeMatches); }, 0},
    {"sound 3", 54, {3}, [] { return int(game.match.options.soundOn); }, 1},
    {"match length 100", 51, {100, 0}, [] { return int(game.match.newMatchLength); }, 5},
    {"match length -2", 51, {0xFE, 0xFF}, [] { return int(game.match.newMatchLength); }, 5},
};

TEST_F(OptionsTest, OutOfRangeValuesTakeDefaults) {
  for (const BadValue& b : badValues) {
    auto r = defaultRecord();
    // Start from non-default values so that a default can't come by chance.
    r[0] = 1;
    r[4] = 0;
    r[6] = 0;
    r[40] = 2;
    r[42] = 0x00;
    r[43] = 0x04;  // 1024
    r[51] = 7;
    r[53] = 1;
    r[54] = 0;
    std::copy(b.bytes.begin(), b.bytes.end(), r.begin() + static_cast<long>(b.offset));
    writeRecord(r);
    loadOptions();
    EXPECT_EQ(b.read(), b.expected) << b.what;
  }
  // The noise follows the corrected skill.
  EXPECT_EQ(game.robot.evaluator.noise, 35);
}

TEST_F(OptionsTest, ShortFileKeepsFieldsItDoesNotHoldWhole) {
  loadOptions();  // defaults in memory
  std::memcpy(game.match.options.name[0], u"Keep", 10);
  game.match.options.robotSkill = 7;
  // Ten bytes hold the eight flags and only part of the first name.
  writeRecord({1, 0, 0, 0, 0, 0, 0, 1, 'X', 0});
  loadOptions();
  EXPECT_EQ(viewOptions.clockwise, 1);
  EXPECT_EQ(viewOptions.overlap, 0);
  EXPECT_EQ(game.match.options.robot[0], 0);
  EXPECT_EQ(game.match.options.savedRobot[1], 1);
  EXPECT_EQ(std::u16string(game.match.options.name[0]), u"Keep");
  EXPECT_EQ(game.match.options.robotSkill, 7);
  EXPECT_EQ(game.robot.evaluator.noise, 10);
  EXPECT_EQ(viewOptions.colourScheme, 1022);
}

TEST_F(OptionsTest, LongerFileReadsTheRecordOnly) {
  auto r = defaultRecord();
  r[40] = 8;
  auto longer = r;
  longer.insert(longer.end(), 100, 0xAB);
  writeRecord(longer);
  loadOptions();
  EXPECT_EQ(game.match.options.robotSkill, 8);
  saveOptions(game);
  // The rewrite is exactly the record.
  EXPECT_EQ(readBytesOf(folder.file("Nuvra.set")), r);
}

TEST_F(OptionsTest, RandomFilesGiveOptionsInRange) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> r(rng() % 80);
    for (auto& b : r) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 3 : rng());
    writeRecord(r);
    loadOptions();
    const GameOptions& o = game.match.options;
    ASSERT_GE(o.robotSkill, 0);
    ASSERT_LE(o.robotSkill, 9);
    ASSERT_GE(viewOptions.colourScheme, 1022);
    ASSERT_LE(viewOptions.colourScheme, 1026);
    ASSERT_LE(viewOptions.overlap | viewOptions.clockwise | o.robot[0] | o.robot[1] |
                  o.soundOn | o.cubeInUse | game.storeMatches,
              1);
    ASSERT_EQ(o.name[0][8] | o.name[0][9] | o.name[1][8] | o.name[1][9], 0);
    ASSERT_EQ(game.robot.evaluator.noise, 45 - 5 * o.robotSkill);
  }
}

TEST_F(OptionsTest, UnwritableFileKeepsOptionsAndSaysSo) {
  loadOptions();
  // A folder in the file's place: the record can't be put there.
  std::remove(folder.file("Nuvra.set").c_str());
  ASSERT_EQ(mkdir(folder.file("Nuvra.set").c_str(), 0755), 0);
  game.match.options.robot[1] = 1;
  saveOptions(game);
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
