// A 240 x 268 horizontal board in the classic colours for one test; the
// program's own view settings come back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "app/view/board_view.h"
#include "app/view/colours.h"
#include "app/view/layout.h"
#include "app/shell/globals.h"
#include "common/layers.h"

class SmallBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRect_ = clientRect;
    savedOptions_ = viewOptions;
    clientRect = {0, 0, 240, 268};
    viewOptions = {1, 0, 0, 0, 0, 1, SchemeClassic};
    applyColourScheme(SchemeClassic);
  }
  void TearDown() override {
    releaseBoardView();
    clientRect = savedRect_;
    viewOptions = savedOptions_;
  }

 private:
  ClientRect savedRect_;
  ViewOptions savedOptions_;
};
