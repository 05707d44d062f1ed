// The two-column match log: the text of each of its pieces. Side 0's moves
// fill the left column, side 1's the right; a line ends after side 1's
// turn.
#pragma once

#include <string>

#include "core/rules/match.h"

namespace nuvra::core {

// The first line of a match's log.
std::string matchLogTitle(int matchLength);
// The game number (logGameNumber, counted up already) and the names and
// scores.
std::string gameStartText(const Match& match);
// The move number where a line begins, and the dice of the turn.
std::string rollText(const Match& match);
// One checker's move as the side to move counts the points.
std::string moveText(const Match& match, int from, int die);
// The moves of the turn in their fixed-width column, and the line's end
// after side 1.
std::string turnEndText(const Match& match, const std::string& moves);
// The side to move doubles, then takes or drops.
std::string doubleText(const Match& match);
std::string takeText(const Match& match);
std::string dropText(const Match& match);
std::string gameEndText(int winner, int points);

// A player's name right-aligned in 8 shown characters of UTF-8.
std::string alignedName(const char16_t* name);

}  // namespace nuvra::core
