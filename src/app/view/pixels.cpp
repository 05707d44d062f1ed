// Exact pixel operations on the board's images.
#include "app/view/pixels.h"

#include <algorithm>
#include <cstring>

namespace nuvra::app {

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

// Clips a w x h copy from (sx, sy) of a source of sw x sh to (dx, dy) of a
// destination of dw x dh; false when nothing is left.
bool clip(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int dw, int dh, int sw,
          int sh) {
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, sw - sx, dw - dx});
  h = std::min({h, sh - sy, dh - dy});
  return w > 0 && h > 0;
}

template <typename Op>
void combine(Image* dst, int dx, int dy, Image* src, int sx, int sy,
             int w, int h, Op op) {
  if (!dst || !src) return;
  if (!clip(dx, dy, sx, sy, w, h, imageWidth(dst), imageHeight(dst), imageWidth(src),
            imageHeight(src)))
    return;
  dst->beginPixels();
  src->beginPixels();
  std::uint32_t* d = dst->row(dy) + dx;
  const std::uint32_t* s = src->row(sy) + sx;
  const long dstStep = dst->stride();
  const long srcStep = src->stride();
  for (int r = 0; r < h; ++r, d += dstStep, s += srcStep) op(d, s, w);
  dst->endPixels();
}

}  // namespace

Image* newImage(int w, int h) {
  Image* image = createImage(w, h).release();
  fillImage(image, 0);
  return image;
}

void freeImage(Image*& image) {
  delete image;
  image = nullptr;
}

int imageWidth(Image* image) { return image ? image->width() : 0; }

int imageHeight(Image* image) { return image ? image->height() : 0; }

void fillImage(Image* image, Colour colour) {
  if (!image) return;
  image->beginPixels();
  const std::uint32_t p = Opaque | colour;
  const int w = imageWidth(image);
  for (int y = 0; y < imageHeight(image); ++y) std::fill_n(image->row(y), w, p);
  image->endPixels();
}

Colour pixelAt(Image* image, int x, int y) {
  if (!image || x < 0 || y < 0 || x >= imageWidth(image) || y >= imageHeight(image))
    return 0;
  image->beginPixels();
  return image->row(y)[x] & 0xFFFFFFu;
}

void copyPixels(Image* dst, int dx, int dy, Image* src, int sx,
                int sy, int w, int h) {
  combine(dst, dx, dy, src, sx, sy, w, h,
          [](std::uint32_t* d, const std::uint32_t* s, int n) {
            std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof *d);
          });
}

void andPixels(Image* dst, int dx, int dy, Image* src, int sx,
               int sy, int w, int h) {
  // Both pixels are opaque, so the alpha byte survives the AND.
  combine(dst, dx, dy, src, sx, sy, w, h,
          [](std::uint32_t* d, const std::uint32_t* s, int n) {
            for (int i = 0; i < n; ++i) d[i] &= s[i];
          });
}

void copyTransparent(Image* dst, int dx, int dy, Image* src,
                     int sx, int sy, int w, int h) {
  combine(dst, dx, dy, src, sx, sy, w, h,
          [](std::uint32_t* d, const std::uint32_t* s, int n) {
            for (int i = 0; i < n; ++i)
              if (s[i] & 0xFFFFFFu) d[i] = s[i];
          });
}

void copyMirrored(Image* dst, int dx, int dy, Image* src,
                  bool mirrorX, bool mirrorY) {
  if (!dst || !src) return;
  const int sw = imageWidth(src), sh = imageHeight(src);
  const int dw = imageWidth(dst), dh = imageHeight(dst);
  dst->beginPixels();
  src->beginPixels();
  for (int r = 0; r < sh; ++r) {
    const int y = dy + r;
    if (y < 0 || y >= dh) continue;
    const std::uint32_t* s = src->row(mirrorY ? sh - 1 - r : r);
    std::uint32_t* d = dst->row(y);
    for (int i = 0; i < sw; ++i) {
      const int x = dx + i;
      if (x >= 0 && x < dw) d[x] = s[mirrorX ? sw - 1 - i : i];
    }
  }
  dst->endPixels();
}

void reduceImage(Image* dst, Image* src, int factor) {
  if (!dst || !src || factor < 1) return;
  const int w = std::min(imageWidth(dst), imageWidth(src) / factor);
  const int h = std::min(imageHeight(dst), imageHeight(src) / factor);
  const unsigned n = static_cast<unsigned>(factor * factor);
  dst->beginPixels();
  src->beginPixels();
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = dst->row(y);
    for (int x = 0; x < w; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int r = 0; r < factor; ++r) {
        const std::uint32_t* s = src->row(y * factor + r) + x * factor;
        for (int i = 0; i < factor; ++i) {
          sum[0] += (s[i] >> 16) & 255;
          sum[1] += (s[i] >> 8) & 255;
          sum[2] += s[i] & 255;
        }
      }
      d[x] = Opaque | rgb(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                          static_cast<int>(sum[2] / n));
    }
  }
  dst->endPixels();
}

void stretchImage(Image* dst, Image* src) {
  if (!dst || !src) return;
  canvasOn(*dst)->drawScaled(*src, imageWidth(dst), imageHeight(dst));
}

}  // namespace nuvra::app
