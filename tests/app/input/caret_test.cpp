// Where the caret goes when a person's turn starts.
#include <gtest/gtest.h>

#include <memory>

#include "common/fixtures.h"
#include "core/rules/flow.h"
#include "helpers.h"
#include "common/layers.h"

namespace {

TEST(Caret, StartsOnTheCheckerThatMovesFirst) {
  struct Case {
    const char* what;
    Position pos;
    int caret;
  };
  const Case cases[] = {
      {"a checker on the bar moves first", makePosition({{25, 1}, {13, 1}}, 0, 3, 1), 0},
      {"rearmost checker first", makePosition({{24, 1}, {13, 1}, {1, -2}}, 0, 3, 1), 24},
      {"all home: nearest to bearing off first", makePosition({{6, 1}, {2, 1}, {20, -2}}, 0, 3, 1),
       2},
      {"side 1's rearmost", makePosition({{1, -1}, {12, -1}, {24, 2}}, 1, 3, 1), 1},
  };
  auto g = std::make_unique<Session>();
  freshHumanGame(*g);
  for (const Case& c : cases) {
    g->caret = 13;
    moving(*g, c.pos);
    EXPECT_EQ(g->caret, c.caret) << c.what;
  }
}

}  // namespace
