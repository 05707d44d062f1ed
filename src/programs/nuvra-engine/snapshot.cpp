// snapshot OUT.png [options]: draws a position through the board painter
// and writes the client area as a PNG.
//
//   ID or --points=N0,...,N25   the position: a Position ID seen from the
//                               player on roll, or the 26 signed counts
//   --side=0|1                  the side on roll (default 1)
//   --dice=A,B                  the roll, 1..6 each (default none)
//   --cube=N                    0 centred, else value x owner's sign
//   --state=N                   game state (default: moving with dice,
//                               else on roll)
//   --move-step=N --caret=N     dice used so far, caret point
//   --status=TEXT               status text (underscores become spaces)
//   --match=LEN --score=A,B --crawford --no-cube
//   --moving=X,Y --marker=POINT,SLOT --cube-moving=X,Y
//   --size=WxH                  client area (default 480x536)
//   --scheme=NAME|1022..1026    classic, contemporary, wood, blues, pinks
//   --vertical --left-handed --clockwise --spots --no-overlap --no-caret
//   --numbers                   point numbers along the edges, in the
//                               numbering of the side on roll
//   --seed=N                    seed of the checker textures
#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/rules/unicode.h"
#include "core/rules/random.h"
#include "app/session/animation.h"
#include "app/view/board_view.h"
#include "app/view/colours.h"
#include "app/view/layout.h"
#include "app/view/paint.h"
#include "programs/nuvra-engine/engine.h"
#include "programs/nuvra-engine/numbers.h"
#include "core/formats/position_id.h"
#include "platform/platform.h"
#include "core/rules/flow.h"
#include "platform/cairo/cairo_canvas.h"

namespace {

// "A<sep>B<sep>..." into exactly `n` integers.
bool parseList(const std::string& text, char sep, int n, int* values) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t stop = text.find(sep, start);
    if ((stop == std::string::npos) != (i == n - 1)) return false;
    if (!readNumber(text.substr(start, stop - start), values[i])) return false;
    start = stop + 1;
  }
  return true;
}

bool parseScheme(const std::string& text, int& scheme) {
  static const char* names[] = {"classic", "contemporary", "wood", "blues", "pinks"};
  for (int i = 0; i < 5; ++i)
    if (text == names[i]) {
      scheme = SchemeClassic + i;
      return true;
    }
  return readNumber(text, scheme) && scheme >= SchemeClassic && scheme <= SchemePinks;
}

// A checker or the cube in flight: anywhere on a picture of the largest
// size or a picture's width beyond, so that the painter's sums stay small.
bool onCanvas(const int xy[2]) {
  constexpr int Reach = 2 * 4096;
  return xy[0] >= -Reach && xy[0] <= Reach && xy[1] >= -Reach && xy[1] <= Reach;
}

// The marker's place: a point, a bar or a place of the cube, and a slot of
// a stack of at most fifteen.
bool isAnchor(const int marker[2]) {
  const int point = marker[0];
  const bool place = (point >= 0 && point <= 25) || point == AnchorBar || point == OfferLeft ||
                     point == OfferRight;
  return place && marker[1] >= 0 && marker[1] <= 15;
}

// Everything the command may set, before it touches the game or the view.
struct Request {
  std::string out;
  std::string id;
  bool haveCounts = false;
  int counts[26] = {};
  int side = 1;
  int dice[2] = {0, 0};
  int cube = 0;
  int state = -1;
  int moveStep = 0;
  int caret = 0;
  std::string status;
  int matchLength = 0;
  int scores[2] = {0, 0};
  bool crawford = false;
  bool cubeInUse = true;
  int moving[2] = {0, 0};
  int marker[2] = {0, 0};
  int cubeMoving[2] = {0, 0};
  int size[2] = {480, 536};
  ViewOptions view = {0, 0, 0, 0, 1, 1, SchemeClassic};
  bool numbers = false;
  bool seeded = false;
  int seed = 0;
};

