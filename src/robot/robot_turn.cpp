// The robot's worker: choose the play, play it on the board move by move,
// and hand the game back to the flow.
#include "board/animation.h"
#include "files/match_log.h"
#include "host/host.h"
#include "robot/reports.h"
#include "robot/robot.h"
#include "rules/position.h"
#include "rules/threads.h"

void startRobotTurn(Game& game) { launchWorker(game, robotTurn); }

void robotTurn(Game& game) {
  // The search works on copies: the window's thread may paint `current`
  // meanwhile, and nobody changes the turn start while the state is 7.
  Position root, start;
  int level;
  {
    GameLock lock(game);
    root = game.current;
    start = game.turnStart;
    level = robotLevel(game);
  }
  choosePlay(game, root, start, level);

  bool played = false;
  {
    GameLock lock(game);
    // The dice stay in the order of the search that found the play.
    game.current.dice[0] = root.dice[0];
    game.current.dice[1] = root.dice[1];
    if (game.playFound == 1) game.moveStep = 0;
  }
  if (game.playFound == 1) {
    for (const SingleMove& m : game.bestPlay) {
      if (m.die == 0) continue;
      if (game.robotStop) break;
      {
        GameLock lock(game);
        game.state = StateThinking;
      }
      animateCheckerMove(game, m.from, m.die);
      GameLock lock(game);
      applyMove(game.current, m.from, m.die);
      ++game.moveStep;
      if (game.storeMatches) logMove(game, m.from, m.die);
      if (game.options.soundOn) playCue(game, CuePiece);
      host::requestRepaint();
    }
    played = true;
  }

  GameLock lock(game);
  if (played)
    game.moveStep = MoveStepDone;
  else
    setStatusText(game, u"Can't move");
  // A hint at the Expert level also says why: its best few plays and what
  // each is worth.
  const bool hint = !game.options.robot[game.current.side];
  if (hint && played && level == ExpertLevel && !game.robotStop) showExpertHint(game, start);
  if (game.storeMatches && game.options.robot[game.current.side]) logTurnEnd(game);
  enterState(game, StateRobotDone);
}
