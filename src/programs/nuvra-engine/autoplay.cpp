// autoplay: whole games or matches between two robots through the real game
// flow, as the soak test of the flow, the robot, the match log and the game
// files.
//
//   autoplay [--games N | --matches N] [--length L] [--cube] [--crawford]
//            [--jacoby] [--nackgammon] [--resigns] [--skill S] [--skill0 S]
//            [--skill1 S] [--seed N] [--folder DIR] [--log] [--save FILE]
//
// With one skill for both sides each game is played out by Play Out: the
// game starts with both players human, Play Out makes them robots, and the
// next game hands back at its first roll, so games are counted exactly. With
// a different skill per side, the side about to act is made the only robot
// before each of its turns (a change of players), with its own skill.
//
// While the robots play, the game is checked under the game lock: 15
// checkers a side, counts, dice, cube, state and scores. Every "Game over"
// is checked against the running score. Failures are printed as "error:"
// lines and the exit code is 1.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/rules/unicode.h"
#include "core/rules/random.h"
#include "app/session/animation.h"
#include "app/view/layout.h"
#include "programs/nuvra-engine/autoplay.h"
#include "programs/nuvra-engine/arguments.h"
#include "app/session/match_record.h"
#include "app/session/storage.h"
#include "core/formats/game_file.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/control.h"
#include "core/robot/net/evaluator.h"
#include "core/rules/flow.h"
#include "app/session/threads.h"

namespace nuvra::engine {
using namespace nuvra::core;
using namespace nuvra::app;

namespace {

struct Settings {
  int games = 0;
  int matches = 0;
  int length = 5;
  int skill[2] = {5, 5};
  bool cube = false;
  bool crawford = false;
  bool jacoby = false;
  bool nackgammon = false;
  bool resigns = false;
  bool log = false;
  long long seed = 1;
  std::string folder;
  std::string save;
};

bool parseSettings(const EngineArgs& args, Settings& s, std::string& error) {
  constexpr NumberLead lenient = NumberLead::Lenient;
  const std::vector<Option> options = {
      number<int>("--games", s.games, 1, 10000000, lenient),
      number<int>("--matches", s.matches, 1, 1000000, lenient),
      number<int>("--length", s.length, 1, 99, lenient),
      number<int>("--skill", s.skill[0], 0, 9, lenient, &s.skill[1]),
      number<int>("--skill0", s.skill[0], 0, 9, lenient),
      number<int>("--skill1", s.skill[1], 0, 9, lenient),
      number<long long>("--seed", s.seed, 0, 2147483647, lenient),
      text("--folder", s.folder),
      text("--save", s.save),
      flag("--cube", s.cube),
      flag("--crawford", s.crawford),
      flag("--jacoby", s.jacoby),
      flag("--nackgammon", s.nackgammon),
      flag("--resigns", s.resigns),
      flag("--log", s.log),
  };
  const ArgumentsRead read = readArguments(args, 1, options, Spelling::Separate);
  if (!read.ok()) {
    error = read.error;
    return false;
  }
  const bool matchesChosen = read.gave("--matches");
  if (s.games > 0 && matchesChosen) {
    error = "choose --games or --matches, not both";
    return false;
  }
  if (s.games == 0 && !matchesChosen) s.games = 10;
  if ((s.log || !s.save.empty()) && s.folder.empty()) {
    error = "--log and --save need --folder";
    return false;
  }
  return true;
}

// --save's file: in the run's folder unless it is a path.
std::string savePath(const Settings& s) {
  return s.save.find('/') == std::string::npos ? s.folder + "/" + s.save : s.save;
}

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

bool isLogName(const std::string& n) {
  return n.rfind("Nuvra", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".mat") == 0;
}

// What the end-of-run check needs of the logs, read as a stream so that a
// long run's logs are never held whole. The counts run on across files as
// if the logs were read one after the other.
struct LogScan {
  std::string tail;  // the last characters read, for the marks below
  std::size_t headings = 0;  // "\n Game "
  std::size_t winLines = 0;  // "Wins "
  // Of the file being read:
  std::string firstLineEnd;  // the last characters of its first line
  std::size_t firstLineLength = 0;
  bool firstLineDone = false;
  bool sawWins = false;
  int newlinesSinceWins = 0;
  char last = 0;

