#include "core/formats/options.h"

#include <cstring>

#include "core/formats/bytes.h"

namespace nuvra::core {

namespace {

constexpr int DefaultSkill = 5;
constexpr int DefaultScheme = 1022;
constexpr int DefaultMatchLength = 5;
constexpr int NameUnits = 8;

const char16_t* const defaultNames[2] = {u"Nuvra", u"User"};

// The one-byte flags of the record: offset and default.
struct FlagField {
  std::size_t offset;
  std::uint8_t defaultValue;
};

// A new player gets the game as it is usually played: money games and
// matches with the doubling cube, and the Crawford rule in matches.
constexpr FlagField flagFields[] = {
    {0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 1},  {5, 1},  {6, 1},  {7, 0},  {44, 0},
    {45, 0}, {46, 0}, {47, 1}, {48, 1}, {49, 0}, {50, 0}, {53, 0}, {54, 1},
};

// The flag stored at `offset`, for reading (const options) or writing.
template <class O>
auto& flagAt(O& o, std::size_t offset) {
  switch (offset) {
    case 0: return o.view.clockwise;
    case 1: return o.view.vertical;
    case 2: return o.view.leftHanded;
    case 3: return o.view.diceSpots;
    case 4: return o.view.overlap;
    case 5: return o.view.showCaret;
    case 6: return o.play.robot[0];
    case 7: return o.play.robot[1];
    case 44: return o.play.fastAnimation;
    case 45: return o.play.autoRoll;
    case 46: return o.play.robotResigns;
    case 47: return o.play.cubeInUse;
    case 48: return o.play.crawfordRule;
    case 49: return o.play.jacobyRule;
    case 50: return o.play.nackgammon;
    case 53: return o.storeMatches;
    default: return o.play.soundOn;  // 54
  }
}

constexpr std::size_t NameOffset[2] = {8, 24};

void setName(char16_t (&name)[10], const char16_t* text) {
  std::memset(name, 0, sizeof name);
  for (int i = 0; i < NameUnits && text[i]; ++i) name[i] = text[i];
}

bool isColourScheme(int n) { return n >= 1022 && n <= 1026; }

}  // namespace

void setDefaultOptions(StoredOptions& o) {
  for (const FlagField& f : flagFields) flagAt(o, f.offset) = f.defaultValue;
  for (int side = 0; side < 2; ++side) {
    setName(o.play.name[side], defaultNames[side]);
    o.play.savedRobot[side] = o.play.robot[side];
  }
  o.play.robotSkill = DefaultSkill;
  o.view.colourScheme = DefaultScheme;
  o.newMatchLength = DefaultMatchLength;
}

void encodeOptions(const StoredOptions& o, std::uint8_t out[OptionsRecordSize]) {
  std::memset(out, 0, OptionsRecordSize);
  for (const FlagField& f : flagFields) out[f.offset] = flagAt(o, f.offset);
  for (int side = 0; side < 2; ++side) {
    // Units after a terminating zero are written as they stand in memory;
    // the reader stops at the zero.
    for (int i = 0; i < NameUnits; ++i)
      bytes::put16(out + NameOffset[side] + 2 * i, o.play.name[side][i]);
  }
  bytes::put16(out + 40, o.play.robotSkill);
  bytes::put16(out + 42, o.view.colourScheme);
  bytes::put16(out + 51, o.newMatchLength);
}

void decodeOptions(const std::uint8_t* data, std::size_t size, StoredOptions& o) {
  auto has = [size](std::size_t offset, std::size_t n) {
    return offset + n <= size;
  };
  for (const FlagField& f : flagFields) {
    if (!has(f.offset, 1)) continue;
    std::uint8_t v = data[f.offset];
    flagAt(o, f.offset) = v <= 1 ? v : f.defaultValue;
  }
  // The saved robot flags are those that were just read.
  for (int side = 0; side < 2; ++side)
    if (has(6 + side, 1)) o.play.savedRobot[side] = o.play.robot[side];
  for (int side = 0; side < 2; ++side) {
    if (!has(NameOffset[side], 2 * NameUnits)) continue;
    char16_t* name = o.play.name[side];
    std::memset(name, 0, sizeof o.play.name[side]);
    for (int i = 0; i < NameUnits; ++i) {
      auto unit = static_cast<char16_t>(bytes::get16(data + NameOffset[side] + 2 * i));
      if (unit == 0) break;
      name[i] = unit;
    }
  }
  if (has(40, 2)) {
    int skill = bytes::get16(data + 40);
    o.play.robotSkill =
        static_cast<std::int16_t>(skill >= 0 && skill <= 9 ? skill : DefaultSkill);
  }
  if (has(42, 2)) {
    int scheme = bytes::get16(data + 42);
    o.view.colourScheme =
        static_cast<std::uint16_t>(isColourScheme(scheme) ? scheme : DefaultScheme);
  }
  if (has(51, 2)) {
    int length = bytes::get16(data + 51);
    o.newMatchLength =
        static_cast<std::int16_t>(length >= 0 && length <= 99 ? length : DefaultMatchLength);
  }
}

}  // namespace nuvra::core
