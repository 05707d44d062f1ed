// The end of a game: points won, match scoring, the Crawford game, and the
// texts of the Scores and Pip Count reports.
#pragma once

#include <string>

#include "core/robot/net/evaluator.h"
#include "core/rules/flow.h"

namespace nuvra::core {

// The points `winner` wins as the board stands; a pass counts the cube
// before the double. With `judge`, a resignation: a gammon or backgammon
// counts only while that evaluator still sees it as a real danger.
int pointsWon(const Match& match, int winner, bool byPass, Evaluator* judge = nullptr);
// `conceded`, when above 0, is the number of points a resignation offered
// and the winner accepted; otherwise the points are counted from the board.
// The match ends in StateNoGame and events.gameOver asks what comes next.
void gameOver(Match& match, FlowEvents& events, int winner, bool byPass, bool resigned,
              int conceded = 0);
// The answer to the "Game over" box: the index of `ending.choices` (0 for
// the box without choices, whose next game simply follows); -1 when the box
// went without an answer and nothing follows.
void finishGame(Match& match, FlowEvents& events, const GameEnding& ending, int choice);
void passDouble(Match& match, FlowEvents& events);
void resign(Match& match, FlowEvents& events, int conceded = 0);
std::string scoresText(const Match& match);
std::string pipCountText(Match& match);

}  // namespace nuvra::core
