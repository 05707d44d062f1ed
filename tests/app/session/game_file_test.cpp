/*
 * Saves games to a file, loads them back and checks what is restored, what is refused and what a
 * refusal leaves alone. The fixture builds a turn of side 1 with one checker already moved, so
 * that the position at the start of the turn differs from the current one. A table covers the
 * states of play, and further tests spoil the bytes, run a worker during a load or go through the
 * file dialogs. The tests change the game in memory between saving and loading, so that a load
 * which did nothing would show.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "app/session/session.h"
#include "core/rules/random.h"
#include "app/view/layout.h"
#include "app/session/storage.h"
#include "core/formats/game_file.h"
#include "app/session/match_record.h"
#include "fixture.h"
#include "core/rules/flow.h"
#include "core/rules/position.h"
#include "app/session/threads.h"
#include "common/core_fixtures.h"
#include "common/layers.h"

namespace {

// Compares the board, the checkers borne off and the cube. Side and dice are left out, so tests
// that depend on them check them separately.
bool samePoints(const Position& a, const Position& b) {
  return std::memcmp(a.points, b.points, sizeof a.points) == 0 &&
         a.borneOff[0] == b.borneOff[0] && a.borneOff[1] == b.borneOff[1] && a.cube == b.cube;
}

class GameFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<Session> owned_ = std::make_unique<Session>();
  // Bound to the object owned_ points to, so owned_ must stay declared before it: members are
  // initialised in the order of their declaration.
  Session& game = *owned_;

  void SetUp() override {
    initGame(game);
    setDefaultOptions(game, viewOptions);
    game.match.options.robot[0] = game.match.options.robot[1] = 0;
    resetRandom(7);
  }
  void TearDown() override {
    // Any worker is halted and the log closed before the members go, since the temporary folder
    // and the session are destroyed after TearDown.
    GameLock lock(game);
    haltGameActivity(game);
    platform::closeFile(game.logFile);
    game.logFile = platform::InvalidFile;
  }
  // A game of two humans, side 1 moving with one checker of its 5-3 played.
  void setUpMidMove() {
    // turnStart keeps the position before the move and current the one after it. Side 1 counts
    // from the other end, so index 12 is its point 25 - 12 = 13, and its dice are negative: -5
    // takes the checker to index 17, its point 8.
    game.match.turnStart = samplePosition();
    game.match.current = game.match.turnStart;
    applyMove(game.match.current, 12, -5);  // 13/8 in side 1's numbering
    game.match.moveStep = 1;
    game.match.state = StateMoving1;
    game.match.matchLength = 0;
  }
  std::string path() const { return folder.file("game.nvr"); }

  TempFolder folder;
};

// What is stored for each state and what loading gives back, between two
// humans with the cube off.
struct RoundTrip {
  const char* name;
  int state;
  int afterAnimState;
  // True where the file must hold the position from the start of the turn, so that a half-played
  // move is taken back. Otherwise the current position is stored.
  bool storesTurnStart;
  int storedState;
  int stateAfterLoad;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip. Failures then show the name instead of raw bytes.
void PrintTo(const RoundTrip& t, std::ostream* os) { *os << t.name; }

// Side 1 is to move with 5-3 in every case; in the pause, side 1 could
// not move and side 0 rolls next.
const RoundTrip roundTrips[] = {
    {"HumanMoving", StateMoving1, 0, true, StateMoving1, StateMoving1},
    {"RobotThinking", StateThinking, 0, true, StateMoving1, StateMoving1},
    {"PauseAfterCantMove", StateAnimating, StateOnRoll0, false, StateOnRoll0, StateOnRoll0},
    {"DoubleOffered", StateDoubled1, 0, false, StateDoubled1, StateDoubled1},
    {"OnRoll", StateOnRoll1, 0, false, StateOnRoll1, StateOnRoll1},
    {"NoGame", StateNoGame, 0, false, StateNoGame, StateNoGame},
};

class GameFileRoundTrip : public GameFileTest,
                          public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(GameFileRoundTrip, GivesTheGameBack) {
  const RoundTrip& t = GetParam();
  setUpMidMove();
  game.match.state = t.state;
  game.match.afterAnimState = t.afterAnimState;
  const Position expected = t.storesTurnStart ? game.match.turnStart : game.match.current;
  saveGameFile(game, nullptr, path());
  // The byte at offset 77 holds the state. Checking it in the file tells a fault in saving from
  // one in loading.
  ASSERT_EQ(readBytesOf(path())[77], t.storedState);

  startNewMatch(game, nullptr, 0);  // something else in between
  ASSERT_TRUE(loadGameFile(game, path()));
  EXPECT_EQ(game.match.state, t.stateAfterLoad);
  EXPECT_TRUE(samePoints(game.match.current, expected));
  if (t.stateAfterLoad == StateOnRoll0) {
    // setUpMidMove left side 1 on turn, so loading has to follow the stored state here.
    EXPECT_EQ(game.match.current.side, 0);
  }
  if (t.stateAfterLoad == StateMoving1) {
    // Ready to be moved again with the same dice.
    EXPECT_EQ(game.match.current.dice[0], -5);
    EXPECT_EQ(game.match.current.dice[1], -3);
    EXPECT_EQ(game.match.moveStep, 0);
    EXPECT_TRUE(samePoints(game.match.turnStart, expected));
  }
  EXPECT_TRUE(errorMessages().empty());
}

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(States, GameFileRoundTrip, ::testing::ValuesIn(roundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFileTest, RobotThinksAgainWithTheSameDice) {
  setUpMidMove();
  game.match.options.robot[1] = 1;
  game.match.state = StateThinking;
  const Position start = game.match.turnStart;
  saveGameFile(game, nullptr, path());
  // Wipes the game, which is why the starting position was copied first. The file stores the turn
  // as moving; robot[1], set again below, makes the load turn it into thinking.
  initGame(game);
  setDefaultOptions(game, viewOptions);
  game.match.options.robot[0] = 0;
  game.match.options.robot[1] = 1;
  // Holding the lock keeps a worker from playing before we look.
  GameLock lock(game);
  ASSERT_TRUE(loadGameFile(game, path()));
  EXPECT_EQ(game.match.state, StateThinking);
  EXPECT_EQ(game.match.current.side, 1);
  EXPECT_TRUE(samePoints(game.match.turnStart, start));
  EXPECT_EQ(game.match.turnStart.dice[0], -5);
  EXPECT_EQ(game.match.turnStart.dice[1], -3);
}

TEST_F(GameFileTest, MatchAndLogCountersSurviveAndNoRollIsLogged) {
  game.storeMatches = 1;
  openMatchLog(game);
  setUpMidMove();
  game.match.matchLength = 5;
  game.match.scores[0] = 3;
  game.match.scores[1] = 4;
  game.match.crawfordGame = 1;
  game.match.logGameNumber = 6;
  game.match.logMoveNumber = 14;
  saveGameFile(game, nullptr, path());
  game.match.scores[0] = game.match.scores[1] = 0;
  game.match.matchLength = 2;
  game.match.crawfordGame = 0;
  game.match.logGameNumber = game.match.logMoveNumber = 1;
  // Taken after the last change to the counters, so any text that loading added to the log would
  // show in the comparison.
  std::string before = readWhole(folder.file("Nuvra.mat"));

  ASSERT_TRUE(loadGameFile(game, path()));
  EXPECT_EQ(game.match.state, StateMoving1);
  EXPECT_EQ(game.match.matchLength, 5);
  EXPECT_EQ(game.match.scores[0], 3);
  EXPECT_EQ(game.match.scores[1], 4);
  EXPECT_EQ(game.match.crawfordGame, 1);
  EXPECT_EQ(game.match.logGameNumber, 6);
  EXPECT_EQ(game.match.logMoveNumber, 14);
  EXPECT_EQ(readWhole(folder.file("Nuvra.mat")), before);
}

TEST_F(GameFileTest, DamagedFilesAreRefusedAndTheGameIsKept) {
  setUpMidMove();
  std::uint8_t data[GameFileSize];
  GameFileRecord spoiled = gameFileRecordOf(game.match);
  // Sides are 0 and 1, so 2 is out of range. encodeGameFile still writes it, which gives a file of
  // the right length with a bad field.
  spoiled.side = 2;
  encodeGameFile(spoiled, data);
  const std::string badField(data, data + sizeof data);
  encodeGameFile(gameFileRecordOf(game.match), data);
  const std::string whole(data, data + sizeof data);
  const std::pair<std::string, std::string> files[] = {
      {"a field out of range", badField},
      {"empty", ""},
      {"one byte short", whole.substr(0, 95)},
      {"far too long", whole + std::string(5000, '\1')},
  };

  // The game in progress, with a marker of its own.
  game.match.scores[0] = 9;
  const Position current = game.match.current;
  for (const auto& [name, content] : files) {
    // Clears the messages of the file before, so that exactly one error is expected for each.
    platform::headless::reset();
    writeWhole(path(), content);
    EXPECT_FALSE(loadGameFile(game, path())) << name;
    EXPECT_EQ(game.match.state, StateMoving1) << name;
    EXPECT_EQ(game.match.scores[0], 9) << name;
    EXPECT_TRUE(samePoints(game.match.current, current)) << name;
    EXPECT_EQ(game.match.current.dice[0], -5) << name;
    auto errors = errorMessages();
    ASSERT_EQ(errors.size(), 1u) << name;
    EXPECT_EQ(errors[0].text, u"This is not a valid game file.\nThe game in progress is kept.");
    EXPECT_EQ(errors[0].caption, u"Error");
  }
}

TEST_F(GameFileTest, MissingFileIsSilentAndKeepsTheGame) {
  setUpMidMove();
  EXPECT_FALSE(loadGameFile(game, folder.file("none.nvr")));
  EXPECT_EQ(game.match.state, StateMoving1);
  EXPECT_EQ(game.match.moveStep, 1);
  EXPECT_TRUE(platform::headless::messages().empty());
}

TEST_F(GameFileTest, RandomFilesNeverEnterABadGame) {
  setUpMidMove();
  game.match.scores[1] = 4;
  std::mt19937 rng(99);
  std::uint8_t valid[GameFileSize];
  encodeGameFile(gameFileRecordOf(game.match), valid);
  for (int i = 0; i < 300; ++i) {
    // The bound of the loop below is drawn again at each check: k = 0 always passes and k = 4
    // never does, so one to four bytes are written. A write may repeat a place or a value, so some
    // files stay valid.
    std::string content(valid, valid + sizeof valid);
    // A few bytes changed, sometimes cut or lengthened.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
      content[rng() % content.size()] = static_cast<char>(rng());
    // About one file in eight gets a length from 0 to 119, around the valid 96. Added bytes are
    // zero.
    if (rng() % 8 == 0) content.resize(rng() % 120);
    writeWhole(path(), content);
    // The decoder is the measure here: loading must accept exactly the files it accepts.
    bool playable = decodeGameFile(reinterpret_cast<const std::uint8_t*>(content.data()),
                                   content.size()).ok();
    bool loaded = loadGameFile(game, path());
    ASSERT_EQ(loaded, playable);
    if (!loaded) {
      ASSERT_EQ(game.match.scores[1], 4);
      continue;
    }
    // What was entered passes the checks again, and the next load starts
    // from a known game.
    ASSERT_TRUE(isPlayableRecord(gameFileRecordOf(game.match)));
    setUpMidMove();
    game.match.scores[1] = 4;
  }
}

TEST_F(GameFileTest, WithoutAGameTheBoardNeedNotBeComplete) {
  setUpMidMove();
  GameFileRecord finished = gameFileRecordOf(game.match);
  for (auto& p : finished.points)
    if (p > 0) p = 0;
  // Side 0 has its 15 checkers off and none on the board, as after a win. One more on point 6
  // makes 16, which is refused below even without a game.
  finished.borneOff[0] = 15;
  finished.state = StateNoGame;
  EXPECT_TRUE(isPlayableRecord(finished));

  // What the program writes at exit when no game was ever set up.
  initGame(game);
  saveGameFile(game, nullptr, path());
  game.match.scores[0] = 2;
  EXPECT_TRUE(loadGameFile(game, path()));
  EXPECT_EQ(game.match.state, StateNone);
  EXPECT_EQ(game.match.scores[0], 0);

  GameFileRecord tooMany = finished;
  tooMany.points[6] = 1;
  EXPECT_FALSE(isPlayableRecord(tooMany));
}

TEST_F(GameFileTest, LoadStopsTheRunningRobotTurnFirst) {
  setUpMidMove();
  game.match.matchLength = 3;
  saveGameFile(game, nullptr, path());
  game.match.matchLength = 11;
  // Static, so that the worker's lambda can use it without a capture, and atomic because two
  // threads touch it. The initialiser runs once per process, hence the assignment that follows.
  static std::atomic<int> seenLength{-1};
  seenLength = -1;
  {
    // The worker is launched under the lock, and the block then ends to release it. Once told to
    // stop, the worker takes the lock itself, so a load that waited for it while holding the lock
    // would hang.
    GameLock lock(game);
    launchWorker(game, [](Session& g) {
      while (!g.robot.robotStop) platform::sleepMs(1);
      GameLock inner(g);
      seenLength = g.match.matchLength;
    });
  }
  ASSERT_TRUE(loadGameFile(game, path()));
  // The worker saw the stop request while the old game was still there.
  EXPECT_EQ(seenLength, 11);
  EXPECT_EQ(game.match.matchLength, 3);
  // The request must be withdrawn after the load, or the next worker would stop at once.
  EXPECT_EQ(game.robot.robotStop, 0);
}

TEST_F(GameFileTest, SaveReplacesWholeFileOrReportsFailure) {
  setUpMidMove();
  writeWhole(path(), std::string(300, 'x'));
  saveGameFile(game, nullptr, path());
  // The old file was 300 bytes long, so 96 shows that nothing of it is left behind the new record.
  EXPECT_EQ(readWhole(path()).size(), 96u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"game.nvr"});

  saveGameFile(game, nullptr, folder.file("missing/game.nvr"));
  auto errors = errorMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, u"Failed to save current position.");
  EXPECT_EQ(errors[0].caption, u"Error");
}

TEST_F(GameFileTest, SaveAndLoadCommandsGoThroughTheFileDialogs) {
  setUpMidMove();
  // The answers are used in order: an empty path cancels the first save, then one path serves the
  // second save and one the load.
  platform::headless::scriptFileDialogs({"", path(), path()});
  saveGameCommand(game, nullptr);  // cancelled
  EXPECT_TRUE(folder.names().empty());
  saveGameCommand(game, nullptr);
  EXPECT_EQ(readWhole(path()).size(), GameFileSize);
  game.match.scores[0] = 5;
  loadGameCommand(game, nullptr);
  EXPECT_EQ(game.match.scores[0], 0);
  EXPECT_EQ(game.match.state, StateMoving1);
}

}  // namespace
