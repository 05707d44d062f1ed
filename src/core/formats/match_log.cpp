#include "core/rules/unicode.h"
#include "core/formats/match_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/rules/flow.h"
#include "app/session/threads.h"

namespace {

constexpr int ColumnWidth = 36;
constexpr int MovesWidth = 27;

std::string logPath() { return host::dataFolder() + "\\Nuvra.mat"; }

void writeText(Session& game, const char* text, std::size_t n) {
  if (game.logFile == host::InvalidFile) return;
  if (host::writeBytes(game.logFile, text, n) != static_cast<long>(n)) game.logWriteFailed = 1;
}

// Formats one piece of the log and writes it with one write.
__attribute__((format(printf, 2, 3))) void writeFormatted(Session& game, const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n > 0) writeText(game, text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
}

// A player's name in the log's 8-bit text (UTF-8), right-aligned in 8
// characters: a name with letters beyond ASCII takes more bytes than it
// shows characters, and the columns follow what is shown.
// Control characters (a line break, an escape) would break the columns and
// become "?".
std::string alignedName(const char16_t* wide) {
  std::u16string name(wide);
  for (char16_t& c : name)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u'?';
  char text[10];
  wideTo8Bit(name, text, sizeof text);
  int shown = 0;
  for (const char* p = text; *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++shown;
  return std::string(shown < 8 ? static_cast<std::size_t>(8 - shown) : 0, ' ') + text;
}

void errorBox(const char16_t* text) {
  showMessage(host::mainWindow(), text, u"Error", host::Buttons::Ok);
}

// An earlier log worth keeping: one that exists and holds something.
bool hasContent(const std::string& path) {
  host::File f = host::openForRead(path);
  if (f == host::InvalidFile) return false;
  char c;
  bool any = host::readBytes(f, &c, 1) == 1;
  host::closeFile(f);
  return any;
}

// The name an earlier match's log is kept under. Two matches can begin in
// the same second (a quick New Match, or robots playing each other); the
// second then gets a counter so that no kept log is lost.
bool keepLog(const std::string& from) {
  host::DateTime t = host::now();
  char name[64];
  std::snprintf(name, sizeof name, "\\Nuvra_%02d%02d%02d_%02d%02d%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second);
  std::string base = host::dataFolder() + name;
  if (host::copyFileNoOverwrite(from, base + ".mat")) return true;
  for (int i = 2; i < 100; ++i) {
    std::string kept = base + "_" + std::to_string(i) + ".mat";
    if (host::pathExists(kept)) continue;
    return host::copyFileNoOverwrite(from, kept);
  }
  return false;
}

}  // namespace

void openMatchLog(Session& game) {
  GameLock lock(game);
  game.match.logGameNumber = 0;
  game.match.logMoveNumber = 0;
  game.logMoveText[0] = 0;
  game.logWriteFailed = 0;
  game.logFile = host::InvalidFile;
  reopenMatchLog(game);
}

void reopenMatchLog(Session& game) {
  GameLock lock(game);
  // Nothing is opened, created or said while matches are not stored.
  if (!game.storeMatches || game.logFile != host::InvalidFile) return;
  game.logFile = host::openOrCreate(logPath());
  if (game.logFile == host::InvalidFile) {
    game.storeMatches = 0;
    errorBox(u"Failed to open match file.");
    return;
  }
  // A resumed match goes on in the same log.
  host::seekToEnd(game.logFile);
}

void startMatchLog(Session& game) {
  GameLock lock(game);
  game.match.scores[0] = game.match.scores[1] = 0;
  game.match.crawfordGame = 0;
  if (!game.storeMatches) return;
  game.match.logGameNumber = 0;
  std::string path = logPath();
  if (game.logFile != host::InvalidFile) {
    host::flushFile(game.logFile);
    host::closeFile(game.logFile);
    game.logFile = host::InvalidFile;
  }
  // Nothing to keep when no log has been written yet.
  if (hasContent(path) && !keepLog(path)) {
    errorBox(u"Failed to save match file.");
    return;
  }
  game.logFile = host::createOrTruncate(path);
  if (game.logFile == host::InvalidFile) {
    game.storeMatches = 0;
    errorBox(u"Failed to create match file.");
    return;
  }
  writeFormatted(game, " %d point match\n", game.match.matchLength);
}

void logGameStart(Session& game) {
  GameLock lock(game);
  ++game.match.logGameNumber;
  game.match.logMoveNumber = 1;
  writeFormatted(game, "\n Game %d \n", game.match.logGameNumber);
  const std::string names[2] = {alignedName(game.match.options.name[0]),
                                alignedName(game.match.options.name[1])};
  writeFormatted(game, " %s : %d                       %s : %d \n", names[0].c_str(),
                 game.match.scores[0], names[1].c_str(), game.match.scores[1]);
}

void logRoll(Session& game) {
  GameLock lock(game);
  const Position& pos = game.match.current;
  int n = game.match.logMoveNumber;
  if (pos.dice[0] > 0) {
    // The number takes a leading space from 10 on: the column stays 36 wide.
    writeFormatted(game, " %2d) ", n);
  } else if (game.match.openingRoll) {
    // Side 1 plays the first move: side 0's column stays empty.
    writeFormatted(game, "  1)%32s", "");
  }
  writeFormatted(game, "%d%d: ", std::abs(pos.dice[0]), std::abs(pos.dice[1]));
}

void logMove(Session& game, int from, int die) {
  GameLock lock(game);
  int fromPoint;
  int toPoint;
  if (game.match.current.side == 0) {
    fromPoint = from;
    toPoint = from - die;
  } else {
    fromPoint = 25 - from;
    toPoint = 25 - (from + std::abs(die));
  }
  if (toPoint < 0) toPoint = 0;
  std::size_t used = std::strlen(game.logMoveText);
  std::snprintf(game.logMoveText + used, sizeof game.logMoveText - used, "%d/%d ", fromPoint,
                toPoint);
}

void logTurnEnd(Session& game) {
  GameLock lock(game);
  char text[MovesWidth];
  std::memset(text, ' ', sizeof text);
  std::size_t n = std::min(std::strlen(game.logMoveText), sizeof text);
  std::memcpy(text, game.logMoveText, n);
  writeText(game, text, MovesWidth);
  game.logMoveText[0] = 0;
  if (game.match.current.side == 1) {
    writeText(game, "\n", 1);
    ++game.match.logMoveNumber;
  }
}

void logDouble(Session& game) {
  GameLock lock(game);
  int v = game.match.current.cube == 0 ? 2 : 2 * std::abs(game.match.current.cube);
  int n = game.match.logMoveNumber;
  if (game.match.current.side == 0)
    writeFormatted(game, " %2d)  Doubles => %d%18s", n, v, "");
  else
    writeFormatted(game, " Doubles => %d\n", v);
  ++game.match.logMoveNumber;
}

void logTake(Session& game) {
  GameLock lock(game);
  int n = game.match.logMoveNumber;
  if (game.match.current.side == 0)
    writeFormatted(game, " Takes\n");
  else
    writeFormatted(game, " %2d)  Takes%25s", n, "");
}

void logDrop(Session& game) {
  GameLock lock(game);
  int n = game.match.logMoveNumber;
  if (game.match.current.side == 0)
    writeFormatted(game, " Drops");
  else
    writeFormatted(game, " %2d)  Drops\n", n);
}

void logGameEnd(Session& game, int winner, int points) {
  GameLock lock(game);
  char pointsText[32];
  if (points <= 1)
    std::snprintf(pointsText, sizeof pointsText, "1 point\n\n");
  else
    std::snprintf(pointsText, sizeof pointsText, "%d points\n\n", points);
  if (winner == 0)
    writeFormatted(game, "\n      Wins %s", pointsText);
  else
    writeFormatted(game, "%*sWins %s", ColumnWidth, "", pointsText);
}

void forgetTurnMoves(Session& game) {
  GameLock lock(game);
  game.logMoveText[0] = 0;
}
