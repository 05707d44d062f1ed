// Games, sessions and message accessors shared by the app's test programs;
// the positions come from the core's fixtures.
#pragma once

#include <cstddef>
#include <string>

#include "core/rules/unicode.h"
#include "core/rules/random.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "app/session/session.h"
#include "core/rules/position.h"
#include "common/core_fixtures.h"
#include "common/layers.h"

// Sets a player's name, cut to the nine characters the record holds.
inline void setName(Session& g, int side, const char16_t* name) {
  std::size_t i = 0;
  for (; name[i] && i < 9; ++i) g.match.options.name[side][i] = name[i];
  g.match.options.name[side][i] = 0;
}

// A fresh game on a fresh headless host: two human players named "Nuvra"
// (side 0) and "User" (side 1), the cube in use, the random numbers from
// `seed`. The keypad device is chosen before the game is set up, as the
// host reports it at start.
inline void freshGame(Session& g, unsigned seed, bool keypadDevice = false) {
  platform::headless::reset();
  if (keypadDevice) platform::headless::setKeypadDevice(true);
  resetRandom(seed);
  initGame(g);
  setName(g, 0, u"Nuvra");
  setName(g, 1, u"User");
  g.match.options.cubeInUse = 1;
}

inline std::string utf8(const std::u16string& s) { return toUtf8(s); }

inline std::string softKey() { return utf8(platform::headless::leftSoftKeyLabel()); }
inline std::string statusOf(const Session& g) { return utf8(std::u16string(g.statusText)); }

// The text and caption of the last message box shown, or "" when none was.
inline std::string lastMessage() {
  auto m = platform::headless::messages();
  return m.empty() ? "" : utf8(m.back().text);
}
inline std::string lastCaption() {
  auto m = platform::headless::messages();
  return m.empty() ? "" : utf8(m.back().caption);
}

// Puts the side of `pos` on roll through the flow (no opening roll).
inline void onRoll(Session& g, const Position& pos) {
  g.match.current = pos;
  g.match.openingRoll = 0;
  g.match.state = StateNoGame;
  enterState(g, pos.side == 0 ? StateOnRoll0 : StateOnRoll1);
}
