// The robot's move choice: a worker thread that searches the plays of a
// roll, plays the best one on the board and hands back to the game flow.
#pragma once

#include "rules/game.h"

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
// at the start of the turn, `skill` the robot skill.
void choosePlay(Game& game, Position& root, const Position& turnStart, int skill);

// The bearing-off rolls the robot plays by fixed rules, without evaluating:
// true when a rule applies to `root` with dice `a`, `b` (signed like the
// position's dice), and then `play` holds the rule's play.
bool ruleBearOff(Position& root, int a, int b, SingleMove play[4]);

// One step of the depth-first search over the single moves of the roll,
// from `pos` at `depth` (0..4). Works on game.searchPath, searchDice,
// searchLimit, bestPlay, playFound, bestEquity and depthPositions; the
// turn start is game.turnStart.
void searchPlays(Game& game, int depth, Position& pos);
