// The caret settling on a movable checker.
#include "app/input/caret.h"

#include "app/session/session.h"
#include "app/view/layout.h"
#include "core/rules/match.h"
#include "core/rules/position.h"

namespace nuvra::app {
using namespace nuvra::core;

int settledCaret(const Session& game) {
  if (game.match.state != StateMoving0 && game.match.state != StateMoving1) return game.caret;
  if (game.match.moveStep == MoveStepDone || !viewOptions.showCaret) return game.caret;
  const Position& pos = game.match.current;
  if (game.caret != 0) return nearestMovable(game.match, game.caret);
  // On the bar the caret stays there; with nothing on the bar it looks from
  // the mover's far end.
  if (ownCount(pos, pos.barIndex) <= 0) return nearestMovable(game.match, pos.side == 1 ? 1 : 24);
  return game.caret;
}

void settleCaret(Session& game) { game.caret = settledCaret(game); }

}  // namespace nuvra::app
