// The Position ID parser on arbitrary text: an accepted ID gives a position
// of at most 15 checkers a side that reads back the same.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/formats/position_id.h"
#include "fuzz_support.h"
#include "core/rules/position.h"

using namespace nuvra::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string id(reinterpret_cast<const char*>(data), size);
  Position pos;
  std::memset(&pos, 0, sizeof pos);
  setSideToMove(pos, 0);
  Position untouched = pos;
  if (!parsePositionId(id, pos)) {
    FUZZ_CHECK(std::memcmp(&pos, &untouched, sizeof pos) == 0);
    return 0;
  }
  int count[2] = {0, 0};
  for (int i = 0; i < 26; ++i) {
    FUZZ_CHECK(pos.points[i] >= -15 && pos.points[i] <= 15);
    if (pos.points[i] > 0) count[0] += pos.points[i];
    if (pos.points[i] < 0) count[1] -= pos.points[i];
  }
  FUZZ_CHECK(count[0] <= 15 && count[1] <= 15);

  // The ID of what was read reads back as the same position.
  Position again;
  std::memset(&again, 0, sizeof again);
  setSideToMove(again, 0);
  FUZZ_CHECK(parsePositionId(positionIdOf(pos), again));
  FUZZ_CHECK(std::memcmp(again.points, pos.points, sizeof pos.points) == 0);
  return 0;
}