// Reads the arguments; an empty answer means they were all understood.
std::string parseRequest(const EngineArgs& args, Request& r) {
  if (args.size() < 2) return "usage: snapshot OUT.png [ID] [options]";
  r.out = args[1];
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::size_t eq = a.find('=');
    const std::string key = a.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
    bool ok = true;
    if (a.rfind("--", 0) != 0) {
      ok = r.id.empty();
      r.id = a;
    } else if (key == "--points") {
      ok = parseList(value, ',', 26, r.counts);
      r.haveCounts = true;
    } else if (key == "--side") {
      ok = readNumber(value, r.side) && (r.side == 0 || r.side == 1);
    } else if (key == "--dice") {
      ok = parseList(value, ',', 2, r.dice) && r.dice[0] >= 1 && r.dice[0] <= 6 &&
           r.dice[1] >= 1 && r.dice[1] <= 6;
    } else if (key == "--cube") {
      ok = readNumber(value, r.cube) && r.cube >= -4096 && r.cube <= 4096;
    } else if (key == "--state") {
      ok = readNumber(value, r.state);
    } else if (key == "--move-step") {
      ok = readNumber(value, r.moveStep);
    } else if (key == "--caret") {
      ok = readNumber(value, r.caret);
    } else if (key == "--status") {
      r.status = value;
      for (char& ch : r.status)
        if (ch == '_') ch = ' ';
    } else if (key == "--match") {
      ok = readNumber(value, r.matchLength) && r.matchLength >= 0 && r.matchLength < 100;
    } else if (key == "--score") {
      ok = parseList(value, ',', 2, r.scores);
    } else if (a == "--crawford") {
      r.crawford = true;
    } else if (a == "--no-cube") {
      r.cubeInUse = false;
    } else if (key == "--moving") {
      ok = parseList(value, ',', 2, r.moving) && onCanvas(r.moving);
    } else if (key == "--marker") {
      ok = parseList(value, ',', 2, r.marker) && isAnchor(r.marker);
    } else if (key == "--cube-moving") {
      ok = parseList(value, ',', 2, r.cubeMoving) && onCanvas(r.cubeMoving);
    } else if (key == "--size") {
      ok = parseList(value, 'x', 2, r.size) && r.size[0] >= 16 && r.size[1] >= 16 &&
           r.size[0] <= 4096 && r.size[1] <= 4096;
    } else if (key == "--scheme") {
      int scheme = 0;
      ok = parseScheme(value, scheme);
      r.view.colourScheme = static_cast<std::uint16_t>(scheme);
    } else if (a == "--vertical") {
      r.view.vertical = 1;
    } else if (a == "--left-handed") {
      r.view.leftHanded = 1;
    } else if (a == "--clockwise") {
      r.view.clockwise = 1;
    } else if (a == "--spots") {
      r.view.diceSpots = 1;
    } else if (a == "--no-overlap") {
      r.view.overlap = 0;
    } else if (a == "--no-caret") {
      r.view.showCaret = 0;
    } else if (a == "--numbers") {
      r.numbers = true;
    } else if (key == "--seed") {
      ok = readNumber(value, r.seed);
      r.seeded = true;
    } else {
      return "unknown option " + a;
    }
    if (!ok) return "bad value in " + a;
  }
  if (r.id.empty() && !r.haveCounts) return "no position (an ID or --points=...)";
  if (!r.id.empty() && r.haveCounts) return "give either an ID or --points, not both";
  return {};
}

// The position of the request, or false when it is not a position.
bool makePosition(const Request& r, Position& pos) {
  pos = Position{};
  setSideToMove(pos, r.side);
  if (!r.id.empty()) {
    if (!parsePositionId(r.id, pos)) return false;
  } else {
    int on[2] = {0, 0};
    for (int i = 0; i < 26; ++i) {
      const int n = r.counts[i];
      if (n > 15 || n < -15) return false;
      if ((i == 0 && n > 0) || (i == 25 && n < 0)) return false;  // wrong bar
      pos.points[i] = static_cast<std::int16_t>(n);
      on[n > 0 ? 0 : 1] += n > 0 ? n : -n;
    }
    if (on[0] > 15 || on[1] > 15) return false;
    pos.borneOff[0] = static_cast<std::int16_t>(15 - on[0]);
    pos.borneOff[1] = static_cast<std::int16_t>(15 - on[1]);
  }
  setSideToMove(pos, r.side);
  pos.dice[0] = r.dice[0] * pos.sign;
  pos.dice[1] = r.dice[1] * pos.sign;
  resetPositionCaches(pos);  // also centres the cube
  pos.cube = r.cube;
  return true;
}

