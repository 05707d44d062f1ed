// The left soft key's label and the Help texts.
#pragma once

struct Game;

// String numbers of the left soft key's labels.
constexpr int LabelBlank = 40011;
constexpr int LabelDouble = 40007;
constexpr int LabelPass = 40008;
constexpr int LabelSwitch = 40009;
constexpr int LabelUndo = 40010;
constexpr int LabelStop = 40043;

// Relabels the left soft key; skipped while both sides are robots (Play
// Out), so that the key keeps reading "Stop".
void setLeftSoftKey(const Game& game, int stringId);

// The Help command: explains the current state in a message box.
void showHelp(Game& game);
