// Colours and prepared images of the board view.
//
// Every image is a cairo image surface in ARGB32 with every pixel opaque, so
// that the painter can combine them with exact pixel operations on their
// data. Brushes and pens are plain drawing state: the colour a shape is
// filled or outlined with.
#pragma once

#include <cstdint>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;

// An 8-bit-per-channel RGB colour as 0x00RRGGBB, the layout of an opaque
// cairo pixel without its alpha byte.
using Colour = std::uint32_t;

constexpr Colour rgb(int r, int g, int b) {
  return (static_cast<Colour>(r & 255) << 16) | (static_cast<Colour>(g & 255) << 8) |
         static_cast<Colour>(b & 255);
}
constexpr int redOf(Colour c) { return (c >> 16) & 255; }
constexpr int greenOf(Colour c) { return (c >> 8) & 255; }
constexpr int blueOf(Colour c) { return c & 255; }

// A solid fill.
struct Brush {
  Colour colour;
};

// A solid outline one pixel wide.
struct Pen {
  Colour colour;
};

struct BoardImages {
  Colour boardColour;
  Colour statusTextColour;
  Colour pointColourA;
  Colour pointColourB;
  Colour p2CheckerColour;
  Colour p2MarkColour;
  Colour p1CheckerColour;
  Colour p1MarkColour;
  Colour usedColour;
  Colour usedMarkColour;
  Colour cubeColour;
  Colour cubeTextColour;
  Colour backgroundColour;

  cairo_surface_t* pointImageA;
  cairo_surface_t* pointImageB;
  cairo_surface_t* checkerMask;
  cairo_surface_t* checkerWork;
  cairo_surface_t* p2Texture;
  cairo_surface_t* p1Texture;
  cairo_surface_t* boardImage;
  // The empty board with the point numbers in side 0's and in side 1's
  // own numbering; null while the numbers are not shown.
  cairo_surface_t* numberedBoard[2];
  cairo_surface_t* frameImage;

  Brush p2CheckerBrush;
  Brush p1CheckerBrush;
  Brush cubeBrush;
  Brush usedBrush;
  Brush p2MarkBrush;
  Brush p1MarkBrush;
  Brush usedMarkBrush;
  Pen p2CheckerPen;
  Pen p1CheckerPen;
  Pen usedPen;
  Pen cubePen;
  Pen p2MarkPen;
  Pen p1MarkPen;
  Pen usedMarkPen;

  // The frame image's drawing surface and what it carries between paints:
  // the board font (in the layout), its turn in tenths of a degree, the
  // text colour and the brush and pen currently selected.
  cairo_t* frameContext;
  PangoLayout* frameText;
  int fontEscapement;
  // The point numbers' own smaller font (in a layout of their own) and
  // their colour, chosen to read well on the margin.
  PangoLayout* numberText;
  Colour numberColour;
  Colour textColour;
  Brush selectedBrush;
  Pen selectedPen;
};
