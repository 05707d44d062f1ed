// Game files: the game in progress in one 96-byte record, for the
// current-game file kept across restarts and for saved games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

struct Session;
struct Position;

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

// dataFolder + "\current.nv".
std::string currentGamePath();

// The position and state that stand for the game as it is now: while a
// human is moving or the robot is thinking, the position at the start of the
// turn and the moving state; during a pause or animation, the state it leads
// to.
struct StoredSituation {
  const Position* position;
  int state;
};
StoredSituation storedSituation(const Session& game);

GameFileRecord gameFileRecordOf(const Session& game);
void encodeGameFile(const GameFileRecord& record, std::uint8_t out[GameFileSize]);
// False unless `size` is exactly one record and the record passes
// isPlayableRecord.
bool decodeGameFile(const std::uint8_t* data, std::size_t size,
                    GameFileRecord& record);
// The checks a record must pass to be entered as a game: every field holds
// a value that play can reach. A known state with its side, 15 checkers a
// side, dice of the mover, a cube that is a power of two, one of the two
// double points, a match of at most 99 points that nobody has won, a
// Crawford game only at one point short, counters that are not negative.
bool isPlayableRecord(const GameFileRecord& record);

// Writes the game to `path`; false, with an existing file left as it was,
// when that fails. Says nothing.
bool writeGameFile(Session& game, const std::string& path);
// Writes the game to `path`; a failure is reported in a message box owned
// by `owner`, leaves an existing file as it was and gives false.
bool saveGameFile(Session& game, host::Owner owner, const std::string& path);
// Replaces the game in progress by the one in `path` and enters its state.
// False, with the game left as it was, when the file can't be opened
// (silently) or is not a valid game file (with a message).
bool loadGameFile(Session& game, const std::string& path);

// What became of the current-game file at start-up.
enum class ResumeResult {
  Resumed,  // its game goes on
  Missing,  // none, or it can't be opened: nothing changed
  Empty,    // nothing stored: the starting position, no game in progress
  Damaged,  // not a valid game file: nothing changed, the file is put aside
};
// The start-up dialog's Resume: like loadGameFile, without a message. A
// damaged file is renamed to `path` + ".damaged" (or a free name after it,
// given in `keptAs`; empty when it could not be renamed).
ResumeResult resumeGameFile(Session& game, const std::string& path, std::string& keptAs);
// A new game chosen at start-up over a damaged current-game file: the file
// is put aside as Resume would, so that the exit's save does not replace
// it. True when it was damaged (`keptAs` as for resumeGameFile).
bool keepDamagedGameFile(const std::string& path, std::string& keptAs);

// The Save Game and Load Game commands: the file dialog (owned by `owner`,
// filter "Nuvra games (*.nvr)"), then saveGameFile or loadGameFile.
void saveGameCommand(Session& game, host::Owner owner);
void loadGameCommand(Session& game, host::Owner owner);
