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
#include <limits>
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
#include "programs/nuvra-engine/snapshot.h"
#include "programs/nuvra-engine/arguments.h"
#include "core/formats/position_id.h"
#include "platform/platform.h"
#include "core/rules/flow.h"
#include "platform/cairo/cairo_canvas.h"

namespace nuvra::engine {
using namespace nuvra::core;
using namespace nuvra::app;

namespace {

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
  bool noCube = false;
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
  // A checker or the cube in flight: anywhere on a picture of the largest
  // size or a picture's width beyond, so that the painter's sums stay small.
  constexpr int Reach = 2 * 4096;
  bool vertical = false, leftHanded = false, clockwise = false, spots = false, noOverlap = false,
       noCaret = false;
  int scheme = SchemeClassic;
  const std::vector<Option> options = {
      list("--points", r.counts, 26, ','),
      number<int>("--side", r.side, 0, 1),
      list("--dice", r.dice, 2, ',', 1, 6),
      number<int>("--cube", r.cube, -4096, 4096),
      number<int>("--state", r.state),
      number<int>("--move-step", r.moveStep),
      number<int>("--caret", r.caret),
      text("--status", r.status),
      number<int>("--match", r.matchLength, 0, 99),
      list("--score", r.scores, 2, ','),
      flag("--crawford", r.crawford),
      flag("--no-cube", r.noCube),
      list("--moving", r.moving, 2, ',', -Reach, Reach),
      list("--marker", r.marker, 2, ',', std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
           isAnchor),
      list("--cube-moving", r.cubeMoving, 2, ',', -Reach, Reach),
      list("--size", r.size, 2, 'x', 16, 4096),
      named("--scheme", scheme,
            {{"classic", SchemeClassic}, {"contemporary", SchemeClassic + 1}, {"wood", SchemeClassic + 2},
             {"blues", SchemeClassic + 3}, {"pinks", SchemeClassic + 4}},
            SchemeClassic, SchemePinks),
      flag("--vertical", vertical),
      flag("--left-handed", leftHanded),
      flag("--clockwise", clockwise),
      flag("--spots", spots),
      flag("--no-overlap", noOverlap),
      flag("--no-caret", noCaret),
      flag("--numbers", r.numbers),
      number<int>("--seed", r.seed),
  };
  const ArgumentsRead read = readArguments(args, 2, options, Spelling::Joined, 1);
  if (!read.ok()) return read.error;
  if (!read.positional.empty()) r.id = read.positional[0];
  for (char& ch : r.status)
    if (ch == '_') ch = ' ';
  r.haveCounts = read.gave("--points");
  r.seeded = read.gave("--seed");
  r.view.colourScheme = static_cast<std::uint16_t>(scheme);
  if (vertical) r.view.vertical = 1;
  if (leftHanded) r.view.leftHanded = 1;
  if (clockwise) r.view.clockwise = 1;
  if (spots) r.view.diceSpots = 1;
  if (noOverlap) r.view.overlap = 0;
  if (noCaret) r.view.showCaret = 0;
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
  g.match.options.cubeInUse = r.noCube ? 0 : 1;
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
  if (!platform::replaceableFile(r.out)) {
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
  viewOptions = r.view;
  pointNumbersShown = r.numbers;
  game->cubeMovingX = r.cubeMoving[0];
  game->cubeMovingY = r.cubeMoving[1];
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
      encoded == CAIRO_STATUS_SUCCESS && platform::replaceFileAtomically(r.out, png.data(), png.size());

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

  if (!written) {
    out << "error: cannot write " << r.out << std::endl;
    return 1;
  }
  out << "ok " << r.out << ' ' << r.size[0] << 'x' << r.size[1] << std::endl;
  return 0;
}

}  // namespace nuvra::engine