  void startFile() {
    firstLineEnd.clear();
    firstLineLength = 0;
    firstLineDone = sawWins = false;
    newlinesSinceWins = 0;
    last = 0;
  }
  void take(char c) {
    tail.push_back(c);
    if (tail.size() > 7) tail.erase(0, 1);
    auto endsWith = [&](const char* mark) {
      const std::size_t n = std::strlen(mark);
      return tail.size() >= n && tail.compare(tail.size() - n, n, mark) == 0;
    };
    if (endsWith("\n Game ")) ++headings;
    if (endsWith("Wins ")) {
      ++winLines;
      sawWins = true;
      newlinesSinceWins = 0;
    }
    if (!firstLineDone) {
      ++firstLineLength;
      firstLineEnd.push_back(c);
      if (firstLineEnd.size() > 13) firstLineEnd.erase(0, 1);
      firstLineDone = c == '\n';
    }
    if (c == '\n') ++newlinesSinceWins;
    last = c;
  }
  // A match's header line: " N point match".
  bool firstLineIsMatchHeader() const {
    return firstLineDone && firstLineLength >= 14 && firstLineEnd == " point match\n";
  }
  // The last "Wins " line and the score line after it end the file.
  bool endsWithWinLine() const { return sawWins && newlinesSinceWins == 2 && last == '\n'; }
};

void scanFile(const std::string& path, LogScan& scan) {
  scan.startFile();
  platform::File f = platform::openForRead(path);
  if (f == platform::InvalidFile) return;
  char buf[8192];
  for (long n; (n = platform::readBytes(f, buf, sizeof buf)) > 0;)
    for (long i = 0; i < n; ++i) scan.take(buf[i]);
  platform::closeFile(f);
}

class Run {
 public:
  Run(const Settings& s, std::ostream& out, Session& game) : s_(s), out_(out), game(game) {}
  int play();

 private:
  void fail(const std::string& what) {
    if (errors_.size() < 20) errors_.push_back(what);
    failed_ = true;
  }
  void checkGame(const char* where);
  void readMessages();
  void checkGameOver(const std::u16string& text);
  void checkLogs();
  bool done() const {
    return s_.matches > 0 ? matches_ >= s_.matches : games_ >= s_.games;
  }
  bool perSideSkill() const { return s_.skill[0] != s_.skill[1]; }
  void handOver(int actingSide);

