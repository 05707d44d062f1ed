#include "core/formats/position_export.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/formats/bytes.h"
#include "core/formats/game_file.h"
#include "core/rules/unicode.h"

namespace nuvra::core {

namespace {

// Appends fields in order.
struct Writer {
  std::uint8_t* out;
  std::size_t size = 0;
  void i16(int v) {
    bytes::put16(out + size, v);
    size += 2;
  }
  void u8(int v) { out[size++] = static_cast<std::uint8_t>(v); }
  // A name as its length byte and its 8-bit text.
  void name(const char16_t* wide) {
    char text[10];
    wideTo8Bit(std::u16string(wide), text, sizeof text);
    std::size_t n = std::strlen(text);
    u8(static_cast<int>(n));
    std::memcpy(out + size, text, n);
    size += n;
  }
};

}  // namespace

std::size_t buildPositionExport(const Match& match, std::uint8_t out[ExportMaxSize]) {
  StoredSituation s = storedSituation(match);
  const Position& pos = *s.position;
  const GameOptions& o = match.options;
  int face0 = std::abs(match.current.dice[0]);
  int face1 = std::abs(match.current.dice[1]);
  bool moving = s.state == StateMoving0 || s.state == StateMoving1;
  bool onRoll = s.state == StateOnRoll0 || s.state == StateOnRoll1;
  bool doubleRolled = moving && face0 != 0 && face0 == face1;

  Writer w{out};
  w.i16(126);
  w.i16(0);
  w.i16(0);
  w.i16(o.cubeInUse ? 1 : 0);
  w.i16(o.jacobyRule ? 1 : 0);
  w.i16(0);
  w.i16(std::abs(pos.cube));
  w.i16(pos.cube == 0 ? 0 : pos.cube > 0 ? 1 : 2);
  w.i16((pos.side == 0 ? 1 : 2) + (onRoll ? 2 : 0));
  w.i16(doubleRolled ? 4 : 1);
  w.i16(doubleRolled ? 0 : 1);
  w.i16(0);
  w.i16(match.matchLength > 0 ? 1 : 3);
  w.i16(o.robot[0] ? 2 : 1);
  w.i16(o.robotSkill);
  w.i16(match.matchLength);
  w.i16(match.scores[0]);
  w.i16(match.scores[1]);
  w.name(o.name[0]);
  w.name(o.name[1]);
  w.i16(face0 < face1 ? 1 : 0);
  int crawford = 1;
  if (match.crawfordGame)
    crawford = 2;
  else if (match.scores[0] + 1 == match.matchLength || match.scores[1] + 1 == match.matchLength)
    crawford = 3;
  w.i16(crawford);
  w.i16(0);
  w.u8(0);
  w.i16(face0);
  w.i16(face1);
  for (int i = 0; i < 26; ++i) {
    w.i16(20 - pos.points[i]);
    w.i16(20 - match.turnStart.points[i]);
  }
  return w.size;
}

}  // namespace nuvra::core
