// The left soft key's label and the Help texts.
#pragma once

#include <string>

namespace nuvra::app {

struct Session;

// String numbers of the left soft key's labels.
constexpr int LabelBlank = 40011;
constexpr int LabelDouble = 40007;
constexpr int LabelPass = 40008;
constexpr int LabelSwitch = 40009;
constexpr int LabelUndo = 40010;
constexpr int LabelStop = 40043;

// Relabels the left soft key; skipped while both sides are robots (Play
// Out), so that the key keeps reading "Stop".
void setLeftSoftKey(const Session& game, int stringId);

// The Help text for the game's state: whose turn it is and what to press
// (keypad device) or click (touch-screen device, played with the mouse)
// now. The caller holds the game lock (or owns the game alone, as tests
// do).
std::u16string helpText(const Session& game);
// The Help command: puts the text into the game's message text and shows it
// in a message box captioned "Help". Called on the window's thread.
void showHelp(Session& game);

}  // namespace nuvra::app