  const Settings& s_;
  std::ostream& out_;
  Session& game;
  std::vector<std::string> errors_;
  bool failed_ = false;
  std::size_t messagesSeen_ = 0;
  int games_ = 0;
  int matches_ = 0;
  int matchWins_[2] = {0, 0};
  long points_[2] = {0, 0};
  int expected_[2] = {0, 0};
  bool crawfordNext_ = false;
  bool crawfordNow_ = false;
  std::size_t logsBefore_ = 0;
  bool weightsMissing_ = false;
};

// The game must be sound whenever a thread other than its owner can see it.
void Run::checkGame(const char* where) {
  const Position& p = game.match.current;
  const std::string at = std::string(" (") + where + ", state " + std::to_string(game.match.state) + ")";
  int count[2] = {p.borneOff[0], p.borneOff[1]};
  for (int i = 0; i < 26; ++i) {
    int n = p.points[i];
    if (n < -15 || n > 15) fail("point " + std::to_string(i) + " holds " + std::to_string(n) + at);
    if (n > 0) count[0] += n;
    if (n < 0) count[1] -= n;
  }
  if (p.points[25] < 0 || p.points[0] > 0) fail("a checker on the other side's bar" + at);
  for (int side = 0; side < 2; ++side)
    if (count[side] != 15)
      fail("side " + std::to_string(side) + " has " + std::to_string(count[side]) + " checkers" + at);
  if (p.side != 0 && p.side != 1) fail("side to move is " + std::to_string(p.side) + at);
  for (int d : p.dice)
    if (d != 0 && (d * p.sign < 1 || d * p.sign > 6))
      fail("die " + std::to_string(d) + " for side " + std::to_string(p.side) + at);
  std::int32_t c = p.cube < 0 ? -p.cube : p.cube;
  if (c != 0 && (c < 2 || (c & (c - 1)) != 0)) fail("cube " + std::to_string(p.cube) + at);
  // While the "Game over" box is up the old game's cube still stands; a
  // robot thinking is inside a game.
  if (game.match.state == StateThinking && game.match.crawfordGame && p.cube != 0)
    fail("the cube was turned in the Crawford game" + at);
  if (!s_.cube && p.cube != 0) fail("the cube was turned without the cube in use" + at);
  const int st = game.match.state;
  if (!((st >= StateOnRoll0 && st <= StateAnimating) || st == StateReenter || st == StateNoGame))
    fail("unknown state" + at);
  for (int side = 0; side < 2; ++side) {
    int sc = game.match.scores[side];
    if (sc < 0 || (game.match.matchLength > 0 && sc > game.match.matchLength))
      fail("score " + std::to_string(sc) + " of side " + std::to_string(side) + at);
  }
}

// "NAME wins N point(s)[ and the match].\nP1: a  P2: b..." against the
// running score.
void Run::checkGameOver(const std::u16string& wide) {
  const std::string text = toUtf8(wide);
  ++games_;
  std::size_t at = text.find(" wins ");
  if (at == std::string::npos) {
    fail("game over without a winner: " + text);
    return;
  }
  std::size_t nameStart = text.rfind('\n', at);
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  const std::string winnerName = text.substr(nameStart, at - nameStart);
  const int winner = winnerName == "P2" ? 0 : winnerName == "P1" ? 1 : -1;
  const int points = std::atoi(text.c_str() + at + 6);
  if (winner < 0 || points < 1) {
    fail("unreadable game over: " + text);
    return;
  }
  points_[winner] += points;
  const bool matchWon = text.find(" and the match.") != std::string::npos;
  const bool wasCrawford = crawfordNow_;
  if (s_.matches > 0) {
    expected_[winner] += points;
    if (expected_[winner] >= s_.length) {
      expected_[winner] = s_.length;
      if (!matchWon) fail("the match was not won at " + std::to_string(expected_[winner]) + ": " + text);
    } else if (matchWon) {
      fail("a match won early: " + text);
    }
  } else {
    expected_[winner] += points;
  }
  std::size_t line = text.find("P1: ");
  int shown[2] = {-1, -1};
  if (line != std::string::npos) {
    shown[1] = std::atoi(text.c_str() + line + 4);
    std::size_t p2 = text.find("P2: ", line);
    if (p2 != std::string::npos) shown[0] = std::atoi(text.c_str() + p2 + 4);
  }
  if (shown[0] != expected_[0] || shown[1] != expected_[1])
    fail("scores shown " + std::to_string(shown[1]) + "-" + std::to_string(shown[0]) +
         ", counted " + std::to_string(expected_[1]) + "-" + std::to_string(expected_[0]) + ": " +
         text);

  if (s_.matches > 0) {
    const int loser = 1 - winner;
    crawfordNext_ = !matchWon && !wasCrawford && s_.crawford &&
                    expected_[winner] == s_.length - 1 && expected_[loser] != s_.length - 1;
    const bool announced = text.find("\nCrawford Game.") != std::string::npos;
    if (s_.cube && announced != crawfordNext_)
      fail(std::string("Crawford game ") + (crawfordNext_ ? "not announced" : "announced wrongly") +
           ": " + text);
    crawfordNow_ = crawfordNext_;
    if (matchWon) {
      ++matches_;
      ++matchWins_[winner];
      expected_[0] = expected_[1] = 0;
      crawfordNow_ = false;
    }
  }
}

void Run::readMessages() {
  std::vector<platform::headless::MessageRecord> all = platform::headless::messages();
  for (; messagesSeen_ < all.size(); ++messagesSeen_) {
    const auto& m = all[messagesSeen_];
    if (m.caption == u"Game over")
      checkGameOver(m.text);
    else
      fail("message \"" + toUtf8(m.text) + "\" with caption \"" + toUtf8(m.caption) + "\"");
  }
}

// Makes the side about to act the only robot, with its own skill, and
// enters the state again as a change of players does.
void Run::handOver(int actingSide) {
  GameOptions& o = game.match.options;
  o.robot[actingSide] = o.savedRobot[actingSide] = 1;
  o.robot[1 - actingSide] = o.savedRobot[1 - actingSide] = 0;
  o.robotSkill = static_cast<std::int16_t>(s_.skill[actingSide]);
  game.robot.evaluator.noise = noiseForSkill(s_.skill[actingSide]);
  const int remembered = game.match.state;
  game.match.state = StateReenter;
  enterState(game, remembered);
}

// Every log holds the match header and one heading per game; kept logs end
// with the win line of their match.
void Run::checkLogs() {
  LogScan scan;
  std::size_t kept = 0;
  for (const std::string& n : folderNames(s_.folder)) {
    if (n.find(".tmp-") != std::string::npos) fail("temporary file left behind: " + n);
    if (!isLogName(n)) continue;
    scanFile(s_.folder + "/" + n, scan);
    if (n != "Nuvra.mat") {
      ++kept;
      if (s_.matches > 0 && !scan.firstLineIsMatchHeader()) fail("kept log without a header: " + n);
      if (s_.matches > 0 && !scan.endsWithWinLine()) fail("kept log does not end with its win line: " + n);
    }
  }
  if (logsBefore_ > 0) return;  // earlier runs' logs make the counts unknown
  // One heading per game played, and the next game's heading.
  if (scan.headings != static_cast<std::size_t>(games_) + 1)
    fail("the logs hold " + std::to_string(scan.headings) + " game headings for " + std::to_string(games_) +
         " games");
  if (s_.matches > 0 && kept != static_cast<std::size_t>(matches_))
    fail(std::to_string(kept) + " kept logs for " + std::to_string(matches_) + " matches");
  if (scan.winLines != static_cast<std::size_t>(games_))
    fail("the logs hold " + std::to_string(scan.winLines) + " win lines for " + std::to_string(games_) + " games");
}

int Run::play() {
  const auto started = std::chrono::steady_clock::now();
  for (const std::string& n : folderNames(s_.folder))
    if (isLogName(n)) ++logsBefore_;

  {
    GameLock lock(game);
    initGame(game);
    setDefaultOptions(game, viewOptions);
    GameOptions& o = game.match.options;
    std::memset(o.name, 0, sizeof o.name);
    std::memcpy(o.name[0], u"P2", 4);
    std::memcpy(o.name[1], u"P1", 4);
    // Both start human: Play Out or the hand-over makes them robots.
    o.robot[0] = o.robot[1] = o.savedRobot[0] = o.savedRobot[1] = 0;
    o.cubeInUse = s_.cube;
    o.crawfordRule = s_.crawford;
    o.jacobyRule = s_.jacoby;
    o.nackgammon = s_.nackgammon;
    o.robotResigns = s_.resigns;
    o.soundOn = 0;
    o.robotSkill = static_cast<std::int16_t>(s_.skill[0]);
    game.robot.evaluator.noise = noiseForSkill(s_.skill[0]);
    game.storeMatches = s_.log;
    game.match.newMatchLength = static_cast<std::int16_t>(s_.matches > 0 ? s_.length : 0);
    game.match.doublePoint = 0.36f;
    game.robot.tooGoodPoint = 1.0f;
    game.robot.takePoint = 0.5f;
    // Like the game at start-up, play goes on with empty networks when the
    // weight files can't be read; the result line says so.
    weightsMissing_ = !loadWeights(game.robot.evaluator, platform::programFolder());
    saveOptions(game, viewOptions);
    openMatchLog(game);
    startNewMatch(game, nullptr, game.match.newMatchLength);
  }

  // Watchdog: the game must change at least every so often.
  auto lastChange = std::chrono::steady_clock::now();
  auto lastMessages = lastChange;
  std::uint64_t lastSignature = 0;
  while (!failed_) {
    bool fire = false;
    bool boundary = false;
    {
      GameLock lock(game);
      checkGame("during play");
      const int st = game.match.state;
      const GameOptions& o = game.match.options;
      std::uint64_t signature = static_cast<std::uint64_t>(st) * 1000003u + game.match.moveStep * 131u +
                                static_cast<std::uint64_t>(games_) * 7919u +
                                static_cast<std::uint64_t>(game.match.current.points[6] + 20) * 17u +
                                static_cast<std::uint64_t>(game.match.current.borneOff[0] * 64 + game.match.current.borneOff[1]);
      const auto now = std::chrono::steady_clock::now();
      if (signature != lastSignature) {
        lastSignature = signature;
        lastChange = now;
      } else if (now - lastChange > std::chrono::seconds(60)) {
        fail("no progress for 60 seconds in state " + std::to_string(st));
        break;
      }
      // The timer runs the flights and pauses, and brings a game the
      // robot ended to its "Game over" box.
      if (st == StateAnimating || game.endingPending) {
        fire = platform::headless::timerRunning();
      } else if (st >= StateOnRoll0 && st <= StateDoubled1) {
        // Who acts now: the side to move, or the side that answers a double.
        int acting = st <= StateDoubled0 ? 0 : 1;
        if (st == StateDoubled0 || st == StateDoubled1) acting = 1 - acting;
        if (!o.robot[acting]) {
          if (!perSideSkill() && !o.robot[1 - acting]) {
            // Play Out handed back at the first roll of a new game.
            if (!game.match.openingRoll || (st != StateMoving0 && st != StateMoving1))
              fail("a human turn in the middle of a game, state " + std::to_string(st));
            boundary = true;
          } else if (perSideSkill()) {
            readMessages();
            lastMessages = now;
            if (done() || failed_) break;
            // Between turns no worker plays, no timer runs and no message
            // is on its way: the records read so far can go, so that a run
            // of any length holds no more than a turn's worth.
            platform::headless::reset();
            messagesSeen_ = 0;
            handOver(acting);
            continue;
          }
        }
      }
      if (boundary) {
        readMessages();
        lastMessages = now;
        if (done() || failed_) break;
        // Between games no worker and no timer runs and no message is on its
        // way: the records read so far can go.
        platform::headless::reset();
        messagesSeen_ = 0;
        playOut(game);
        continue;
      }
      // Read now and then for early failures; the run ends only where the
      // flow waits for a player, so that the game left behind can be saved
      // and resumed.
      if (now - lastMessages > std::chrono::milliseconds(20)) {
        readMessages();
        lastMessages = now;
      }
    }
    if (fire) {
      platform::headless::fireTimer();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  {
    GameLock lock(game);
    haltGameActivity(game);
    readMessages();
    checkGame("at the end");
    if (platform::headless::timerRunning()) fail("the timer still runs at the end");
  }
  waitForWorkers(game);
  if (game.robot.robotStop) fail("the stop request is still raised at the end");

  if (!s_.save.empty()) {
    const std::string path = savePath(s_);
    // A failed save leaves an earlier file of that name as it was, which
    // would read back well: the save itself must say it worked.
    if (!saveGameFile(game, nullptr, path)) {
      fail(platform::replaceableFile(path) ? "cannot write the saved game " + path
                                       : path + " is not a regular file; it is not replaced");
    } else {
      // What was saved loads back as a game.
      std::uint8_t data[GameFileSize + 1];
      platform::File f = platform::openForRead(path);
      long n = f == platform::InvalidFile ? -1 : platform::readBytes(f, data, sizeof data);
      platform::closeFile(f);
      if (n != static_cast<long>(GameFileSize) || !decodeGameFile(data, GameFileSize).ok())
        fail("the saved game " + path + " does not read back as a game");
    }
  }
  if (game.logFile != platform::InvalidFile) {
    // Every piece of the log must have been written, and reach the disk.
    const bool flushed = platform::flushFile(game.logFile);
    const bool closed = platform::closeFile(game.logFile);
    game.logFile = platform::InvalidFile;
    if (s_.log && (game.logWriteFailed || !flushed || !closed))
      fail("the match log " + s_.folder + "/Nuvra.mat could not be written whole");
  }
  if (s_.log) checkLogs();

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  for (const std::string& e : errors_) out_ << "error: " << e << std::endl;
  if (failed_) return ExitFailed;
  char line[256];
  if (s_.matches > 0)
    std::snprintf(line, sizeof line,
                  "matches %d games %d wins P2 %d P1 %d points P2 %ld P1 %ld seconds %.1f", matches_,
                  games_, matchWins_[0], matchWins_[1], points_[0], points_[1], seconds);
  else
    std::snprintf(line, sizeof line, "games %d scores P2 %d P1 %d seconds %.1f", games_,
                  game.match.scores[0], game.match.scores[1], seconds);
  out_ << line << (weightsMissing_ ? " (no weights)" : "") << std::endl;
  return ExitOk;
}

}  // namespace

int runAutoplay(const EngineArgs& args, std::ostream& out) {
  Settings s;
  std::string error;
  if (!parseSettings(args, s, error)) {
    out << "error: " << error << std::endl;
    return ExitBadInput;
  }
  // Without a folder of its own the run uses a scratch folder and leaves
  // nothing behind.
  std::string scratch;
  if (s.folder.empty()) {
    char pattern[] = "/tmp/nuvra-autoplay-XXXXXX";
    if (!mkdtemp(pattern)) {
      out << "error: no scratch folder" << std::endl;
      return ExitFailed;
    }
    scratch = s.folder = pattern;
  } else if (!platform::createFolder(s.folder)) {
    out << "error: cannot create the folder " << s.folder << std::endl;
    return ExitFailed;
  }
  if (!s.save.empty() && !platform::replaceableFile(savePath(s))) {
    out << "error: " << savePath(s) << " is not a regular file; it is not replaced" << std::endl;
    return ExitFailed;
  }
  platform::overrideFolders("", s.folder);
  // As at the game's start: saves killed halfway left temporary files.
  platform::removeStaleTemporaryFiles(s.folder);
  platform::headless::reset();
  resetRandom(static_cast<std::uint64_t>(s.seed));
  platform::headless::setTickCount(static_cast<std::uint32_t>(s.seed));
  // The run's own session, apart from the window's.
  auto game = std::make_unique<Session>();
  platform::setTimerHandler([&g = *game] { onAnimationTimer(g); });
  skipAnimations = true;

  int result = Run(s, out, *game).play();

  skipAnimations = false;
  platform::setTimerHandler(nullptr);
  platform::overrideFolders("", "");
  platform::headless::reset();
  if (!scratch.empty()) {
    for (const std::string& n : folderNames(scratch)) unlink((scratch + "/" + n).c_str());
    rmdir(scratch.c_str());
  }
  return result;
}

}  // namespace nuvra::engine
