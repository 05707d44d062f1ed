#include "core/formats/game_file.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/formats/bytes.h"
#include "core/formats/match_log.h"
#include "platform/control.h"
#include "core/rules/flow.h"
#include "core/rules/position.h"
#include "app/session/threads.h"

std::string currentGamePath() { return host::dataFolder() + "\\current.nv"; }

StoredSituation storedSituation(const Session& game) {
  switch (game.match.state) {
    case StateMoving0:
    case StateMoving1:
      // A half-played move is not kept: the turn starts again.
      return {&game.match.turnStart, game.match.state};
    case StateThinking:
      // The robot's search leaves turnStart alone while it may be changing
      // current; on loading the robot thinks afresh.
      return {&game.match.turnStart, game.match.turnStart.side == 0 ? StateMoving0 : StateMoving1};
    case StateAnimating:
      return {&game.match.current, game.match.afterAnimState};
    default:
      return {&game.match.current, game.match.state};
  }
}

GameFileRecord gameFileRecordOf(const Session& game) {
  StoredSituation s = storedSituation(game);
  const Position& pos = *s.position;
  GameFileRecord r{};
  std::memcpy(r.points, pos.points, sizeof r.points);
  r.borneOff[0] = pos.borneOff[0];
  r.borneOff[1] = pos.borneOff[1];
  r.cube = pos.cube;
  r.side = pos.side;
  r.dice[0] = pos.dice[0];
  r.dice[1] = pos.dice[1];
  r.openingRoll = game.match.openingRoll;
  r.doublePoint = game.match.doublePoint;
  r.state = s.state;
  r.scores[0] = game.match.scores[0];
  r.scores[1] = game.match.scores[1];
  r.crawfordGame = game.match.crawfordGame;
  r.matchLength = game.match.matchLength;
  r.logGameNumber = game.match.logGameNumber;
  r.logMoveNumber = game.match.logMoveNumber;
  return r;
}

void encodeGameFile(const GameFileRecord& r, std::uint8_t out[GameFileSize]) {
  for (int i = 0; i < 26; ++i) bytes::put16(out + 2 * i, r.points[i]);
  bytes::put16(out + 52, r.borneOff[0]);
  bytes::put16(out + 54, r.borneOff[1]);
  bytes::put32(out + 56, r.cube);
  bytes::put32(out + 60, r.side);
  bytes::put32(out + 64, r.dice[0]);
  bytes::put32(out + 68, r.dice[1]);
  out[72] = r.openingRoll;
  bytes::putFloat(out + 73, r.doublePoint);
  bytes::put32(out + 77, r.state);
  bytes::put16(out + 81, r.scores[0]);
  bytes::put16(out + 83, r.scores[1]);
  out[85] = r.crawfordGame;
  bytes::put16(out + 86, r.matchLength);
  bytes::put32(out + 88, r.logGameNumber);
  bytes::put32(out + 92, r.logMoveNumber);
}

namespace {

// The states a record may ask for. Passing states (thinking, animating,
// re-entry) are never stored. A moving state keeps the stored dice, so its
// side must be the mover's; on roll or doubled, the flow makes the right
// side the one to move itself (after the pause of a side that could not
// move, the stored side is still that side).
bool stateFitsSide(int state, int side) {
  switch (state) {
    case StateMoving0:
      return side == 0;
    case StateMoving1:
      return side == 1;
    case StateNone:
    case StateNoGame:
    case StateOnRoll0:
    case StateOnRoll1:
    case StateDoubled0:
    case StateDoubled1:
      return true;
    default:
      return false;
  }
}

// Far more redoubles than any game sees, and few enough that the points a
// game is worth stay well inside a score.
constexpr std::int32_t LargestCube = 4096;
constexpr int LongestMatch = 99;

bool isCubeValue(std::int32_t cube) {
  if (cube == 0) return true;
  if (cube < -LargestCube || cube > LargestCube) return false;
  std::int32_t v = std::abs(cube);
  return v >= 2 && (v & (v - 1)) == 0;
}

// The robot's money-game threshold is one of its two values: the one every
// game starts with, and the one after a take.
bool isDoublePoint(float f) {
  return std::isfinite(f) && (f == 0.36f || f == 0.42f);
}

// Match length, scores and the Crawford flag as play leaves them: a match
// of 1 to 99 points (0 for money play) that nobody has won yet, a Crawford
// game only when a player stands one point short, and log counters that
// only ever count up.
bool isMatchSituation(const GameFileRecord& r) {
  if (r.matchLength < 0 || r.matchLength > LongestMatch) return false;
  for (int side = 0; side < 2; ++side) {
    if (r.scores[side] < 0) return false;
    if (r.matchLength > 0 && r.scores[side] >= r.matchLength) return false;
  }
  if (r.crawfordGame > 1) return false;
  if (r.crawfordGame &&
      (r.matchLength == 0 ||
       (r.scores[0] != r.matchLength - 1 && r.scores[1] != r.matchLength - 1)))
    return false;
  // In a match the cube never grows past what the doubler still needs.
  if (r.matchLength > 0 && std::abs(r.cube) > 2 * r.matchLength) return false;
  return r.openingRoll <= 1 && r.logGameNumber >= 0 && r.logMoveNumber >= 0;
}

}  // namespace

