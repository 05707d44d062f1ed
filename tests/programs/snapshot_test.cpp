// nuvra-engine's snapshot command: the picture it draws, what it refuses,
// and how it writes the file.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "app/shell/globals.h"
#include "app/view/board_view.h"
#include "app/view/colours.h"
#include "app/view/layout.h"
#include "app/view/paint.h"
#include "app/view/pixels.h"
#include "common/fifo_rescue.h"
#include "common/file_size_limit.h"
#include "common/temp_folder.h"
#include "platform/cairo/cairo_canvas.h"
#include "platform/platform.h"
#include "programs/nuvra-engine/snapshot.h"
#include "common/layers.h"

namespace {

const char* const StartCounts =
    "--points=0,-2,0,0,0,0,5,0,3,0,0,0,-5,5,0,0,0,-3,0,-5,0,0,0,0,2,0";

std::string snapshotPath(const char* name) {
  return std::string(NUVRA_BINARY_DIR) + "/" + name;
}

// The picture in the PNG file at `path`; null when it cannot be read.
std::unique_ptr<Image> readPng(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return nullptr;
  }
  return std::make_unique<CairoImage>(png);
}

TEST(Snapshot, DrawsThePositionWithTheViewOptionsAndPutsThemBack) {
  const std::string out = snapshotPath("snapshot_test.png");
  std::remove(out.c_str());
  const ViewOptions view = viewOptions;
  const ClientRect rect = clientRect;
  std::ostringstream answer;
  const int rc = runSnapshot({"snapshot", out, StartCounts, "--scheme=wood", "--vertical",
                              "--size=268x300", "--dice=6,5", "--side=0", "--spots",
                              "--status=Your_move", "--seed=4"},
                             answer);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(answer.str().rfind("ok ", 0), 0u) << answer.str();
  const std::unique_ptr<Image> png = readPng(out);
  ASSERT_TRUE(png);
  EXPECT_EQ(imageWidth(png.get()), 268);
  EXPECT_EQ(imageHeight(png.get()), 300);
  EXPECT_EQ(pixelAt(png.get(), 0, 0), rgb(220, 190, 150));  // Wood's margin
  // Vertical: the bar runs across the middle of the picture.
  EXPECT_EQ(pixelAt(png.get(), 3 * 268 / 4, 150), rgb(220, 190, 150));
  EXPECT_EQ(std::memcmp(&viewOptions, &view, sizeof view), 0);
  EXPECT_EQ(clientRect.right, rect.right);
  EXPECT_EQ(clientRect.bottom, rect.bottom);
  EXPECT_EQ(boardView.images.frameImage, nullptr);
}

TEST(Snapshot, RefusesBadRequestsWithoutWriting) {
  const std::string out = snapshotPath("snapshot_refused.png");
  const EngineArgs cases[] = {
      {"snapshot"},
      {"snapshot", out},
      {"snapshot", out, StartCounts, "--dice=7,1"},
      {"snapshot", out, StartCounts, "--dice=3"},
      {"snapshot", out, StartCounts, "--size=0x0"},
      {"snapshot", out, StartCounts, "--size=100000x100000"},
      {"snapshot", out, StartCounts, "--scheme=purple"},
      {"snapshot", out, StartCounts, "--side=2"},
      {"snapshot", out, StartCounts, "--frobnicate"},
      {"snapshot", out, "--points=1,2,3"},
      {"snapshot", out, "--points=0,-16,0,0,0,0,5,0,3,0,0,0,-5,5,0,0,0,0,0,0,0,0,0,0,2,0"},
      {"snapshot", out, "--points=0,-2,0,0,0,0,5,0,3,0,0,0,-5,5,0,0,0,-3,0,-5,0,0,0,0,9,0"},
      {"snapshot", out, "--points=3,-2,0,0,0,0,5,0,3,0,0,0,-5,5,0,0,0,-3,0,-5,0,0,0,0,2,0"},
      {"snapshot", out, "--points=0,-2,0,0,0,0,5,0,3,0,0,0,-5,5,0,0,0,-3,0,-5,0,0,0,0,2,x"},
      {"snapshot", out, "not-an-id"},
      {"snapshot", out, "4HPwATDgc/ABMA", StartCounts},
      // Places far outside any picture would overflow the painter's sums.
      {"snapshot", out, StartCounts, "--cube-moving=2147483647,7"},
      {"snapshot", out, StartCounts, "--marker=2147483647,2147483647"},
      {"snapshot", out, StartCounts, "--moving=-2147483648,5"},
      {"snapshot", out, StartCounts, "--moving=5,8193"},
      {"snapshot", out, StartCounts, "--marker=26,1"},
      {"snapshot", out, StartCounts, "--marker=3,16"},
  };
  for (const EngineArgs& args : cases) {
    std::remove(out.c_str());
    std::ostringstream answer;
    EXPECT_EQ(runSnapshot(args, answer), 2) << args.back();
    EXPECT_EQ(answer.str().rfind("error: ", 0), 0u) << answer.str();
    EXPECT_FALSE(platform::pathExists(out)) << args.back();
  }
}

