// Keys, touches and the left soft key: what a human player does to the game.
//
// The handlers are called on the window's thread; each takes the game lock
// for the whole event.
#pragma once

#include "app/view/layout.h"

namespace nuvra::app {

struct Session;

// Virtual-key codes the board reacts to.
constexpr int KeyEnter = 0x0D;
constexpr int KeyLeft = 0x25;
constexpr int KeyUp = 0x26;
constexpr int KeyRight = 0x27;
constexpr int KeyDown = 0x28;
constexpr int Key1 = 0x31;
constexpr int Key2 = 0x32;
constexpr int Key3 = 0x33;
constexpr int Key4 = 0x34;
constexpr int Key5 = 0x35;
constexpr int Key6 = 0x36;
constexpr int Key7 = 0x37;
constexpr int Key8 = 0x38;
constexpr int Key9 = 0x39;

// Command number of the left soft key.
constexpr int CommandLeftSoftKey = 40001;

// A key press. Enter, 3 and 5 act (the caret follows the moved checker),
// 1 acts and leaves the caret on the point, 7 and 9 play the second die
// first; 4/6/8/2 and the direction keys move the caret. Ignored while the
// robot thinks or an animation runs.
void onKey(Session& game, int key);
// A touch, already turned into a board target by hitTest.
void onTouch(Session& game, BoardTarget target);
// The left soft key: Stop, Double, Switch, Undo or Pass by state.
void onLeftSoftKey(Session& game);

// What the left soft key would do now: the same choice as onLeftSoftKey,
// None where it would change nothing (no double allowed, equal dice). The
// caller holds the game lock.
enum class LeftKeyAction { None, Double, Switch, Undo, Pass, Stop };
LeftKeyAction leftSoftKeyAction(const Session& game);
// Exchanges the two dice, before the first checker of the turn is moved.
void swapDice(Session& game);

}  // namespace nuvra::app
