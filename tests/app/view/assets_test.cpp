// The sound cues and pictures that ship in the program folder.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/session/animation.h"
#include "platform/platform.h"
#include "platform/control.h"
#include "common/layers.h"

namespace {

// The result is empty both for a file that cannot be opened and for one with no bytes, so callers
// notice a missing file only by checking the size or content they get back.
std::vector<unsigned char> readAll(const std::string& path) {
  std::vector<unsigned char> bytes;
  platform::File f = platform::openForRead(path);
  if (f == platform::InvalidFile) return bytes;
  unsigned char buffer[4096];
  long n;
  // A count of zero or below ends the loop. Only the n bytes just read are appended, since the
  // rest of the buffer may hold data from the round before.
  while ((n = platform::readBytes(f, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  platform::closeFile(f);
  return bytes;
}

// Builds a little-endian number by starting at the highest byte and shifting down to the lowest:
// the bytes 44 AC 00 00 (hex) give AC44, or 44100. There is no bounds check, so at + size must not
// pass the end of b, and size may be at most 4.
std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

TEST(Assets, CuesAreShortAudibleMonoPcmWaves) {
  for (const char* cue : {CuePiece, CueDice, CueCube}) {
    SCOPED_TRACE(cue);
    const std::vector<unsigned char> b = readAll(platform::programFolder() + cue);
    // A plain wave header takes 44 bytes: 12 for RIFF, 24 for the format chunk, 8 for the data
    // chunk's head. The fixed offsets below are read unchecked, so a shorter file has to stop the
    // test here.
    ASSERT_GE(b.size(), 44u);
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    ASSERT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    // The RIFF length leaves out its own tag and length field, hence the 8.
    EXPECT_EQ(le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(le(b, 20, 2), 1u);  // PCM
    EXPECT_EQ(le(b, 22, 2), 1u);  // mono
    const std::uint32_t rate = le(b, 24, 4);
    const std::uint32_t bits = le(b, 34, 2);
    EXPECT_TRUE(bits == 8 || bits == 16);
    // Bytes per second. One channel needs no further factor: 22050 samples of 16 bits make 44100.
    EXPECT_EQ(le(b, 28, 4), rate * bits / 8);
    // The data chunk starts at 36 only if the format chunk has its plain 16-byte body and no other
    // chunk lies between. The length at 40 means nothing otherwise.
    ASSERT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const std::uint32_t dataBytes = le(b, 40, 4);
    ASSERT_EQ(dataBytes, b.size() - 44);

    const double seconds = dataBytes / (rate * bits / 8.0);
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 1.0);
    if (bits == 16) {
      int peak = 0;
      for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
        // The cast restores the sign, so FFFF (hex) counts as -1 and not 65535. Holding it in an
        // int keeps abs(-32768) in range.
        const int v = static_cast<std::int16_t>(le(b, i, 2));
        peak = std::max(peak, std::abs(v));
      }
      // Loud enough to hear, with headroom left.
      EXPECT_GT(peak, 8000);
      // A sample at full scale fails, as it may have been clipped.
      EXPECT_LT(peak, 32767);
    }
  }
}

TEST(Assets, PicturesAreSquarePngsOfTheDialogSize) {
  for (const char* name : {"about.png", "nuvra.png"}) {
    SCOPED_TRACE(name);
    const std::string path =
        platform::nativePath(platform::programFolder() + "\\" + name);
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo hands back a surface object even when loading fails, so the status is what tells, not
    // a null pointer.
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 128);
    EXPECT_EQ(cairo_image_surface_get_height(s), 128);
    cairo_surface_destroy(s);
  }
}

// The mean colour of each cell of a 4 x 4 grid over a square ARGB32 image.
std::vector<double> cellMeans(cairo_surface_t* s) {
  const int size = cairo_image_surface_get_width(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  std::vector<double> means(4 * 4 * 4, 0.0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Multiplying before dividing gives the quarter: in a 128 pixel image, x = 70 and y = 40
      // fall in column 2 of row 1, which is cell 6.
      const int cell = (y * 4 / size) * 4 + x * 4 / size;
      // Rows are found by the stride, because cairo may pad them beyond 4 bytes a pixel.
      for (int c = 0; c < 4; ++c) means[cell * 4 + c] += data[y * stride + x * 4 + c];
    }
  // Exact only if the size divides by 4, as all sizes used here do: 48 gives 12 x 12 = 144 pixels
  // a cell.
  const double perCell = (size / 4.0) * (size / 4.0);
  for (double& m : means) m /= perCell;
  return means;
}

TEST(Assets, ThemeIconsAreTheWindowIconAtEverySize) {
  cairo_surface_t* window = cairo_image_surface_create_from_png(
      platform::nativePath(platform::programFolder() + "\\nuvra.png").c_str());
  ASSERT_EQ(cairo_surface_status(window), CAIRO_STATUS_SUCCESS);
  const std::vector<double> expected = cellMeans(window);
  const std::string themed = std::string(NUVRA_SOURCE_DIR) + "/data/icons/hicolor/";
  for (int size : {48, 64, 128, 256}) {
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    const std::string path = themed + dims + "/apps/" NUVRA_APP_ID ".png";
    SCOPED_TRACE(path);
    cairo_surface_t* icon = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(icon), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(icon), size);
    EXPECT_EQ(cairo_image_surface_get_height(icon), size);
    // The EXPECTs above do not end the test, and cellMeans takes the width for both directions. An
    // icon with fewer rows than columns would be read past its end.
    if (cairo_image_surface_get_width(icon) == size && cairo_image_surface_get_height(icon) == size) {
      // Drawn from the one picture: each part of the icon keeps its colour.
      const std::vector<double> got = cellMeans(icon);
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 6.0) << "channel " << i;
    }
    cairo_surface_destroy(icon);
  }
  cairo_surface_destroy(window);
  const std::vector<unsigned char> bytes = readAll(themed + "scalable/apps/" NUVRA_APP_ID ".svg");
  const std::string svg(bytes.begin(), bytes.end());
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 128 128\""), std::string::npos);
}

}  // namespace
