// The options file: the user's settings, kept in one 55-byte record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rules/match.h"

namespace nuvra::core {

constexpr std::size_t OptionsRecordSize = 55;

// Every setting the record holds.
// How the board is shown: the player's view settings.
struct ViewOptions {
  std::uint8_t clockwise;
  std::uint8_t vertical;
  std::uint8_t leftHanded;
  std::uint8_t diceSpots;
  std::uint8_t overlap;
  std::uint8_t showCaret;
  std::uint16_t colourScheme;  // command number 1022..1026
};

struct StoredOptions {
  ViewOptions view;
  // The players and the rules of play.
  GameOptions play;
  std::int16_t newMatchLength;
  std::uint8_t storeMatches;
};

void encodeOptions(const StoredOptions& options, std::uint8_t out[OptionsRecordSize]);
// Takes the fields that `size` bytes hold; a field the data does not hold
// whole keeps its value, and a value out of range is replaced by its default.
// The saved robot flags follow the robot flags that were read. Bytes beyond
// the record mean nothing, so no data is refused.
void decodeOptions(const std::uint8_t* data, std::size_t size, StoredOptions& options);
// The defaults of a first start.
void setDefaultOptions(StoredOptions& options);

}  // namespace nuvra::core
