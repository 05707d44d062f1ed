// Exact pixel operations on the board's images.
//
// Every image is opaque; these functions work on its pixel data directly,
// clip every rectangle to both images and leave the image marked as
// changed.
#pragma once

#include <cstdint>

#include "app/view/images.h"

namespace nuvra::app {

// A new w x h image, opaque black (sizes below 1 are taken as 1).
Image* newImage(int w, int h);
void freeImage(Image*& image);
int imageWidth(Image* image);
int imageHeight(Image* image);

void fillImage(Image* image, Colour colour);
// The colour of pixel (x, y); black outside the image.
Colour pixelAt(Image* image, int x, int y);

// Copies the w x h rectangle at (sx, sy) of `src` to (dx, dy) of `dst`.
void copyPixels(Image* dst, int dx, int dy, Image* src, int sx,
                int sy, int w, int h);
// The whole of `src` to (dx, dy), mirrored left to right and/or top to
// bottom.
void copyMirrored(Image* dst, int dx, int dy, Image* src,
                  bool mirrorX, bool mirrorY);
// Each destination pixel ANDed with the source pixel.
void andPixels(Image* dst, int dx, int dy, Image* src, int sx,
               int sy, int w, int h);
// Like copyPixels, but source pixels of exactly black are skipped.
void copyTransparent(Image* dst, int dx, int dy, Image* src,
                     int sx, int sy, int w, int h);
// Shrinks `src` by an integer factor into `dst`, each destination pixel the
// mean of its factor x factor block.
void reduceImage(Image* dst, Image* src, int factor);
// Scales the whole of `src` to the whole of `dst` with a smoothing filter.
void stretchImage(Image* dst, Image* src);

}  // namespace nuvra::app
