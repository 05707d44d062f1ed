#include "app/session/match_record.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/session/threads.h"
#include "core/formats/match_log.h"

namespace nuvra::app {
using namespace nuvra::core;

namespace {

std::string logPath() { return platform::dataFolder() + "\\Nuvra.mat"; }

void append(Session& game, const std::string& text) {
  if (game.logFile == platform::InvalidFile) return;
  if (platform::writeBytes(game.logFile, text.data(), text.size()) != static_cast<long>(text.size()))
    game.logWriteFailed = 1;
}

void sayError(const char16_t* text) {
  platform::ask(platform::mainWindow(), text, u"Error", platform::Buttons::Ok);
}

// An earlier log worth keeping: one that exists and holds something.
bool hasContent(const std::string& path) {
  platform::File f = platform::openForRead(path);
  if (f == platform::InvalidFile) return false;
  char c;
  bool any = platform::readBytes(f, &c, 1) == 1;
  platform::closeFile(f);
  return any;
}

// The name an earlier match's log is kept under. Two matches can begin in
// the same second (a quick New Match, or robots playing each other); the
// second then gets a counter so that no kept log is lost.
bool keepLog(const std::string& from) {
  platform::DateTime t = platform::now();
  char name[64];
  std::snprintf(name, sizeof name, "\\Nuvra_%02d%02d%02d_%02d%02d%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second);
  std::string base = platform::dataFolder() + name;
  if (platform::copyFileNoOverwrite(from, base + ".mat")) return true;
  for (int i = 2; i < 100; ++i) {
    std::string kept = base + "_" + std::to_string(i) + ".mat";
    if (platform::pathExists(kept)) continue;
    return platform::copyFileNoOverwrite(from, kept);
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
  game.logFile = platform::InvalidFile;
  reopenMatchLog(game);
}

void reopenMatchLog(Session& game) {
  GameLock lock(game);
  // Nothing is opened, created or said while matches are not stored.
  if (!game.storeMatches || game.logFile != platform::InvalidFile) return;
  game.logFile = platform::openOrCreate(logPath());
  if (game.logFile == platform::InvalidFile) {
    game.storeMatches = 0;
    sayError(u"Failed to open match file.");
    return;
  }
  // A resumed match goes on in the same log.
  platform::seekToEnd(game.logFile);
}

void startMatchLog(Session& game) {
  GameLock lock(game);
  game.match.scores[0] = game.match.scores[1] = 0;
  game.match.crawfordGame = 0;
  if (!game.storeMatches) return;
  game.match.logGameNumber = 0;
  std::string path = logPath();
  if (game.logFile != platform::InvalidFile) {
    platform::flushFile(game.logFile);
    platform::closeFile(game.logFile);
    game.logFile = platform::InvalidFile;
  }
  // Nothing to keep when no log has been written yet.
  if (hasContent(path) && !keepLog(path)) {
    sayError(u"Failed to save match file.");
    return;
  }
  game.logFile = platform::createOrTruncate(path);
  if (game.logFile == platform::InvalidFile) {
    game.storeMatches = 0;
    sayError(u"Failed to create match file.");
    return;
  }
  append(game, matchLogTitle(game.match.matchLength));
}

void logGameStart(Session& game) {
  GameLock lock(game);
  ++game.match.logGameNumber;
  game.match.logMoveNumber = 1;
  append(game, gameStartText(game.match));
}

void logRoll(Session& game) {
  GameLock lock(game);
  append(game, rollText(game.match));
}

void logMove(Session& game, int from, int die) {
  GameLock lock(game);
  // The turn's moves are collected in a fixed buffer: more than it holds
  // would not fit the column anyway.
  std::size_t used = std::strlen(game.logMoveText);
  std::snprintf(game.logMoveText + used, sizeof game.logMoveText - used, "%s",
                moveText(game.match, from, die).c_str());
}

void logTurnEnd(Session& game) {
  GameLock lock(game);
  append(game, turnEndText(game.match, game.logMoveText));
  game.logMoveText[0] = 0;
  if (game.match.current.side == 1) ++game.match.logMoveNumber;
}

void logDouble(Session& game) {
  GameLock lock(game);
  append(game, doubleText(game.match));
  ++game.match.logMoveNumber;
}

void logTake(Session& game) {
  GameLock lock(game);
  append(game, takeText(game.match));
}

void logDrop(Session& game) {
  GameLock lock(game);
  append(game, dropText(game.match));
}

void logGameEnd(Session& game, int winner, int points) {
  GameLock lock(game);
  append(game, gameEndText(winner, points));
}

void forgetTurnMoves(Session& game) {
  GameLock lock(game);
  game.logMoveText[0] = 0;
}

}  // namespace nuvra::app
