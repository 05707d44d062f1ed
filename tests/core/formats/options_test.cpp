#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/options.h"
#include "common/layers.h"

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

StoredOptions defaults() {
  StoredOptions o{};
  setDefaultOptions(o);
  return o;
}

std::vector<std::uint8_t> encoded(const StoredOptions& o) {
  std::uint8_t data[OptionsRecordSize];
  encodeOptions(o, data);
  return std::vector<std::uint8_t>(data, data + sizeof data);
}

TEST(OptionsRecord, DefaultsOfAFirstStart) { EXPECT_EQ(encoded(defaults()), defaultRecord()); }

TEST(OptionsRecord, EveryFieldRoundTrips) {
  StoredOptions written = defaults();
  written.view.clockwise = written.view.vertical = written.view.leftHanded = written.view.diceSpots = 1;
  written.view.overlap = written.view.showCaret = 0;
  written.view.colourScheme = 1025;
  GameOptions& o = written.play;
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
  written.storeMatches = 1;
  written.newMatchLength = 11;

  std::vector<std::uint8_t> bytes = encoded(written);
  ASSERT_EQ(bytes.size(), 55u);
  EXPECT_EQ(bytes[22], 'h');  // 8th unit of the first name
  EXPECT_EQ(bytes[24], 'Z');  // the second name follows at once
  EXPECT_EQ(bytes[42] | bytes[43] << 8, 1025);
  EXPECT_EQ(bytes[51], 11);

  StoredOptions read = defaults();
  decodeOptions(bytes.data(), bytes.size(), read);
  const GameOptions& r = read.play;
  EXPECT_EQ(read.view.clockwise + read.view.vertical + read.view.leftHanded + read.view.diceSpots, 4);
  EXPECT_EQ(read.view.overlap + read.view.showCaret, 0);
  EXPECT_EQ(read.view.colourScheme, 1025);
  EXPECT_EQ(r.robot[0], 0);
  EXPECT_EQ(r.robot[1], 1);
  EXPECT_EQ(r.savedRobot[0], 0);
  EXPECT_EQ(r.savedRobot[1], 1);
  EXPECT_EQ(std::u16string(r.name[0]), u"Abcdefgh");
  EXPECT_EQ(std::u16string(r.name[1]), u"Zo");
  EXPECT_EQ(r.robotSkill, 9);
  EXPECT_EQ(r.fastAnimation + r.autoRoll + r.robotResigns + r.cubeInUse + r.crawfordRule +
                r.jacobyRule + r.nackgammon,
            7);
  EXPECT_EQ(r.soundOn, 0);
  EXPECT_EQ(read.storeMatches, 1);
  EXPECT_EQ(read.newMatchLength, 11);
}

// A stored value out of range is replaced by that field's default.
struct BadValue {
  const char* what;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
  int (*read)(const StoredOptions&);
  int expected;
};

const BadValue badValues[] = {
    {"skill 10", 40, {10, 0}, [](const StoredOptions& o) { return int(o.play.robotSkill); }, 5},
    {"skill -1", 40, {0xFF, 0xFF}, [](const StoredOptions& o) { return int(o.play.robotSkill); }, 5},
    {"scheme 1021", 42, {0xFD, 0x03}, [](const StoredOptions& o) { return int(o.view.colourScheme); }, 1022},
    {"scheme 1027", 42, {0x03, 0x04}, [](const StoredOptions& o) { return int(o.view.colourScheme); }, 1022},
    {"scheme 0", 42, {0, 0}, [](const StoredOptions& o) { return int(o.view.colourScheme); }, 1022},
    {"overlap 2", 4, {2}, [](const StoredOptions& o) { return int(o.view.overlap); }, 1},
    {"clockwise 255", 0, {255}, [](const StoredOptions& o) { return int(o.view.clockwise); }, 0},
    {"P2 robot 7", 6, {7}, [](const StoredOptions& o) { return int(o.play.savedRobot[0]); }, 1},
    {"store matches 9", 53, {9}, [](const StoredOptions& o) { return int(o.storeMatches); }, 0},
    {"sound 3", 54, {3}, [](const StoredOptions& o) { return int(o.play.soundOn); }, 1},
    {"match length 100", 51, {100, 0}, [](const StoredOptions& o) { return int(o.newMatchLength); }, 5},
    {"match length -2", 51, {0xFE, 0xFF}, [](const StoredOptions& o) { return int(o.newMatchLength); }, 5},
};

TEST(OptionsRecord, OutOfRangeValuesTakeDefaults) {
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
    StoredOptions read = defaults();
    decodeOptions(r.data(), r.size(), read);
    EXPECT_EQ(b.read(read), b.expected) << b.what;
  }
}

TEST(OptionsRecord, ShortDataKeepsFieldsItDoesNotHoldWhole) {
  StoredOptions o = defaults();
  std::memcpy(o.play.name[0], u"Keep", 10);
  o.play.robotSkill = 7;
  // Ten bytes hold the eight flags and only part of the first name.
  const std::uint8_t data[] = {1, 0, 0, 0, 0, 0, 0, 1, 'X', 0};
  decodeOptions(data, sizeof data, o);
  EXPECT_EQ(o.view.clockwise, 1);
  EXPECT_EQ(o.view.overlap, 0);
  EXPECT_EQ(o.play.robot[0], 0);
  EXPECT_EQ(o.play.savedRobot[1], 1);
  EXPECT_EQ(std::u16string(o.play.name[0]), u"Keep");
  EXPECT_EQ(o.play.robotSkill, 7);
  EXPECT_EQ(o.view.colourScheme, 1022);
}

}  // namespace
