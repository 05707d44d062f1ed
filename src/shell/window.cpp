// Start-up, the routing of the main window's events, and the exit.
#include "shell/window.h"

#include "board/animation.h"
#include "board/colours.h"
#include "board/layout.h"
#include "board/paint.h"
#include "files/game_file.h"
#include "files/match_log.h"
#include "files/options.h"
#include "interaction/input.h"
#include "robot/evaluator.h"
#include "rules/game.h"
#include "rules/threads.h"
#include "shell/commands.h"
#include "shell/globals.h"

namespace {

// Set once the game has been set up, so that a start-up that failed before
// that writes nothing at exit.
bool setUp = false;
std::u16string failure;

std::vector<host::MenuItem> items(std::initializer_list<host::MenuItem> list) {
  return std::vector<host::MenuItem>(list);
}

host::MenuItem item(int command, const char16_t* text) { return {command, text, {}}; }
host::MenuItem separator() { return {}; }

}  // namespace

int checkDataFolder(const std::string& folder) {
  // The folder and a separator must fit a path.
  if (folder.empty() || static_cast<int>(folder.size()) + 1 > PathCapacity)
    return DataFolderTooLong;
  if (!host::pathExists(folder)) return DataFolderMissing;
  if (!host::isWritableFolder(folder)) return DataFolderUnusable;
  return DataFolderExisted;
}

std::vector<host::SoftKey> mainSoftKeys(bool keypad) {
  if (keypad) {
    return {{CmdLeftSoftKey, host::loadString(40003), {}},
            {0,
             host::loadString(40006),
             items({item(CmdHint, u"Hint"), item(CmdGame, u"Game"), item(CmdFile, u"File"),
                    item(CmdSettings, u"Settings"), item(CmdHelp, u"Help"),
                    item(CmdAbout, u"About"), item(CmdExit, u"Exit")})}};
  }
  host::MenuItem colours{0,
                         u"Colours",
                         items({item(1022, u"Classic"), item(1023, u"Contemporary"),
                                item(1024, u"Wood"), item(1025, u"Blues"),
                                item(1026, u"Pinks")})};
  return {
      {0, host::loadString(40053),
       items({item(CmdNewGame, u"New Game"), item(CmdNewMatch, u"New Match"), separator(),
              item(CmdSaveGame, u"Save Game"), item(CmdLoadGame, u"Load Game"),
              item(CmdExportPosition, u"Export Position"), separator(),
              item(CmdHelp, u"Help"), item(CmdAbout, u"About"), separator(),
              item(CmdExit, u"Exit")})},
      {0, host::loadString(40045),
       items({item(CmdHint, u"Hint"), separator(), item(CmdScores, u"Scores"),
              item(CmdPipCount, u"Pip Count"), item(CmdEvaluate, u"Evaluate"), separator(),
              item(CmdResign, u"Resign"), item(CmdPlayOut, u"Play Out")})},
      {0, host::loadString(40049),
       items({item(CmdGeneral, u"General"), item(CmdPlayers, u"Players"), colours,
              item(CmdSpeedUps, u"Speed-Ups"), item(CmdRules, u"Rules")})},
      {CmdLeftSoftKey, host::loadString(40011), {}},
  };
}

bool gameIsSetUp() { return setUp; }

std::u16string startUpFailure() { return failure; }

int onCreate(int clientWidth, int clientHeight) {
  GameLock lock(game);
  setUp = false;
  failure.clear();
  isSmartphone = host::isKeypadDevice();
  if (!host::createSoftKeyBar(mainSoftKeys(isSmartphone))) return -1;
  menuBarHeight = host::softKeyBarHeight();
  cubeMovingX = cubeMovingY = 0;
  // The bar sits inside the desktop window on both device kinds, so the
  // board gets what is left below it.
  clientRect = {0, 0, clientWidth, clientHeight - menuBarHeight};

  if (checkDataFolder(host::dataFolder()) < 0) {
    failure = u"Could not create data folder.";
    showMessage(host::mainWindow(), failure, u"Error", host::Buttons::Ok);
    host::closeMainWindow();
    return -1;
  }
  // Saves that were killed halfway left their temporary files behind.
  host::removeStaleTemporaryFiles(host::dataFolder());

  initGame(game);
  host::setTimerHandler(onTimerTick);
  loadOptions();
  rebuildBoardView();

  game.movingX = game.movingY = 0;
  if (!loadWeights(game.evaluator, host::programFolder()))
    showMessage(host::mainWindow(), u"Failed to load neural network weights",
                u"File not found", host::Buttons::Ok);
  game.doublePoint = 0.36f;
  game.tooGoodPoint = 1.0f;
  game.takePoint = 0.5f;
  openMatchLog(game);
  host::seedRandom(host::tickCount());
  setUp = true;

  runStartupDialog();
  return 0;
}

void onDestroy() {
  if (!setUp) return;
  GameLock lock(game);
  // The game is saved as it stands (a robot in mid-turn is saved at the
  // start of its turn), then every worker and timer is stopped before the
  // images they draw with go away.
  saveGameFile(game, host::mainWindow(), currentGamePath());
  haltGameActivity(game);
  releaseBoardView();
  if (game.logFile != host::InvalidFile) {
    host::closeFile(game.logFile);
    game.logFile = host::InvalidFile;
  }
  setUp = false;
}

void saveBeforeQuit() {
  if (!setUp) return;
  GameLock lock(game);
  // Before the first game is set up there is nothing to keep, and a game
  // caught between two states (a finished game whose "Game over" is still
  // showing) is left to the save at exit rather than stored unplayable.
  if (game.state != StateNone && isPlayableRecord(gameFileRecordOf(game)))
    saveGameFile(game, host::mainWindow(), currentGamePath());
  if (game.logFile != host::InvalidFile) host::flushFile(game.logFile);
}

void onPaint(cairo_t* target) {
  GameLock lock(game);
  paintBoard(target);
}

void onKeyPressed(int key) {
  GameLock lock(game);
  onKey(game, key);
}

void onStylusDown(int x, int y) {
  GameLock lock(game);
  onTouch(game, hitTest(x, y));
}

void onTimerTick() {
  GameLock lock(game);
  onAnimationTimer(game);
}

void onResize(int width, int height) {
  if (width < 1 || height < 1) return;
  GameLock lock(game);
  if (clientRect.right == width && clientRect.bottom == height) return;
  clientRect = {0, 0, width, height};
  if (!setUp) return;
  rebuildBoardView();
  host::requestRepaint();
}
