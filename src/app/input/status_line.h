// The status line under the board and the main window's title: what is
// happening and what to do next, the match and its score, and both pip
// counts, worded from the game alone.
#pragma once

#include <string>

namespace nuvra::app {

struct Session;

struct StatusLine {
  // What happens and what to do next, e.g. "Your turn: click the dice to
  // roll"; empty when there is nothing to say.
  std::u16string prompt;
  // "5-point match, User 2 : Nuvra 3" (", Crawford game" during one) or
  // "Money game"; empty before the first game.
  std::u16string match;
  // "Pips: User 167, Nuvra 167", P1 first; empty before the first game.
  std::u16string pips;
};

// The status line for `game` as it stands, in the mouse's words or, on the
// keypad kind, the keys'. The caller holds the game lock.
StatusLine statusLine(const Session& game, bool keypad);
// The main window's title: "Nuvra — 5-point match, User 2 : Nuvra 3",
// "Nuvra — money game", or "Nuvra" before the first game.
std::u16string windowTitle(const Session& game);

}  // namespace nuvra::app
