// Painting speed: one whole paint of a middle-game position, with and
// without the point numbers, and one rebuild of the board view, at a
// 480 x 536 client area.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>

#include "app/view/board_view.h"
#include "app/view/colours.h"
#include "app/view/layout.h"
#include "app/view/paint.h"
#include "app/session/session.h"
#include "app/shell/globals.h"
#include "core/rules/flow.h"
#include "platform/cairo/cairo_canvas.h"
#include "common/layers.h"

namespace {

Session benchGame;

void setUpView(bool vertical) {
  viewOptions = {1, static_cast<std::uint8_t>(vertical), 0, 1, 1, 1, SchemeWood};
  applyColourScheme(viewOptions.colourScheme);
  rebuildBoardView(480, 536);
}

// Both sides spread over the board, a checker on the bar, a stack of seven
// with its count, the dice half used, the cube owned, a status text and
// the caret.
void setUpMiddleGame() {
  Session& g = benchGame;
  Position& p = g.match.current;
  p = Position{};
  const int points[26] = {0, -2, 0, 0, 2, 2, 7, 0, 2, 0, 0, 0, -4, 1, 0,
                          0, 0, -3, 0, -3, -2, 0, -1, 0, 0, 1};
  for (int i = 0; i < 26; ++i) p.points[i] = static_cast<std::int16_t>(points[i]);
  p.borneOff[1] = 0;
  setSideToMove(p, 1);
  p.dice[0] = -5;
  p.dice[1] = -3;
  p.cube = -2;
  g.match.turnStart = p;
  g.match.state = StateMoving1;
  g.match.moveStep = 1;
  g.caret = 12;
  const char16_t status[] = u"Your move";
  std::memcpy(g.statusText, status, sizeof status);
  g.match.options.cubeInUse = 1;
}

void BM_PaintMiddleGame(benchmark::State& state) {
  pointNumbersShown = state.range(1) != 0;
  setUpView(state.range(0) != 0);
  setUpMiddleGame();
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 480, 536);
  cairo_t* cr = cairo_create(window);
  CairoCanvas canvas(cr);
  cairo_destroy(cr);
  for (auto _ : state) paintBoard(benchGame, &canvas);
  cairo_surface_destroy(window);
  releaseBoardView();
  pointNumbersShown = false;
}
BENCHMARK(BM_PaintMiddleGame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"vertical", "numbers"})
    ->Unit(benchmark::kMicrosecond);

void BM_RebuildBoardView(benchmark::State& state) {
  setUpView(state.range(0) != 0);
  for (auto _ : state) rebuildBoardView(480, 536);
  releaseBoardView();
}
BENCHMARK(BM_RebuildBoardView)->Arg(0)->Arg(1)->ArgName("vertical")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