// nuvra-engine snapshot draws with or without the numbers and leaves the
// program's own setting as it was.
TEST(Snapshot, DrawsPointNumbersOnRequest) {
  const std::string out = snapshotPath("snapshot_numbers.png");
  const bool before = pointNumbersShown;
  Colour middle[2];
  for (bool numbers : {false, true}) {
    std::remove(out.c_str());
    EngineArgs args = {"snapshot", out, StartCounts, "--size=480x536", "--side=1"};
    if (numbers) args.push_back("--numbers");
    std::ostringstream answer;
    ASSERT_EQ(runSnapshot(args, answer), 0) << answer.str();
    const std::unique_ptr<Image> png = readPng(out);
    ASSERT_TRUE(png);
    // Count the pixels of the margin above the top row that are not the
    // margin's colour.
    int ink = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 480; ++x) ink += pixelAt(png.get(), x, y) != rgb(16, 140, 16);
    middle[numbers] = static_cast<Colour>(ink);
    EXPECT_EQ(pointNumbersShown, before);
  }
  EXPECT_EQ(middle[0], 0u);
  EXPECT_GT(middle[1], 24u * 10);
}

// The picture is written as the other files are: only over a regular file
// (a FIFO would block for ever), and whole or not at all (a full disk
// leaves the picture that was there).
TEST(Snapshot, WritesOnlyWholePicturesOverRegularFiles) {
  const std::string folder = makeTempFolder("/tmp/nuvra-snapshot-");
  const std::string fifo = folder + "/fifo.png";
  ASSERT_TRUE(makeFifo(fifo));
  ASSERT_EQ(symlink("/dev/null", (folder + "/null.png").c_str()), 0);
  for (const std::string& target : {fifo, folder + "/null.png", folder}) {
    SCOPED_TRACE(target);
    FifoRescue rescue(fifo);
    std::ostringstream answer;
    EXPECT_EQ(runSnapshot({"snapshot", target, StartCounts}, answer), 1);
    EXPECT_EQ(answer.str(), "error: " + target + " is not a regular file; it is not replaced\n");
    EXPECT_FALSE(rescue.rescued());
  }
  EXPECT_TRUE(isFifo(fifo));

  const std::string picture = folder + "/board.png";
  std::ostringstream first;
  ASSERT_EQ(runSnapshot({"snapshot", picture, StartCounts, "--size=200x220"}, first), 0) << first.str();
  const std::string before = readWhole(picture);
  {
    FileSizeLimit full(1000);  // far less than a picture
    std::ostringstream answer;
    EXPECT_EQ(runSnapshot({"snapshot", picture, StartCounts, "--size=300x320"}, answer), 1);
    EXPECT_EQ(answer.str().rfind("error: cannot write ", 0), 0u) << answer.str();
  }
  EXPECT_EQ(readWhole(picture), before);
  EXPECT_EQ(platform::removeStaleTemporaryFiles(folder), 0);  // nothing left behind
  removeTree(folder);
}

}  // namespace
