#include "core/formats/match_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/rules/unicode.h"

namespace nuvra::core {

namespace {

constexpr int ColumnWidth = 36;
constexpr std::size_t MovesWidth = 27;

// One piece of the log, as the writer has always cut it: at most 127 bytes.
__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n <= 0) return {};
  return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
}

}  // namespace

// Control characters (a line break, an escape) would break the columns and
// become "?". A name with letters beyond ASCII takes more bytes than it
// shows characters, and the columns follow what is shown.
std::string alignedName(const char16_t* wide) {
  std::u16string name(wide);
  for (char16_t& c : name)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u'?';
  char text[10];
  wideTo8Bit(name, text, sizeof text);
  int shown = 0;
  for (const char* p = text; *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++shown;
  return std::string(shown < 8 ? static_cast<std::size_t>(8 - shown) : 0, ' ') + text;
}

std::string matchLogTitle(int matchLength) { return formatted(" %d point match\n", matchLength); }

std::string gameStartText(const Match& match) {
  const std::string names[2] = {alignedName(match.options.name[0]),
                                alignedName(match.options.name[1])};
  return formatted("\n Game %d \n", match.logGameNumber) +
         formatted(" %s : %d                       %s : %d \n", names[0].c_str(), match.scores[0],
                   names[1].c_str(), match.scores[1]);
}

std::string rollText(const Match& match) {
  const Position& pos = match.current;
  std::string text;
  if (pos.dice[0] > 0) {
    // The number takes a leading space from 10 on: the column stays 36 wide.
    text = formatted(" %2d) ", match.logMoveNumber);
  } else if (match.openingRoll) {
    // Side 1 plays the first move: side 0's column stays empty.
    text = formatted("  1)%32s", "");
  }
  return text + formatted("%d%d: ", std::abs(pos.dice[0]), std::abs(pos.dice[1]));
}

std::string moveText(const Match& match, int from, int die) {
  int fromPoint;
  int toPoint;
  if (match.current.side == 0) {
    fromPoint = from;
    toPoint = from - die;
  } else {
    fromPoint = 25 - from;
    toPoint = 25 - (from + std::abs(die));
  }
  if (toPoint < 0) toPoint = 0;
  return formatted("%d/%d ", fromPoint, toPoint);
}

std::string turnEndText(const Match& match, const std::string& moves) {
  std::string text = moves.substr(0, MovesWidth);
  text.resize(MovesWidth, ' ');
  if (match.current.side == 1) text += '\n';
  return text;
}

std::string doubleText(const Match& match) {
  int v = match.current.cube == 0 ? 2 : 2 * std::abs(match.current.cube);
  if (match.current.side == 0)
    return formatted(" %2d)  Doubles => %d%18s", match.logMoveNumber, v, "");
  return formatted(" Doubles => %d\n", v);
}

std::string takeText(const Match& match) {
  if (match.current.side == 0) return formatted(" Takes\n");
  return formatted(" %2d)  Takes%25s", match.logMoveNumber, "");
}

std::string dropText(const Match& match) {
  if (match.current.side == 0) return formatted(" Drops");
  return formatted(" %2d)  Drops\n", match.logMoveNumber);
}

std::string gameEndText(int winner, int points) {
  const std::string pointsText = points <= 1 ? "1 point\n\n" : formatted("%d points\n\n", points);
  if (winner == 0) return formatted("\n      Wins %s", pointsText.c_str());
  return formatted("%*sWins %s", ColumnWidth, "", pointsText.c_str());
}

}  // namespace nuvra::core
