// Draws the program's pictures into a folder:
//   about.png  128 x 128, shown in the start-up and About dialogs: a corner
//              of a board with its points, two stacks of checkers and a pair
//              of dice
//   nuvra.png  128 x 128, the program's icon: a checker and a die on felt,
//              kept bold so that it still reads when scaled down to 16 px
//   icons/hicolor/<N>x<N>/apps/<app id>.png  the same icon at 48, 64, 128
//              and 256 pixels for the desktop's icon theme, and
//   icons/hicolor/scalable/apps/<app id>.svg  as a vector drawing
// Every size of the icon is the one drawing, scaled, so they stay alike.
// The grain of the wooden frame uses a fixed seed, so every run draws the
// same pictures.
//
// Build and run (or let CMake build the target make_art):
//   g++ -std=c++20 -O2 -Wall -Wextra -o make_art tools/make_art.cpp $(pkg-config --cflags --libs cairo)
//   ./make_art data
#include <cairo-svg.h>
#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef NUVRA_APP_ID
#define NUVRA_APP_ID "org.nuvra.Nuvra"
#endif

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Colour {
  double r, g, b;
};

constexpr Colour Felt{0.11, 0.36, 0.23};
constexpr Colour FeltLight{0.17, 0.47, 0.31};
constexpr Colour WoodDark{0.40, 0.22, 0.10};
constexpr Colour WoodLight{0.66, 0.43, 0.22};
constexpr Colour PointCream{0.92, 0.86, 0.72};
constexpr Colour PointRed{0.66, 0.18, 0.16};
constexpr Colour CheckerLight{0.96, 0.94, 0.88};
constexpr Colour CheckerDark{0.16, 0.13, 0.12};
constexpr Colour DieFace{0.98, 0.97, 0.94};
constexpr Colour Pip{0.12, 0.12, 0.14};

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h,
                 double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
  cairo_arc(cr, x + r, y + r, r, Pi, 3 * Pi / 2);
  cairo_close_path(cr);
}

struct Grain {
  std::uint32_t state;
  double next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
  }
};

