#include <gtest/gtest.h>

#include <cstring>

#include "app/view/layout.h"
#include "core/formats/options.h"
#include "core/formats/position_export.h"
#include "fixture.h"
#include "app/session/session.h"
#include "core/rules/position.h"

namespace {

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initGame(game);
    setDefaultOptions(game, viewOptions);
    setStartPosition(game.match.current, false);
    game.match.turnStart = game.match.current;
  }
  std::vector<std::uint8_t> exported() {
    host::headless::scriptFileDialogs({folder.file("p.pos")});
    exportPosition(game, nullptr);
    return readBytesOf(folder.file("p.pos"));
  }
  static int at(const std::vector<std::uint8_t>& b, std::size_t offset) {
    return static_cast<std::int16_t>(b.at(offset) | b.at(offset + 1) << 8);
  }
  TempFolder folder;
};

TEST_F(ExportTest, WholeRecordOfAMatchInProgress) {
  // Side 0 moving a 6-2 in a 7-point match at 5-6, side 0 owning the cube at 2.
  Position& p = game.match.current;
  setSideToMove(p, 0);
  p.dice[0] = 6;
  p.dice[1] = 2;
  p.cube = 2;
  game.match.turnStart = p;
  game.match.state = StateMoving0;
  game.match.matchLength = 7;
  game.match.scores[0] = 5;
  game.match.scores[1] = 6;
  game.match.options.robotSkill = 4;
  game.match.options.cubeInUse = 1;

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
  void (*setUp)(Session&);
  std::vector<std::pair<int, int>> expected;  // offset, 16-bit value
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

// Offsets after the names are for "Nuvra" and "User" (N + M = 9).
const ExportCase exportCases[] = {
    {"MoneyCubeCentred",
     [](Session& g) {
       g.match.options.cubeInUse = 1;
       g.match.state = StateOnRoll0;
       setSideToMove(g.match.current, 0);
     },
     {{6, 1}, {10, 0}, {12, 0}, {14, 0}, {24, 3}, {16, 3}, {30, 0}}},
    {"SideOneAboutToRoll",
     [](Session& g) {
       g.match.state = StateOnRoll1;
       setSideToMove(g.match.current, 1);
     },
     {{16, 4}, {54, 0}, {56, 0}}},
    {"DoubleRolledWhileMoving",
     [](Session& g) {
       setSideToMove(g.match.current, 1);
       g.match.current.dice[0] = g.match.current.dice[1] = -4;
       g.match.turnStart = g.match.current;
       g.match.state = StateMoving1;
     },
     {{16, 2}, {18, 4}, {20, 0}, {54, 4}, {56, 4}}},
    {"SmallerFirstDieAndCubeOfSideOne",
     [](Session& g) {
       setSideToMove(g.match.current, 1);
       g.match.current.dice[0] = -1;
       g.match.current.dice[1] = -5;
       g.match.current.cube = -8;
       g.match.turnStart = g.match.current;
       g.match.state = StateMoving1;
     },
     {{12, 8}, {14, 2}, {18, 1}, {20, 1}, {47, 1}}},
    {"CrawfordGame",
     [](Session& g) {
       g.match.matchLength = 5;
       g.match.scores[1] = 4;
       g.match.crawfordGame = 1;
       g.match.state = StateOnRoll1;
     },
     {{24, 1}, {30, 5}, {34, 4}, {49, 2}}},
    {"RobotThinkingExportsItsTurnStart",
     [](Session& g) {
       g.match.options.robot[0] = 1;
       setSideToMove(g.match.current, 0);
       g.match.current.dice[0] = 3;
       g.match.current.dice[1] = 1;
       g.match.turnStart = g.match.current;
       applyMove(g.match.current, 8, 3);
       g.match.state = StateThinking;
     },
     // Index 8 holds 3 at the turn start: 17 in both columns; 16 = side 0
     // moving, not about to roll.
     {{26, 2}, {16, 1}, {58 + 8 * 4, 17}, {58 + 8 * 4 + 2, 17}, {58 + 5 * 4, 20}}},
    {"PauseExportsTheStateAfterIt",
     [](Session& g) {
       setSideToMove(g.match.current, 1);
       g.match.state = StateAnimating;
       g.match.afterAnimState = StateOnRoll0;
     },
     {{16, 4}}},
};

class ExportCases : public ExportTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportCases, Fields) {
  GetParam().setUp(game);
  std::vector<std::uint8_t> b = exported();
  ASSERT_EQ(b.size(), 162u);
  for (auto [offset, value] : GetParam().expected)
    EXPECT_EQ(at(b, static_cast<std::size_t>(offset)), value) << "offset " << offset;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportCases, ::testing::ValuesIn(exportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, HalfPlayedMoveExportsTurnStartInBothColumns) {
  setSideToMove(game.match.current, 1);
  game.match.current.dice[0] = -6;
  game.match.current.dice[1] = -5;
  game.match.turnStart = game.match.current;
  applyMove(game.match.current, 1, -6);  // 24/18 in side 1's numbering
  game.match.state = StateMoving1;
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
    std::memset(game.match.options.name, 0, sizeof game.match.options.name);
    std::memcpy(game.match.options.name[0], u"P2", 4);
    std::u16string name = c.name;
    std::memcpy(game.match.options.name[1], name.data(), name.size() * 2);
    std::vector<std::uint8_t> b = exported();
    ASSERT_EQ(b.size(), 153u + 2 + expected.size());
    ASSERT_EQ(b[39], expected.size());
    EXPECT_EQ(std::string(b.begin() + 40, b.begin() + 40 + static_cast<long>(expected.size())), expected);
  }
}

TEST_F(ExportTest, CancelWritesNothingAndFailureLeavesTheLogOptionAlone) {
  host::headless::scriptFileDialogs({""});
  exportPosition(game, nullptr);
  EXPECT_TRUE(folder.names().empty());
  EXPECT_TRUE(host::headless::messages().empty());

  game.storeMatches = 1;
  host::headless::scriptFileDialogs({folder.file("no/such/folder.pos")});
  exportPosition(game, nullptr);
  auto errors = errorMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, u"Failed to create position file.");
  EXPECT_EQ(errors[0].caption, u"Error");
  EXPECT_EQ(game.storeMatches, 1);
}

}  // namespace
