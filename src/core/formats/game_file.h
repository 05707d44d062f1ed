// Game files: the game in progress in one 96-byte record, for the
// current-game file kept across restarts and for saved games.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/formats/decoded.h"
#include "core/rules/match.h"

namespace nuvra::core {

constexpr std::size_t GameFileSize = 96;

// The fields of a game file, in the order they are stored.
struct GameFileRecord {
  std::int16_t points[26];
  std::int16_t borneOff[2];
  std::int32_t cube;
  std::int32_t side;
  std::int32_t dice[2];
  std::uint8_t openingRoll;
  float doublePoint;
  std::int32_t state;
  std::int16_t scores[2];
  std::uint8_t crawfordGame;
  std::int16_t matchLength;
  std::int32_t logGameNumber;
  std::int32_t logMoveNumber;
};

// The position and state that stand for the game as it is now: while a
// human is moving or the robot is thinking, the position at the start of the
// turn and the moving state; during a pause or animation, the state it leads
// to.
struct StoredSituation {
  const Position* position;
  int state;
};
StoredSituation storedSituation(const Match& match);

GameFileRecord gameFileRecordOf(const Match& match);
void encodeGameFile(const GameFileRecord& record, std::uint8_t out[GameFileSize]);
// The record, or the message that refuses the data unless `size` is exactly
// one record and the record passes isPlayableRecord.
Decoded<GameFileRecord> decodeGameFile(const std::uint8_t* data, std::size_t size);
// The checks a record must pass to be entered as a game: every field holds
// a value that play can reach. A known state with its side, 15 checkers a
// side, dice of the mover, a cube that is a power of two, one of the two
// double points, a match of at most 99 points that nobody has won, a
// Crawford game only at one point short, counters that are not negative.
bool isPlayableRecord(const GameFileRecord& record);

// Puts the record's position, score and log counters into `match`; the
// caller has set up the rest of the match for loading and enters the
// record's state afterwards.
void applyGameFileRecord(Match& match, const GameFileRecord& record);

}  // namespace nuvra::core
