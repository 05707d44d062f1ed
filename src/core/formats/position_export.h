// Export Position: the situation on the board in a small file of its own
// layout, never read back by the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rules/match.h"

namespace nuvra::core {

// The fixed part of the record; the two names come on top (at most 9 bytes
// each).
constexpr std::size_t ExportFixedSize = 153;
constexpr std::size_t ExportMaxSize = ExportFixedSize + 18;

// Builds the record for the match as it is now into `out`; returns its size.
std::size_t buildPositionExport(const Match& match, std::uint8_t out[ExportMaxSize]);

}  // namespace nuvra::core
