#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/game_file.h"
#include "core/rules/position.h"
#include "common/core_fixtures.h"
#include "common/layers.h"

namespace {

const char16_t* const NotAGameFile =
    u"This is not a valid game file.\nThe game in progress is kept.";

// Side 1 moving with one checker of its 5-3 played, in money play.
Match midMove() {
  Match m{};
  m.turnStart = samplePosition();
  m.current = m.turnStart;
  applyMove(m.current, 12, -5);  // 13/8 in side 1's numbering
  m.moveStep = 1;
  m.state = StateMoving1;
  m.doublePoint = 0.36f;
  m.openingRoll = 0;
  return m;
}

std::vector<std::uint8_t> bytesOf(const GameFileRecord& r) {
  std::uint8_t data[GameFileSize];
  encodeGameFile(r, data);
  return std::vector<std::uint8_t>(data, data + sizeof data);
}

TEST(GameFileRecord, BytesFollowTheTable) {
  Match match{};
  match.current = samplePosition();
  match.current.cube = -4;
  match.current.borneOff[0] = 0;
  match.state = StateOnRoll1;
  match.openingRoll = 1;
  match.doublePoint = 0.42f;
  match.scores[0] = 3;
  match.scores[1] = 258;
  match.crawfordGame = 1;
  match.matchLength = 7;
  match.logGameNumber = 0x01020304;
  match.logMoveNumber = 12;
  std::uint8_t b[GameFileSize];
  encodeGameFile(gameFileRecordOf(match), b);

  auto i16 = [&b](int at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); };
  auto i32 = [&b](int at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                     static_cast<std::uint32_t>(b[at + 3]) << 24);
  };
  for (int i = 0; i < 26; ++i) EXPECT_EQ(i16(2 * i), match.current.points[i]) << "point " << i;
  EXPECT_EQ(b[2], 0xFE);  // -2 on index 1, little-endian
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(i16(52), 0);
  EXPECT_EQ(i16(54), 0);
  EXPECT_EQ(i32(56), -4);
  EXPECT_EQ(i32(60), 1);
  EXPECT_EQ(i32(64), -5);
  EXPECT_EQ(i32(68), -3);
  EXPECT_EQ(b[72], 1);
  float dp;
  std::memcpy(&dp, &b[73], 4);
  EXPECT_EQ(dp, 0.42f);
  EXPECT_EQ(i32(77), 4);
  EXPECT_EQ(i16(81), 3);
  EXPECT_EQ(b[83], 2);  // 258
  EXPECT_EQ(b[84], 1);
  EXPECT_EQ(b[85], 1);
  EXPECT_EQ(i16(86), 7);
  EXPECT_EQ(b[88], 4);
  EXPECT_EQ(b[91], 1);
  EXPECT_EQ(i32(92), 12);
}

// One field of a valid record spoiled at a time.
struct Damage {
  const char* name;
  void (*spoil)(GameFileRecord&);
};

const Damage damages[] = {
    {"side 2", [](GameFileRecord& r) { r.side = 2; }},
    {"side -1", [](GameFileRecord& r) { r.side = -1; }},
    {"state 7", [](GameFileRecord& r) { r.state = StateThinking; }},
    {"state 8", [](GameFileRecord& r) { r.state = StateRobotDone; }},
    {"state 9", [](GameFileRecord& r) { r.state = StateAnimating; }},
    {"state 10", [](GameFileRecord& r) { r.state = StateReenter; }},
    {"state 42", [](GameFileRecord& r) { r.state = 42; }},
    {"state of the other side", [](GameFileRecord& r) { r.state = StateMoving0; }},
    {"16 on a point", [](GameFileRecord& r) { r.points[3] = 16; r.points[6] = -11; }},
    {"-16 on a point", [](GameFileRecord& r) { r.points[20] = -16; }},
    {"side 1 on side 0's bar", [](GameFileRecord& r) { r.points[25] = -1; r.points[19] += 1; }},
    {"side 0 on side 1's bar", [](GameFileRecord& r) { r.points[0] = 1; r.points[6] -= 1; }},
    {"14 checkers", [](GameFileRecord& r) { r.points[6] -= 1; }},
    {"16 checkers", [](GameFileRecord& r) { r.points[12] -= 1; }},
    {"borne off negative", [](GameFileRecord& r) { r.borneOff[0] = -1; r.points[6] += 1; }},
    {"all borne off in play",
     [](GameFileRecord& r) {
       for (auto& p : r.points)
         if (p > 0) p = 0;
       r.borneOff[0] = 15;
     }},
    {"die 7", [](GameFileRecord& r) { r.dice[0] = -7; }},
    {"die of the wrong sign", [](GameFileRecord& r) { r.dice[1] = 3; }},
    {"one die missing", [](GameFileRecord& r) { r.dice[1] = 0; }},
    {"cube 3", [](GameFileRecord& r) { r.cube = 3; }},
    {"cube 1", [](GameFileRecord& r) { r.cube = -1; }},
    {"cube INT_MIN", [](GameFileRecord& r) { r.cube = INT32_MIN; }},
    {"cube 8192", [](GameFileRecord& r) { r.cube = 8192; }},
    // Fields that play never leaves in such a state.
    {"double point NaN", [](GameFileRecord& r) { r.doublePoint = std::nanf(""); }},
    {"double point infinite", [](GameFileRecord& r) { r.doublePoint = HUGE_VALF; }},
    {"double point 0.5", [](GameFileRecord& r) { r.doublePoint = 0.5f; }},
    {"opening roll 2", [](GameFileRecord& r) { r.openingRoll = 2; }},
    {"match length -3", [](GameFileRecord& r) { r.matchLength = -3; }},
    {"match length 100", [](GameFileRecord& r) { r.matchLength = 100; }},
    {"score 32000 in a 5-point match",
     [](GameFileRecord& r) {
       r.matchLength = 5;
       r.scores[0] = 32000;
     }},
    {"match already won",
     [](GameFileRecord& r) {
       r.matchLength = 5;
       r.scores[1] = 5;
     }},
    {"negative score", [](GameFileRecord& r) { r.scores[1] = -1; }},
    {"Crawford flag 2",
     [](GameFileRecord& r) {
       r.matchLength = 5;
       r.scores[0] = 4;
       r.crawfordGame = 2;
     }},
    {"Crawford game in money play", [](GameFileRecord& r) { r.crawfordGame = 1; }},
    {"Crawford game with nobody one short",
     [](GameFileRecord& r) {
       r.matchLength = 5;
       r.scores[0] = 3;
       r.crawfordGame = 1;
     }},
    {"cube beyond the match", [](GameFileRecord& r) {
       r.matchLength = 3;
       r.cube = 8;
     }},
    {"game number -1", [](GameFileRecord& r) { r.logGameNumber = -1; }},
    {"move number -1", [](GameFileRecord& r) { r.logMoveNumber = -1; }},
};

