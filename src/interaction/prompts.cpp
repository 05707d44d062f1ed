// The left soft key's label.
#include "interaction/prompts.h"

#include "host/host.h"
#include "rules/game.h"

void setLeftSoftKey(const Game& game, int stringId) {
  // During Play Out the key reads "Stop" until Play Out ends.
  if (game.options.robot[0] && game.options.robot[1] && stringId != LabelStop)
    return;
  host::setLeftSoftKeyLabel(host::loadString(stringId));
}
