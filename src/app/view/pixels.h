// Exact pixel operations on the board's images.
//
// Every image is an opaque ARGB32 cairo image surface; these functions work
// on its pixel data directly, clip every rectangle to both images and leave
// the surface marked as changed.
#pragma once

#include <cstdint>

#include "app/view/images.h"

// A new w x h image, opaque black (sizes below 1 are taken as 1).
cairo_surface_t* newImage(int w, int h);
void freeImage(cairo_surface_t*& image);
int imageWidth(cairo_surface_t* image);
int imageHeight(cairo_surface_t* image);

void fillImage(cairo_surface_t* image, Colour colour);
// The colour of pixel (x, y); black outside the image.
Colour pixelAt(cairo_surface_t* image, int x, int y);

// Copies the w x h rectangle at (sx, sy) of `src` to (dx, dy) of `dst`.
void copyPixels(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src, int sx,
                int sy, int w, int h);
// The whole of `src` to (dx, dy), mirrored left to right and/or top to
// bottom.
void copyMirrored(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src,
                  bool mirrorX, bool mirrorY);
// Each destination pixel ANDed with the source pixel.
void andPixels(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src, int sx,
               int sy, int w, int h);
// Like copyPixels, but source pixels of exactly black are skipped.
void copyTransparent(cairo_surface_t* dst, int dx, int dy, cairo_surface_t* src,
                     int sx, int sy, int w, int h);
// Shrinks `src` by an integer factor into `dst`, each destination pixel the
// mean of its factor x factor block.
void reduceImage(cairo_surface_t* dst, cairo_surface_t* src, int factor);
// Scales the whole of `src` to the whole of `dst` with a smoothing filter.
void stretchImage(cairo_surface_t* dst, cairo_surface_t* src);
