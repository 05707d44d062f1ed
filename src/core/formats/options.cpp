#include "core/formats/options.h"

#include <cstring>

#include "app/view/colours.h"
#include "app/view/layout.h"
#include "core/formats/bytes.h"
#include "platform/platform.h"
#include "core/robot/net/evaluator.h"
#include "core/rules/flow.h"
#include "app/session/threads.h"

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

// The flag stored at `offset`, for reading (const game) or writing.
template <class G, class V>
auto& flagAt(G& g, V& v, std::size_t offset) {
  switch (offset) {
    case 0: return v.clockwise;
    case 1: return v.vertical;
    case 2: return v.leftHanded;
    case 3: return v.diceSpots;
    case 4: return v.overlap;
    case 5: return v.showCaret;
    case 6: return g.match.options.robot[0];
    case 7: return g.match.options.robot[1];
    case 44: return g.match.options.fastAnimation;
    case 45: return g.match.options.autoRoll;
    case 46: return g.match.options.robotResigns;
    case 47: return g.match.options.cubeInUse;
    case 48: return g.match.options.crawfordRule;
    case 49: return g.match.options.jacobyRule;
    case 50: return g.match.options.nackgammon;
    case 53: return g.storeMatches;
    default: return g.match.options.soundOn;  // 54
  }
}

constexpr std::size_t NameOffset[2] = {8, 24};

void setName(char16_t (&name)[10], const char16_t* text) {
  std::memset(name, 0, sizeof name);
  for (int i = 0; i < NameUnits && text[i]; ++i) name[i] = text[i];
}

bool isColourScheme(int n) { return n >= 1022 && n <= 1026; }

}  // namespace

std::string optionsPath() { return host::dataFolder() + "\\Nuvra.set"; }

void setDefaultOptions(Session& game, ViewOptions& view) {
  for (const FlagField& f : flagFields) flagAt(game, view, f.offset) = f.defaultValue;
  for (int side = 0; side < 2; ++side) {
    setName(game.match.options.name[side], defaultNames[side]);
    game.match.options.savedRobot[side] = game.match.options.robot[side];
  }
  game.match.options.robotSkill = DefaultSkill;
  view.colourScheme = DefaultScheme;
  game.match.newMatchLength = DefaultMatchLength;
}

void encodeOptions(const Session& game, const ViewOptions& view,
                   std::uint8_t out[OptionsRecordSize]) {
  std::memset(out, 0, OptionsRecordSize);
  for (const FlagField& f : flagFields) out[f.offset] = flagAt(game, view, f.offset);
  for (int side = 0; side < 2; ++side) {
    // Units after a terminating zero are written as they stand in memory;
    // the reader stops at the zero.
    for (int i = 0; i < NameUnits; ++i)
      bytes::put16(out + NameOffset[side] + 2 * i, game.match.options.name[side][i]);
  }
  bytes::put16(out + 40, game.match.options.robotSkill);
  bytes::put16(out + 42, view.colourScheme);
  bytes::put16(out + 51, game.match.newMatchLength);
}

void decodeOptions(const std::uint8_t* data, std::size_t size, Session& game,
                   ViewOptions& view) {
  auto has = [size](std::size_t offset, std::size_t n) {
    return offset + n <= size;
  };
  for (const FlagField& f : flagFields) {
    if (!has(f.offset, 1)) continue;
    std::uint8_t v = data[f.offset];
    flagAt(game, view, f.offset) = v <= 1 ? v : f.defaultValue;
  }
  // The saved robot flags are those that were just read.
  for (int side = 0; side < 2; ++side)
    if (has(6 + side, 1)) game.match.options.savedRobot[side] = game.match.options.robot[side];
  for (int side = 0; side < 2; ++side) {
    if (!has(NameOffset[side], 2 * NameUnits)) continue;
    char16_t* name = game.match.options.name[side];
    std::memset(name, 0, sizeof game.match.options.name[side]);
    for (int i = 0; i < NameUnits; ++i) {
      auto unit = static_cast<char16_t>(bytes::get16(data + NameOffset[side] + 2 * i));
      if (unit == 0) break;
      name[i] = unit;
    }
  }
  if (has(40, 2)) {
    int skill = bytes::get16(data + 40);
    game.match.options.robotSkill =
        static_cast<std::int16_t>(skill >= 0 && skill <= 9 ? skill : DefaultSkill);
  }
  if (has(42, 2)) {
    int scheme = bytes::get16(data + 42);
    view.colourScheme =
        static_cast<std::uint16_t>(isColourScheme(scheme) ? scheme : DefaultScheme);
  }
  if (has(51, 2)) {
    int length = bytes::get16(data + 51);
    game.match.newMatchLength =
        static_cast<std::int16_t>(length >= 0 && length <= 99 ? length : DefaultMatchLength);
  }
}

void loadOptions() {
  GameLock lock(game);
  host::File f = host::openForRead(optionsPath());
  if (f == host::InvalidFile) {
    setDefaultOptions(game, viewOptions);
    game.robot.evaluator.noise = noiseForSkill(game.match.options.robotSkill);
    applyColourScheme(viewOptions.colourScheme);
    saveOptions(game);
    return;
  }
  // One byte more than the record shows whether the file is longer; bytes
  // beyond the record mean nothing.
  std::uint8_t data[OptionsRecordSize + 1];
  long n = host::readBytes(f, data, sizeof data);
  host::closeFile(f);
  decodeOptions(data, n > 0 ? static_cast<std::size_t>(n) : 0, game, viewOptions);
  game.robot.evaluator.noise = noiseForSkill(game.match.options.robotSkill);
  applyColourScheme(viewOptions.colourScheme);
}

void saveOptions(Session& game) {
  GameLock lock(game);
  std::uint8_t data[OptionsRecordSize];
  encodeOptions(game, viewOptions, data);
  // The whole record goes to a temporary file that replaces the old one, so
  // that an interrupted write never leaves half a file.
  if (!host::replaceFileAtomically(optionsPath(), data, sizeof data)) {
    showMessage(host::mainWindow(), u"Could not save options.", u"Error",
                host::Buttons::Ok);
    return;
  }
  for (int side = 0; side < 2; ++side)
    game.match.options.savedRobot[side] = game.match.options.robot[side];
}
