// The robot's move choice: a worker thread that searches the plays of a
// roll, plays the best one on the board and hands back to the game flow.
#pragma once

#include "core/rules/flow.h"

// The robot's levels: skills 0..9, and the Expert level above them.
constexpr int ExpertLevel = 10;
// The Expert's look-ahead: the plays it looks a roll further at are the
// best few at one ply, at most this many and within this margin of the
// best (chosen by measurement, see docs/training.md).
constexpr int ExpertCandidates = 8;
constexpr double ExpertMargin = 0.32;

// The level the robot plays at: the skill option, or ExpertLevel when the
// Expert level is chosen and the skill is 9.
int robotLevel(const Game& game);

// The robot's estimate for `side`, about to roll on `pos`, at its level:
// below Expert the evaluator's (with the skill's noise), at Expert the
// average over that side's 21 rolls of its best play a roll ahead, with
// the bear-off table's winning chance in bear-off races. Returns the
// cubeless equity and leaves the five probabilities in `out`. The caller
// holds the evaluator's lock.
double robotEstimate(Game& game, const Position& pos, int side, double out[NetOutputs]);

// Builds the bear-off table on a worker of its own unless it is built:
// the Expert needs it, and building it takes about a second, which no
// decision of the Expert (some are made on the window's thread) should
// wait for. Called when the Expert level is chosen and at start-up.
void prepareExpert(Game& game);

// Starts the worker for the side to move. The caller holds the game lock
// and has set state 7 and the "Thinking" status.
void startRobotTurn(Game& game);
// The worker's procedure: chooses the play, plays it with animation and
// enters state 8.
void robotTurn(Game& game);

// Chooses the play for the dice of game.current, which must be the side to
// move's turn start (game.turnStart the same position): the bearing-off
// rules, else the search that robotSkill asks for. Leaves the play in
// game.bestPlay (moves with die 0 are unused), game.playFound and
// game.bestEquity, and swaps the dice of game.current when the play uses
// them in the other order. Plays nothing and takes no game lock; it holds
// the evaluator's lock while it searches.
void findRobotPlay(Game& game);

// The same choice on positions the caller owns: `root` is the position to
// move from (its dice may be swapped as above), `turnStart` the position
// at the start of the turn, `level` the robot's level (0..9 or
// ExpertLevel).
void choosePlay(Game& game, Position& root, const Position& turnStart, int level);

// The Expert's choice, as choosePlay: every distinct play is valued at one
// ply, the best few a roll further ahead, and the best of those is played;
// in bear-off races the table's exact winning chances decide. Also ranks
// the best few plays in game.rankedPlays for the Hint.
void expertPlay(Game& game, Position& root);

// The bearing-off rolls the robot plays by fixed rules, without evaluating:
// true when a rule applies to `root` with dice `a`, `b` (signed like the
// position's dice), and then `play` holds the rule's play.
bool ruleBearOff(Position& root, int a, int b, SingleMove play[4]);

// One step of the depth-first search over the single moves of the roll,
// from `pos` at `depth` (0..4). Works on game.searchPath, searchDice,
// searchLimit, bestPlay, playFound, bestEquity and depthPositions; the
// turn start is game.turnStart.
void searchPlays(Game& game, int depth, Position& pos);
