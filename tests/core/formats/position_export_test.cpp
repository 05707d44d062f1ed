#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "core/formats/options.h"
#include "core/formats/position_export.h"
#include "core/rules/position.h"
#include "common/layers.h"

namespace {

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoredOptions defaults{};
    setDefaultOptions(defaults);
    match.options = defaults.play;
    setStartPosition(match.current, false);
    match.turnStart = match.current;
  }
  std::vector<std::uint8_t> exported() const {
    std::uint8_t out[ExportMaxSize];
    const std::size_t size = buildPositionExport(match, out);
    return std::vector<std::uint8_t>(out, out + size);
  }
  static int at(const std::vector<std::uint8_t>& b, std::size_t offset) {
    return static_cast<std::int16_t>(b.at(offset) | b.at(offset + 1) << 8);
  }
  Match match{};
};

TEST_F(ExportTest, WholeRecordOfAMatchInProgress) {
  // Side 0 moving a 6-2 in a 7-point match at 5-6, side 0 owning the cube at 2.
  Position& p = match.current;
  setSideToMove(p, 0);
  p.dice[0] = 6;
  p.dice[1] = 2;
  p.cube = 2;
  match.turnStart = p;
  match.state = StateMoving0;
  match.matchLength = 7;
  match.scores[0] = 5;
  match.scores[1] = 6;
  match.options.robotSkill = 4;
  match.options.cubeInUse = 1;

  std::vector<std::uint8_t> expected;
  auto i16 = [&](int v) {
    expected.push_back(static_cast<std::uint8_t>(v));
    expected.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  for (int v : {126, 0, 0, 1, 0, 0, 2, 1, 1, 1, 1, 0, 1, 2, 4, 7, 5, 6}) i16(v);
  for (const char* name : {"Nuvra", "User"}) {
    expected.push_back(static_cast<std::uint8_t>(std::strlen(name)));
    expected.insert(expected.end(), name, name + std::strlen(name));
  }
  i16(0);  // first die not smaller
  i16(3);  // a score one short of the match
  i16(0);
  expected.push_back(0);
  i16(6);
  i16(2);
  for (int i = 0; i < 26; ++i) {
    i16(20 - p.points[i]);
    i16(20 - p.points[i]);
  }
  std::vector<std::uint8_t> b = exported();
  EXPECT_EQ(b.size(), 162u);
  EXPECT_EQ(b, expected);
}

struct ExportCase {
  const char* name;
  void (*setUp)(Match&);
  std::vector<std::pair<int, int>> expected;  // offset, 16-bit value
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

// Offsets after the names are for "Nuvra" and "User" (N + M = 9).
const ExportCase exportCases[] = {
    {"MoneyCubeCentred",
     [](Match& g) {
       g.options.cubeInUse = 1;
       g.state = StateOnRoll0;
       setSideToMove(g.current, 0);
     },
     {{6, 1}, {10, 0}, {12, 0}, {14, 0}, {24, 3}, {16, 3}, {30, 0}}},
    {"SideOneAboutToRoll",
     [](Match& g) {
       g.state = StateOnRoll1;
       setSideToMove(g.current, 1);
     },
     {{16, 4}, {54, 0}, {56, 0}}},
    {"DoubleRolledWhileMoving",
     [](Match& g) {
       setSideToMove(g.current, 1);
       g.current.dice[0] = g.current.dice[1] = -4;
       g.turnStart = g.current;
       g.state = StateMoving1;
     },
     {{16, 2}, {18, 4}, {20, 0}, {54, 4}, {56, 4}}},
    {"SmallerFirstDieAndCubeOfSideOne",
     [](Match& g) {
       setSideToMove(g.current, 1);
       g.current.dice[0] = -1;
       g.current.dice[1] = -5;
       g.current.cube = -8;
       g.turnStart = g.current;
       g.state = StateMoving1;
     },
     {{12, 8}, {14, 2}, {18, 1}, {20, 1}, {47, 1}}},
    {"CrawfordGame",
     [](Match& g) {
       g.matchLength = 5;
       g.scores[1] = 4;
       g.crawfordGame = 1;
       g.state = StateOnRoll1;
     },
     {{24, 1}, {30, 5}, {34, 4}, {49, 2}}},
    {"RobotThinkingExportsItsTurnStart",
     [](Match& g) {
       g.options.robot[0] = 1;
       setSideToMove(g.current, 0);
       g.current.dice[0] = 3;
       g.current.dice[1] = 1;
       g.turnStart = g.current;
       applyMove(g.current, 8, 3);
       g.state = StateThinking;
     },
     // Index 8 holds 3 at the turn start: 17 in both columns; 16 = side 0
     // moving, not about to roll.
     {{26, 2}, {16, 1}, {58 + 8 * 4, 17}, {58 + 8 * 4 + 2, 17}, {58 + 5 * 4, 20}}},
    {"PauseExportsTheStateAfterIt",
     [](Match& g) {
       setSideToMove(g.current, 1);
       g.state = StateAnimating;
       g.afterAnimState = StateOnRoll0;
     },
     {{16, 4}}},
};

class ExportCases : public ExportTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportCases, Fields) {
  GetParam().setUp(match);
  std::vector<std::uint8_t> b = exported();
  ASSERT_EQ(b.size(), 162u);
  for (auto [offset, value] : GetParam().expected)
    EXPECT_EQ(at(b, static_cast<std::size_t>(offset)), value) << "offset " << offset;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportCases, ::testing::ValuesIn(exportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, HalfPlayedMoveExportsTurnStartInBothColumns) {
  setSideToMove(match.current, 1);
  match.current.dice[0] = -6;
  match.current.dice[1] = -5;
  match.turnStart = match.current;
  applyMove(match.current, 1, -6);  // 24/18 in side 1's numbering
  match.state = StateMoving1;
  std::vector<std::uint8_t> b = exported();
  // Index 1 holds side 1's two back checkers at the turn start: 22.
  EXPECT_EQ(at(b, 58 + 4), 22);
  EXPECT_EQ(at(b, 58 + 6), 22);
  EXPECT_EQ(at(b, 58 + 7 * 4), 20);
  EXPECT_EQ(at(b, 58 + 7 * 4 + 2), 20);
}

TEST_F(ExportTest, NamesAreUtf8CutAtACharacter) {
  struct Case {
    const char* what;
    const char16_t* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"eight letters", u"Abcdefgh", "Abcdefgh"},
      {"Latin-1 letter", u"J\u00f6rg", "J\xc3\xb6rg"},
      {"CJK signs", u"\u4e2d\u6587", "\xe4\xb8\xad\xe6\x96\x87"},
      {"beyond 16 bits", u"\U0001F600x", "\xf0\x9f\x98\x80x"},
      // Nine bytes at most, and never half a character: five two-byte
      // letters keep four, three three-byte signs keep all three.
      {"cut before a two-byte letter", u"\u00e9\u00e9\u00e9\u00e9\u00e9",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"three-byte signs fill nine bytes", u"\u4e2d\u4e2d\u4e2d\u4e2d",
       "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"},
      {"lone surrogate", u"a\xd800" u"b", "a\xef\xbf\xbd" "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& expected = c.bytes;
    std::memset(match.options.name, 0, sizeof match.options.name);
    std::memcpy(match.options.name[0], u"P2", 4);
    std::u16string name = c.name;
    std::memcpy(match.options.name[1], name.data(), name.size() * 2);
    std::vector<std::uint8_t> b = exported();
    ASSERT_EQ(b.size(), 153u + 2 + expected.size());
    ASSERT_EQ(b[39], expected.size());
    EXPECT_EQ(std::string(b.begin() + 40, b.begin() + 40 + static_cast<long>(expected.size())), expected);
  }
}

}  // namespace