TEST(GameFileRecord, DamagedRecordsAreRefusedWithThePlayersMessage) {
  const GameFileRecord valid = gameFileRecordOf(midMove());
  ASSERT_TRUE(isPlayableRecord(valid));
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
  for (const Damage& d : damages) {
    GameFileRecord r = valid;
    d.spoil(r);
    cases.push_back({d.name, bytesOf(r)});
  }
  const std::vector<std::uint8_t> whole = bytesOf(valid);
  auto cut = [&whole](std::size_t n) {
    return std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n));
  };
  std::vector<std::uint8_t> longer = whole;
  longer.push_back('x');
  cases.push_back({"empty", {}});
  cases.push_back({"one byte short", cut(95)});
  cases.push_back({"half", cut(48)});
  cases.push_back({"one byte more", longer});

  for (const auto& [name, data] : cases) {
    const Decoded<GameFileRecord> read = decodeGameFile(data.data(), data.size());
    EXPECT_FALSE(read.ok()) << name;
    EXPECT_EQ(read.error, NotAGameFile) << name;
  }
}

// A record read back is the one written, and entering it gives a match that
// stores the same record again.
TEST(GameFileRecord, ReadBackAndEnteredAsWritten) {
  Match written = midMove();
  written.matchLength = 5;
  written.scores[0] = 4;
  written.scores[1] = 2;
  written.crawfordGame = 1;
  written.current.cube = -2;
  written.turnStart.cube = -2;
  written.logGameNumber = 3;
  written.logMoveNumber = 7;
  const std::vector<std::uint8_t> bytes = bytesOf(gameFileRecordOf(written));

  const Decoded<GameFileRecord> read = decodeGameFile(bytes.data(), bytes.size());
  ASSERT_TRUE(read.ok()) << std::string(read.error.begin(), read.error.end());
  EXPECT_EQ(bytesOf(read.value), bytes);

  Match entered{};
  setStartPosition(entered.current, false);
  applyGameFileRecord(entered, read.value);
  entered.state = read.value.state;
  EXPECT_EQ(bytesOf(gameFileRecordOf(entered)), bytes);
  // The half-played move is not kept: the turn starts again.
  EXPECT_EQ(std::memcmp(entered.current.points, written.turnStart.points,
                        sizeof entered.current.points), 0);
  EXPECT_EQ(entered.current.side, 1);
  EXPECT_EQ(entered.current.sign, -1);
}

TEST(GameFileRecord, EdgesOfWhatPlayReachesAreAccepted) {
  const GameFileRecord valid = gameFileRecordOf(midMove());
  const Damage edges[] = {
      {"double point after a take", [](GameFileRecord& r) { r.doublePoint = 0.42f; }},
      {"Crawford game at 4-2 of 5",
       [](GameFileRecord& r) {
         r.matchLength = 5;
         r.scores[0] = 4;
         r.scores[1] = 2;
         r.crawfordGame = 1;
       }},
      {"99-point match at 98-98",
       [](GameFileRecord& r) {
         r.matchLength = 99;
         r.scores[0] = r.scores[1] = 98;
       }},
      {"cube 4 in a 3-point match",
       [](GameFileRecord& r) {
         r.matchLength = 3;
         r.cube = -4;
       }},
      {"cube 4096 in money play", [](GameFileRecord& r) { r.cube = 4096; }},
      {"money score in the thousands", [](GameFileRecord& r) { r.scores[0] = 3000; }},
  };
  for (const Damage& e : edges) {
    GameFileRecord r = valid;
    e.spoil(r);
    EXPECT_TRUE(isPlayableRecord(r)) << e.name;
  }
}

}  // namespace
