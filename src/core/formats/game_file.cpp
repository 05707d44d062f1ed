#include "core/formats/game_file.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/formats/bytes.h"
#include "core/rules/position.h"

namespace nuvra::core {

StoredSituation storedSituation(const Match& match) {
  switch (match.state) {
    case StateMoving0:
    case StateMoving1:
      // A half-played move is not kept: the turn starts again.
      return {&match.turnStart, match.state};
    case StateThinking:
      // The robot's search leaves turnStart alone while it may be changing
      // current; on loading the robot thinks afresh.
      return {&match.turnStart, match.turnStart.side == 0 ? StateMoving0 : StateMoving1};
    case StateAnimating:
      return {&match.current, match.afterAnimState};
    default:
      return {&match.current, match.state};
  }
}

GameFileRecord gameFileRecordOf(const Match& match) {
  StoredSituation s = storedSituation(match);
  const Position& pos = *s.position;
  GameFileRecord r{};
  std::memcpy(r.points, pos.points, sizeof r.points);
  r.borneOff[0] = pos.borneOff[0];
  r.borneOff[1] = pos.borneOff[1];
  r.cube = pos.cube;
  r.side = pos.side;
  r.dice[0] = pos.dice[0];
  r.dice[1] = pos.dice[1];
  r.openingRoll = match.openingRoll;
  r.doublePoint = match.doublePoint;
  r.state = s.state;
  r.scores[0] = match.scores[0];
  r.scores[1] = match.scores[1];
  r.crawfordGame = match.crawfordGame;
  r.matchLength = match.matchLength;
  r.logGameNumber = match.logGameNumber;
  r.logMoveNumber = match.logMoveNumber;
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

constexpr const char16_t* NotAGameFile =
    u"This is not a valid game file.\nThe game in progress is kept.";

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

Decoded<GameFileRecord> decodeGameFile(const std::uint8_t* data, std::size_t size) {
  Decoded<GameFileRecord> result;
  if (size != GameFileSize) {
    result.error = NotAGameFile;
    return result;
  }
  GameFileRecord& r = result.value;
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
  if (!isPlayableRecord(r)) result.error = NotAGameFile;
  return result;
}

void applyGameFileRecord(Match& match, const GameFileRecord& r) {
  Position& pos = match.current;
  std::memcpy(pos.points, r.points, sizeof pos.points);
  pos.borneOff[0] = r.borneOff[0];
  pos.borneOff[1] = r.borneOff[1];
  pos.cube = r.cube;
  setSideToMove(pos, r.side);
  pos.dice[0] = r.dice[0];
  pos.dice[1] = r.dice[1];
  copyPositionForSide(match.turnStart, pos);

  match.openingRoll = r.openingRoll;
  match.doublePoint = r.doublePoint;
  match.scores[0] = r.scores[0];
  match.scores[1] = r.scores[1];
  match.crawfordGame = r.crawfordGame;
  match.matchLength = r.matchLength;
  match.logGameNumber = r.logGameNumber;
  match.logMoveNumber = r.logMoveNumber;
}

}  // namespace nuvra::core
