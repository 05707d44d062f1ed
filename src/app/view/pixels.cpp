// Exact pixel operations on the board's images.
#include "app/view/pixels.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

std::uint32_t* rowOf(cairo_surface_t* image, int y) {
  unsigned char* data = cairo_image_surface_get_data(image);
  return reinterpret_cast<std::uint32_t*>(data + static_cast<long>(y) *
                                                     cairo_image_surface_get_stride(image));
}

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
void combine(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src, int sx, int sy,
             int w, int h, Op op) {
  if (!dst || !src) return;
  if (!clip(dx, dy, sx, sy, w, h, imageWidth(dst), imageHeight(dst), imageWidth(src),
            imageHeight(src)))
    return;
  cairo_surface_flush(dst);
  cairo_surface_flush(src);
  std::uint32_t* d = rowOf(dst, dy) + dx;
  const std::uint32_t* s = rowOf(src, sy) + sx;
  const long dstStep = cairo_image_surface_get_stride(dst) / 4;
  const long srcStep = cairo_image_surface_get_stride(src) / 4;
  for (int r = 0; r < h; ++r, d += dstStep, s += srcStep) op(d, s, w);
  cairo_surface_mark_dirty(dst);
}

}  // namespace

cairo_surface_t* newImage(int w, int h) {
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
  fillImage(image, 0);
  return image;
}

void freeImage(cairo_surface_t*& image) {
  if (image) cairo_surface_destroy(image);
  image = nullptr;
}

int imageWidth(cairo_surface_t* image) {
  return image ? cairo_image_surface_get_width(image) : 0;
}

int imageHeight(cairo_surface_t* image) {
  return image ? cairo_image_surface_get_height(image) : 0;
}

void fillImage(cairo_surface_t* image, Colour colour) {
  if (!image) return;
  cairo_surface_flush(image);
  const std::uint32_t p = Opaque | colour;
  const int w = imageWidth(image);
  for (int y = 0; y < imageHeight(image); ++y) std::fill_n(rowOf(image, y), w, p);
  cairo_surface_mark_dirty(image);
}

Colour pixelAt(cairo_surface_t* image, int x, int y) {
  if (!image || x < 0 || y < 0 || x >= imageWidth(image) || y >= imageHeight(image))
    return 0;
  cairo_surface_flush(image);
  return rowOf(image, y)[x] & 0xFFFFFFu;
}

void copyPixels(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src, int sx,
                int sy, int w, int h) {
  combine(dst, dx, dy, src, sx, sy, w, h,
          [](std::uint32_t* d, const std::uint32_t* s, int n) {
            std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof *d);
          });
}

void andPixels(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src, int sx,
               int sy, int w, int h) {
  // Both pixels are opaque, so the alpha byte survives the AND.
  combine(dst, dx, dy, src, sx, sy, w, h,
          [](std::uint32_t* d, const std::uint32_t* s, int n) {
            for (int i = 0; i < n; ++i) d[i] &= s[i];
          });
}

void copyTransparent(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src,
                     int sx, int sy, int w, int h) {
  combine(dst, dx, dy, src, sx, sy, w, h,
          [](std::uint32_t* d, const std::uint32_t* s, int n) {
            for (int i = 0; i < n; ++i)
              if (s[i] & 0xFFFFFFu) d[i] = s[i];
          });
}

void copyMirrored(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src,
                  bool mirrorX, bool mirrorY) {
  if (!dst || !src) return;
  const int sw = imageWidth(src), sh = imageHeight(src);
  const int dw = imageWidth(dst), dh = imageHeight(dst);
  cairo_surface_flush(dst);
  cairo_surface_flush(src);
  for (int r = 0; r < sh; ++r) {
    const int y = dy + r;
    if (y < 0 || y >= dh) continue;
    const std::uint32_t* s = rowOf(src, mirrorY ? sh - 1 - r : r);
    std::uint32_t* d = rowOf(dst, y);
    for (int i = 0; i < sw; ++i) {
      const int x = dx + i;
      if (x >= 0 && x < dw) d[x] = s[mirrorX ? sw - 1 - i : i];
    }
  }
  cairo_surface_mark_dirty(dst);
}

void reduceImage(cairo_surface_t* dst, cairo_surface_t* src, int factor) {
  if (!dst || !src || factor < 1) return;
  const int w = std::min(imageWidth(dst), imageWidth(src) / factor);
  const int h = std::min(imageHeight(dst), imageHeight(src) / factor);
  const unsigned n = static_cast<unsigned>(factor * factor);
  cairo_surface_flush(dst);
  cairo_surface_flush(src);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = rowOf(dst, y);
    for (int x = 0; x < w; ++x) {
      unsigned sum[3] = {0, 0, 0};
      for (int r = 0; r < factor; ++r) {
        const std::uint32_t* s = rowOf(src, y * factor + r) + x * factor;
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
  cairo_surface_mark_dirty(dst);
}

void stretchImage(cairo_surface_t* dst, cairo_surface_t* src) {
  if (!dst || !src) return;
  cairo_t* cr = cairo_create(dst);
  cairo_scale(cr, static_cast<double>(imageWidth(dst)) / imageWidth(src),
              static_cast<double>(imageHeight(dst)) / imageHeight(src));
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
}