bool isPlayableRecord(const GameFileRecord& r) {
  if (r.side != 0 && r.side != 1) return false;
  if (!stateFitsSide(r.state, r.side)) return false;

  int onBoard[2] = {0, 0};
  for (int i = 0; i < 26; ++i) {
    int n = r.points[i];
    if (n < -15 || n > 15) return false;
    if (n > 0) onBoard[0] += n;
    if (n < 0) onBoard[1] -= n;
  }
  // Index 25 is side 0's bar and index 0 side 1's: nobody else stands there.
  if (r.points[25] < 0 || r.points[0] > 0) return false;
  // Without a game in progress the board is only shown: the empty board of
  // a program that never set up a game is written too.
  const bool inPlay = r.state != StateNone && r.state != StateNoGame;
  for (int s = 0; s < 2; ++s) {
    const int total = onBoard[s] + r.borneOff[s];
    if (r.borneOff[s] < 0 || total > 15 || (inPlay && total != 15)) return false;
  }
  // A game in play with a side that has borne everything off has ended.
  if (inPlay && (r.borneOff[0] == 15 || r.borneOff[1] == 15)) return false;

  // Dice: none, or two faces carrying the mover's sign.
  int sign = r.side == 0 ? 1 : -1;
  if ((r.dice[0] == 0) != (r.dice[1] == 0)) return false;
  for (int d : r.dice) {
    if (d == 0) continue;
    int face = d * sign;
    if (face < 1 || face > 6) return false;
  }
  return isCubeValue(r.cube) && isDoublePoint(r.doublePoint) && isMatchSituation(r);
}

bool decodeGameFile(const std::uint8_t* data, std::size_t size, GameFileRecord& r) {
  if (size != GameFileSize) return false;
  for (int i = 0; i < 26; ++i) r.points[i] = bytes::get16(data + 2 * i);
  r.borneOff[0] = bytes::get16(data + 52);
  r.borneOff[1] = bytes::get16(data + 54);
  r.cube = bytes::get32(data + 56);
  r.side = bytes::get32(data + 60);
  r.dice[0] = bytes::get32(data + 64);
  r.dice[1] = bytes::get32(data + 68);
  r.openingRoll = data[72];
  r.doublePoint = bytes::getFloat(data + 73);
  r.state = bytes::get32(data + 77);
  r.scores[0] = bytes::get16(data + 81);
  r.scores[1] = bytes::get16(data + 83);
  r.crawfordGame = data[85];
  r.matchLength = bytes::get16(data + 86);
  r.logGameNumber = bytes::get32(data + 88);
  r.logMoveNumber = bytes::get32(data + 92);
  return isPlayableRecord(r);
}

bool writeGameFile(Session& game, const std::string& path) {
  std::uint8_t data[GameFileSize];
  {
    GameLock lock(game);
    encodeGameFile(gameFileRecordOf(game), data);
  }
  // Written whole to a temporary file that replaces the old one: a failed
  // or interrupted save leaves an existing file as it was.
  return host::replaceFileAtomically(path, data, sizeof data);
}

bool saveGameFile(Session& game, host::Owner owner, const std::string& path) {
  if (writeGameFile(game, path)) return true;
  showMessage(owner, u"Failed to save current position.", u"Error", host::Buttons::Ok);
  return false;
}

