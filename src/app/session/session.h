// A session of play: the match, the robot that plays in it, and what the
// window shows of them (the caret, the status text, the animation) and the
// match log being written.
#pragma once

#include <cstdint>

#include "core/robot/robot.h"
#include "core/rules/match.h"
#include "platform/platform.h"

struct Session {
  Match match;
  Robot robot;

  std::int32_t caret;
  char16_t statusText[32];
  char16_t messageText[416];

  // The marker disc on the slot the robot's moving checker has just left.
  std::int32_t markerOn;
  std::int32_t markerPoint;
  std::int32_t markerSlot;

  // Animation.
  std::int32_t movingX;
  std::int32_t movingY;
  std::int32_t animFromX;
  std::int32_t animFromY;
  std::int32_t animToX;
  std::int32_t animToY;
  double animStep;
  double animProgress;
  std::uint8_t animActive;

  // Match log.
  std::uint8_t storeMatches;
  host::File logFile;
  // Set when a piece could not be written whole (a full disk); the game
  // goes on, and whoever must know (autoplay) looks here.
  std::uint8_t logWriteFailed;
  char logMoveText[32];

  // Threads: see app/session/threads.h for the lock that guards this record.
};

// The one session of the program (going away: each program will own its
// session).
extern Session game;
