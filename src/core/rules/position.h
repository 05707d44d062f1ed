// One board position and the rules of moving checkers in it.
#pragma once

#include <cstdint>

namespace nuvra::core {

constexpr int NotComputed = 9999;  // pip caches not filled
constexpr int NoPoint = 99;        // "no point" answer of the caret searches

// Side 0 has positive counts, its bar at index 25 and moves towards index 0;
// side 1 has negative counts, its bar at index 0 and moves towards 25.
// Dice are stored times the mover's sign, so a move's destination is always
// `from - die`.
struct Position {
  std::int16_t points[26];
  std::int16_t borneOff[2];
  std::int32_t dice[2];
  std::int32_t cube;  // 0 centred, else value x owner's sign
  std::int32_t pipDiff;
  std::int32_t pipsSide0;
  std::int32_t pipsSide1;  // stored negative
  float trailPercent;
  std::int32_t contactState;  // 9 not computed, 1 contact, 0 race
  std::int32_t side;
  std::int32_t side0ToMove;
  std::int32_t sign;
  std::int32_t barIndex;
  std::int32_t offIndex;
};

struct Match;

void setStartPosition(Position& pos, bool nackgammon);
// Makes `side` the side to move and sets its derived members.
void setSideToMove(Position& pos, int side);
void copyPositionForSide(Position& dst, const Position& src);
void resetPositionCaches(Position& pos);
bool isAllHome(const Position& pos, int limit);
bool isLegalMove(const Position& pos, int from, int die);
void applyMove(Position& pos, int from, int die);
float computePips(Position& pos);
bool hasContact(Position& pos);

// True when the side to move has no further move this turn. `moveStep` is
// the number of checkers already moved (19 when every die is used) and
// `turnStart` the position just after the roll; a search passes its own
// step so that it needs no shared game state.
bool cannotMoveAt(const Position& turnStart, const Position& pos, int moveStep);
bool cannotMove(const Match& match, const Position& pos);

bool isMovable(const Match& match, int point);
// The caret's walks over the mover's checkers that may move now: along the
// row from `from` (dir 1 or 0), or nearest to `point`; NoPoint when there is
// none, 0 (the bar) while the mover has a checker there.
int nextMovableInRow(const Match& match, int from, int dir);
int nearestMovable(const Match& match, int point);
// Where the caret starts a turn: the rearmost movable checker, or the one
// nearest to bearing off when all are home.
int firstMovable(const Match& match);

// Number of the mover's checkers on index i (negative for the opponent's).
inline int ownCount(const Position& pos, int i) { return pos.sign * pos.points[i]; }

}  // namespace nuvra::core