// Sets up the game the snapshot draws: only what the painter reads.
void setUpGame(Session& g, const Request& r, const Position& pos) {
  g.match.current = pos;
  g.match.turnStart = pos;
  const bool rolled = r.dice[0] != 0;
  g.match.state = r.state >= 0 ? r.state
            : rolled     ? (r.side == 0 ? StateMoving0 : StateMoving1)
                         : (r.side == 0 ? StateOnRoll0 : StateOnRoll1);
  g.match.moveStep = r.moveStep;
  g.caret = r.caret;
  const std::u16string status = toWide(r.status);
  std::memset(g.statusText, 0, sizeof g.statusText);
  for (std::size_t i = 0; i < status.size() && i < 31; ++i) g.statusText[i] = status[i];
  g.match.options.cubeInUse = r.cubeInUse ? 1 : 0;
  g.match.matchLength = static_cast<std::int16_t>(r.matchLength);
  g.match.scores[0] = static_cast<std::int16_t>(r.scores[0]);
  g.match.scores[1] = static_cast<std::int16_t>(r.scores[1]);
  g.match.crawfordGame = r.crawford ? 1 : 0;
  g.movingX = r.moving[0];
  g.movingY = r.moving[1];
  g.markerOn = r.marker[0] != 0 || r.marker[1] != 0;
  g.markerPoint = r.marker[0];
  g.markerSlot = r.marker[1];
}

}  // namespace

int runSnapshot(const EngineArgs& args, std::ostream& out) {
  Request r;
  if (std::string problem = parseRequest(args, r); !problem.empty()) {
    out << "error: " << problem << std::endl;
    return 2;
  }
  Position pos;
  if (!makePosition(r, pos)) {
    out << "error: not a valid position" << std::endl;
    return 2;
  }
  // The picture replaces only a regular file (or what a link leads to): a
  // FIFO would block for ever, a device would be overwritten.
  if (!host::replaceableFile(r.out)) {
    out << "error: " << r.out << " is not a regular file; it is not replaced" << std::endl;
    return 1;
  }
  const std::unique_ptr<Session> game = std::make_unique<Session>();
  setUpGame(*game, r, pos);

  // The view settings are the program's globals; the snapshot borrows them
  // and puts them back afterwards.
  const ViewOptions savedView = viewOptions;
  const bool savedNumbers = pointNumbersShown;
  const BoardImages savedColours = boardView.images;  // for its colours
  const int savedCubeX = cubeMovingX, savedCubeY = cubeMovingY;
  viewOptions = r.view;
  pointNumbersShown = r.numbers;
  cubeMovingX = r.cubeMoving[0];
  cubeMovingY = r.cubeMoving[1];
  if (r.seeded) resetRandom(static_cast<std::uint64_t>(r.seed));
  applyColourScheme(viewOptions.colourScheme);
  rebuildBoardView(r.size[0], r.size[1]);

  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.size[0], r.size[1]);
  cairo_t* cr = cairo_create(picture);
  {
    CairoCanvas canvas(cr);
    paintBoard(*game, &canvas);
  }
  cairo_destroy(cr);
  // Encoded in memory and written like the other files (a temporary file
  // renamed over the old one), so a full disk leaves no broken picture.
  std::string png;
  const cairo_status_t encoded = cairo_surface_write_to_png_stream(
      picture,
      [](void* into, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(picture);
  const bool written =
      encoded == CAIRO_STATUS_SUCCESS && host::replaceFileAtomically(r.out, png.data(), png.size());

  releaseBoardView();
  BoardImages& im = boardView.images;
  for (Colour BoardImages::*colour : {
           &BoardImages::boardColour, &BoardImages::statusTextColour,
           &BoardImages::pointColourA, &BoardImages::pointColourB,
           &BoardImages::p2CheckerColour, &BoardImages::p2MarkColour,
           &BoardImages::p1CheckerColour, &BoardImages::p1MarkColour,
           &BoardImages::usedColour, &BoardImages::usedMarkColour,
           &BoardImages::cubeColour, &BoardImages::cubeTextColour,
           &BoardImages::backgroundColour})
    im.*colour = savedColours.*colour;
  viewOptions = savedView;
  pointNumbersShown = savedNumbers;
  cubeMovingX = savedCubeX;
  cubeMovingY = savedCubeY;

  if (!written) {
    out << "error: cannot write " << r.out << std::endl;
    return 1;
  }
  out << "ok " << r.out << ' ' << r.size[0] << 'x' << r.size[1] << std::endl;
  return 0;
}