// A wooden frame filling the picture, with rounded corners and wavy grain.
void drawWoodFrame(cairo_t* cr, double size, double radius) {
  cairo_pattern_t* wood = cairo_pattern_create_linear(0, 0, size, size);
  cairo_pattern_add_color_stop_rgb(wood, 0.0, WoodLight.r, WoodLight.g,
                                   WoodLight.b);
  cairo_pattern_add_color_stop_rgb(wood, 1.0, WoodDark.r, WoodDark.g,
                                   WoodDark.b);
  roundedRect(cr, 0, 0, size, size, radius);
  cairo_set_source(cr, wood);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(wood);

  cairo_save(cr);
  cairo_clip(cr);
  Grain grain{20261216u};
  cairo_set_line_width(cr, 0.8);
  for (double y = -4; y < size + 4; y += 3.0 + 2.0 * grain.next()) {
    const double wobble = 1.5 + 2.5 * grain.next();
    const double phase = grain.next() * 2 * Pi;
    cairo_move_to(cr, 0, y);
    for (double x = 0; x <= size; x += 4)
      cairo_line_to(cr, x, y + wobble * std::sin(x / 17.0 + phase));
    setColour(cr, WoodDark, 0.18 + 0.2 * grain.next());
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawFelt(cairo_t* cr, double x, double y, double w, double h) {
  cairo_pattern_t* felt = cairo_pattern_create_radial(
      x + w / 2, y + h / 2, 4, x + w / 2, y + h / 2, w * 0.75);
  cairo_pattern_add_color_stop_rgb(felt, 0.0, FeltLight.r, FeltLight.g,
                                   FeltLight.b);
  cairo_pattern_add_color_stop_rgb(felt, 1.0, Felt.r, Felt.g, Felt.b);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, felt);
  cairo_fill(cr);
  cairo_pattern_destroy(felt);
  // A shadow along the top and left, where the frame overhangs the felt.
  cairo_set_line_width(cr, 2.0);
  cairo_move_to(cr, x, y + h);
  cairo_line_to(cr, x, y);
  cairo_line_to(cr, x + w, y);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_stroke(cr);
}

// A point: a long triangle from its base at `baseY` towards `tipY`.
void drawPoint(cairo_t* cr, double left, double width, double baseY,
               double tipY, Colour c) {
  cairo_move_to(cr, left, baseY);
  cairo_line_to(cr, left + width, baseY);
  cairo_line_to(cr, left + width / 2, tipY);
  cairo_close_path(cr);
  setColour(cr, c);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
}

// A checker seen from above: a rim, a slightly domed face and a ring.
void drawChecker(cairo_t* cr, double cx, double cy, double r, Colour c) {
  cairo_arc(cr, cx + r * 0.08, cy + r * 0.12, r, 0, 2 * Pi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);

  cairo_pattern_t* face =
      cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(face, 0.0, std::fmin(1.0, c.r + 0.18),
                                   std::fmin(1.0, c.g + 0.18),
                                   std::fmin(1.0, c.b + 0.18));
  cairo_pattern_add_color_stop_rgb(face, 1.0, c.r * 0.8, c.g * 0.8, c.b * 0.8);
  cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
  cairo_set_source(cr, face);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(face);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_set_line_width(cr, std::fmax(0.8, r * 0.08));
  cairo_stroke(cr);

  cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * Pi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
  cairo_set_line_width(cr, std::fmax(0.6, r * 0.07));
  cairo_stroke(cr);
}

// A die of side `size` centred at (cx, cy), turned by `angle`, showing `face`.
void drawDie(cairo_t* cr, double cx, double cy, double size, double angle,
             int face) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  const double h = size / 2;
  roundedRect(cr, -h + size * 0.06, -h + size * 0.1, size, size, size * 0.18);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);
  roundedRect(cr, -h, -h, size, size, size * 0.18);
  setColour(cr, DieFace);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, std::fmax(0.8, size * 0.05));
  cairo_stroke(cr);

  // Pip places on a 3 x 3 grid, -1..1 on each axis.
  struct Spot {
    int x, y;
  };
  static const Spot spots[7][6] = {
      {},
      {{0, 0}},
      {{-1, -1}, {1, 1}},
      {{-1, -1}, {0, 0}, {1, 1}},
      {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
  };
  const double step = size * 0.27;
  for (int i = 0; i < face; ++i) {
    cairo_arc(cr, spots[face][i].x * step, spots[face][i].y * step,
              size * 0.095, 0, 2 * Pi);
    setColour(cr, Pip);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void drawAbout(cairo_t* cr) {
  const double size = 128;
  drawWoodFrame(cr, size, 12);
  const double inset = 9;
  const double left = inset;
  const double top = inset;
  const double width = size - 2 * inset;   // 110
  const double height = size - 2 * inset;  // 110
  drawFelt(cr, left, top, width, height);

  // Six points along the top edge and six along the bottom, alternating.
  const double pointWidth = width / 6;
  const double pointLength = height * 0.4;
  for (int i = 0; i < 6; ++i) {
    const double x = left + i * pointWidth;
    drawPoint(cr, x, pointWidth, top, top + pointLength,
              i % 2 ? PointRed : PointCream);
    drawPoint(cr, x, pointWidth, top + height, top + height - pointLength,
              i % 2 ? PointCream : PointRed);
  }

  // Checkers stacked from the board's edge towards the middle.
  const double r = pointWidth / 2 - 0.5;
  for (int k = 0; k < 3; ++k)
    drawChecker(cr, left + pointWidth * 0.5, top + height - r - 1 - 2 * r * k, r,
                CheckerLight);
  for (int k = 0; k < 2; ++k)
    drawChecker(cr, left + pointWidth * 4.5, top + r + 1 + 2 * r * k, r,
                CheckerDark);
  drawChecker(cr, left + pointWidth * 5.5, top + r + 1, r, CheckerLight);
  drawChecker(cr, left + pointWidth * 3.5, top + height - r - 1, r, CheckerDark);

  // The pair of dice just thrown, in the middle.
  drawDie(cr, 56, 66, 22, -0.28, 5);
  drawDie(cr, 82, 58, 22, 0.21, 3);
}

void drawIcon(cairo_t* cr) {
  const double size = 128;
  drawWoodFrame(cr, size, 22);
  const double inset = 11;
  cairo_save(cr);
  roundedRect(cr, inset, inset, size - 2 * inset, size - 2 * inset, 13);
  cairo_clip(cr);
  drawFelt(cr, inset, inset, size - 2 * inset, size - 2 * inset);
  // One broad point rising from the bottom edge behind the checker.
  drawPoint(cr, 22, 44, size - inset, 30, PointRed);
  cairo_restore(cr);
  drawChecker(cr, 46, 80, 27, CheckerLight);
  drawDie(cr, 88, 44, 38, 0.26, 5);
}

bool writePng(const std::string& path, void (*draw)(cairo_t*), int size) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  // The drawings are made for 128 x 128.
  cairo_scale(cr, size / 128.0, size / 128.0);
  draw(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) ==
                  CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool writeSvg(const std::string& path, void (*draw)(cairo_t*)) {
  cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), 128, 128);
  // Icon themes measure in pixels, not in cairo's default points.
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// Creates `path` and its missing parents below `folder`.
void makeFolders(const std::string& folder, const std::string& path) {
  for (std::size_t i = folder.size() + 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "data";
  struct Picture {
    std::string name;
    void (*draw)(cairo_t*);
    int size;  // 0: a vector drawing
  };
  const std::string themed = "icons/hicolor/";
  const std::string iconName = std::string("/apps/") + NUVRA_APP_ID;
  std::vector<Picture> pictures = {{"about.png", drawAbout, 128},
                                   {"nuvra.png", drawIcon, 128}};
  for (int size : {48, 64, 128, 256}) {
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    pictures.push_back({themed + dims + iconName + ".png", drawIcon, size});
  }
  pictures.push_back({themed + "scalable" + iconName + ".svg", drawIcon, 0});

  for (const Picture& p : pictures) {
    const std::string path = folder + "/" + p.name;
    makeFolders(folder, path.substr(0, path.rfind('/')));
    const bool ok = p.size ? writePng(path, p.draw, p.size) : writeSvg(path, p.draw);
    if (!ok) {
      std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("wrote %s\n", path.c_str());
  }
  return 0;
}