namespace {

enum class ReadResult { Missing, Empty, Invalid, Valid };

// Reads and checks `path` without touching the game.
ReadResult readGameFile(const std::string& path, GameFileRecord& r) {
  host::File f = host::openForRead(path);
  if (f == host::InvalidFile) return ReadResult::Missing;
  std::uint8_t data[GameFileSize + 1];
  long n = host::readBytes(f, data, sizeof data);
  host::closeFile(f);
  if (n == 0) return ReadResult::Empty;
  if (n < 0 || !decodeGameFile(data, static_cast<std::size_t>(n), r)) return ReadResult::Invalid;
  return ReadResult::Valid;
}

// What every load does before the stored state is entered: the starting
// position, the first double point, the opening roll, no marker; the game
// is then in the re-entry state.
void resetForLoading(Session& game) {
  // A running robot turn, cube flight or pause of the old game must not go
  // on in the new one.
  haltGameActivity(game);
  setStartPosition(game.match.current, game.match.options.nackgammon != 0);
  copyPositionForSide(game.match.turnStart, game.match.current);
  game.match.doublePoint = 0.36f;
  game.match.openingRoll = 1;
  game.markerOn = 0;
  game.match.moveStep = 0;
  forgetTurnMoves(game);
  game.match.state = StateReenter;
}

void enterRecord(Session& game, const GameFileRecord& r) {
  GameLock lock(game);
  resetForLoading(game);
  Position& pos = game.match.current;
  std::memcpy(pos.points, r.points, sizeof pos.points);
  pos.borneOff[0] = r.borneOff[0];
  pos.borneOff[1] = r.borneOff[1];
  pos.cube = r.cube;
  setSideToMove(pos, r.side);
  pos.dice[0] = r.dice[0];
  pos.dice[1] = r.dice[1];
  copyPositionForSide(game.match.turnStart, pos);

  game.match.openingRoll = r.openingRoll;
  game.match.doublePoint = r.doublePoint;
  game.match.scores[0] = r.scores[0];
  game.match.scores[1] = r.scores[1];
  game.match.crawfordGame = r.crawfordGame;
  game.match.matchLength = r.matchLength;
  game.match.logGameNumber = r.logGameNumber;
  game.match.logMoveNumber = r.logMoveNumber;

  // 10 tells the flow that a state is entered again: a moving state keeps
  // the dice it has and logs no roll.
  enterState(game, r.state);
}

// A name beside `path` that no file has yet: path + ".damaged", then with a
// number.
std::string asideName(const std::string& path) {
  std::string name = path + ".damaged";
  for (int i = 2; host::pathExists(name) && i < 1000; ++i)
    name = path + ".damaged-" + std::to_string(i);
  return name;
}

// Puts a damaged current-game file aside, so that the save at the next
// exit does not replace what may still be recovered from it.
void putAside(const std::string& path, std::string& keptAs) {
  std::string aside = asideName(path);
  if (std::rename(host::nativePath(path).c_str(), host::nativePath(aside).c_str()) == 0)
    keptAs = aside;
}

}  // namespace

bool keepDamagedGameFile(const std::string& path, std::string& keptAs) {
  keptAs.clear();
  GameFileRecord r;
  if (readGameFile(path, r) != ReadResult::Invalid) return false;
  putAside(path, keptAs);
  return true;
}

bool loadGameFile(Session& game, const std::string& path) {
  // Read and check everything before the game in progress is touched, so
  // that a wrong or damaged file costs nothing.
  GameFileRecord r;
  switch (readGameFile(path, r)) {
    case ReadResult::Missing:
      return false;
    case ReadResult::Empty:
    case ReadResult::Invalid:
      showMessage(host::mainWindow(),
                  u"This is not a valid game file.\nThe game in progress is kept.", u"Error",
                  host::Buttons::Ok);
      return false;
    case ReadResult::Valid:
      break;
  }
  enterRecord(game, r);
  return true;
}

ResumeResult resumeGameFile(Session& game, const std::string& path, std::string& keptAs) {
  keptAs.clear();
  GameFileRecord r;
  switch (readGameFile(path, r)) {
    case ReadResult::Missing:
      return ResumeResult::Missing;
    case ReadResult::Empty: {
      // Nothing was stored: the board shows the starting position and the
      // prompt asks for a new game.
      GameLock lock(game);
      resetForLoading(game);
      enterState(game, StateNoGame);
      return ResumeResult::Empty;
    }
    case ReadResult::Invalid:
      putAside(path, keptAs);
      return ResumeResult::Damaged;
    case ReadResult::Valid:
      break;
  }
  enterRecord(game, r);
  return ResumeResult::Resumed;
}

namespace {
constexpr const char* GameFilter = "Nuvra games (*.nvr)|*.nvr";
}  // namespace

void saveGameCommand(Session& game, host::Owner owner) {
  std::string path;
  if (host::saveFileDialog(owner, GameFilter, path) && !path.empty())
    saveGameFile(game, owner, path);
}

void loadGameCommand(Session& game, host::Owner owner) {
  std::string path;
  if (host::openFileDialog(owner, GameFilter, path) && !path.empty()) loadGameFile(game, path);
}
