// The cairo canvas: colours land in the pixels the painter reads, text
// turns the right way, clipping holds, and images copy and scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/canvas.h"
#include "common/layers.h"

namespace {

constexpr Colour Black = rgb(0, 0, 0);

// An opaque black image of w x h.
std::unique_ptr<Image> blank(int w, int h) {
  std::unique_ptr<Image> image = createImage(w, h);
  image->beginPixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->row(y)[x] = 0xFF000000u;
  image->endPixels();
  return image;
}

Colour at(Image& image, int x, int y) {
  image.beginPixels();
  return image.row(y)[x] & 0xFFFFFFu;
}

// The bounding box of the pixels that are not black.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink inkOf(Image& image) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (at(image, x, y) != Black) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

TEST(CairoCanvas, ShapesLandInThePixelsInTheirColours) {
  // Distinct channels show whether red, green and blue keep their places.
  const Colour fill = rgb(200, 120, 40), outline = rgb(30, 60, 250);
  std::unique_ptr<Image> image = blank(40, 40);
  std::unique_ptr<Canvas> canvas = canvasOn(*image);
  canvas->fillRect(2, 2, 6, 6, fill);
  EXPECT_EQ(at(*image, 2, 2), fill);
  EXPECT_EQ(at(*image, 7, 7), fill);
  EXPECT_EQ(at(*image, 8, 8), Black);  // the far edges are exclusive
  canvas->circle(25, 25, 8.5, fill, outline);
  EXPECT_EQ(at(*image, 25, 25), fill);
  // The rim is the outline's, a pixel wide and smoothed into the fill.
  const Colour rim = at(*image, 25, 16);
  EXPECT_GT(blueOf(rim), 200);
  EXPECT_LT(redOf(rim), 100);
  const Point triangle[3] = {{10.5, 30.5}, {20.5, 30.5}, {15.5, 38.5}};
  canvas->polygon(triangle, 3, fill, outline);
  EXPECT_EQ(at(*image, 15, 33), fill);
  EXPECT_EQ(at(*image, 15, 30), outline);
  canvas->fillRoundedBox(30, 2, 38, 10, 1.5, outline);
  EXPECT_EQ(at(*image, 34, 6), outline);
  EXPECT_NE(at(*image, 30, 2), outline);  // the corner is rounded off
}

TEST(CairoCanvas, PixelsWrittenDirectlyAreCopiedOut) {
  std::unique_ptr<Image> source = blank(8, 8);
  source->beginPixels();
  source->row(3)[5] = 0xFF000000u | rgb(1, 2, 3);
  source->endPixels();
  std::unique_ptr<Image> target = blank(8, 8);
  canvasOn(*target)->copyImage(*source, 6, 8);
  EXPECT_EQ(at(*target, 5, 3), rgb(1, 2, 3));
  // Only the area asked for is replaced.
  canvasOn(*source)->fillRect(0, 0, 8, 8, rgb(9, 9, 9));
  canvasOn(*target)->copyImage(*source, 6, 8);
  EXPECT_EQ(at(*target, 5, 7), rgb(9, 9, 9));
  EXPECT_EQ(at(*target, 6, 0), Black);
}

TEST(CairoCanvas, ScalingCoversTheWholeTarget) {
  std::unique_ptr<Image> source = blank(2, 2);
  canvasOn(*source)->fillRect(0, 0, 2, 2, rgb(250, 10, 10));
  std::unique_ptr<Image> target = blank(9, 7);
  canvasOn(*target)->drawScaled(*source, 9, 7);
  for (int y : {0, 3, 6})
    for (int x : {0, 4, 8}) EXPECT_EQ(at(*target, x, y), rgb(250, 10, 10)) << x << "," << y;
}

TEST(CairoCanvas, ClipKeepsDrawingInsideUntilItEnds) {
  std::unique_ptr<Image> image = blank(20, 20);
  std::unique_ptr<Canvas> canvas = canvasOn(*image);
  const Point square[4] = {{5, 5}, {10, 5}, {10, 10}, {5, 10}};
  canvas->clipToPolygon(square, 4);
  canvas->fillRect(0, 0, 20, 20, rgb(255, 255, 255));
  EXPECT_EQ(at(*image, 7, 7), rgb(255, 255, 255));
  EXPECT_EQ(at(*image, 2, 2), Black);
  EXPECT_EQ(at(*image, 12, 7), Black);
  canvas->endClip();
  canvas->fillRect(0, 0, 20, 20, rgb(255, 255, 255));
  EXPECT_EQ(at(*image, 2, 2), rgb(255, 255, 255));
}

TEST(CairoCanvas, TextIsMeasuredAndTurnedAboutItsPoint) {
  // A line of text drawn at the middle of the image: along the x axis, or
  // a quarter turn either way, when it lies across the y axis on the side
  // its top faces.
  struct Case {
    TextTurn turn;
    bool upright;             // taller than wide
    int leftOf, rightOf;      // the ink lies left of / right of the middle (1), or across it (0)
    int above, below;         // the ink lies above / below the middle (1), or across it (0)
  } cases[] = {
      {TextTurn::None, false, 0, 1, 0, 1},
      {TextTurn::Clockwise, true, 1, 0, 0, 1},
      {TextTurn::Anticlockwise, true, 0, 1, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.turn));
    std::unique_ptr<Image> image = blank(120, 120);
    std::unique_ptr<Canvas> canvas = canvasOn(*image);
    std::unique_ptr<Text> text = canvas->newText(true);
    text->setFont("Sans", 16);
    text->setText("8888", -1);
    const TextBox logical = text->logicalBox();
    const TextBox ink = text->inkBox();
    EXPECT_GT(logical.width, logical.height);
    EXPECT_GT(ink.width, 0);
    EXPECT_LE(ink.height, logical.height);
    canvas->drawText(*text, 60, 60, k.turn, 0, 0, rgb(255, 255, 255));
    const Ink drawn = inkOf(*image);
    ASSERT_GE(drawn.right, 0) << "no ink";
    const int w = drawn.right - drawn.left + 1, h = drawn.bottom - drawn.top + 1;
    EXPECT_EQ(h > w, k.upright);
    if (k.leftOf) {
      EXPECT_LT(drawn.right, 60);
    }
    if (k.rightOf) {
      EXPECT_GE(drawn.left, 60);
    }
    if (k.above) {
      EXPECT_LT(drawn.bottom, 60);
    }
    if (k.below) {
      EXPECT_GE(drawn.top, 60);
    }
  }
}

}  // namespace
