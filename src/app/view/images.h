// Colours and prepared images of the board view.
//
// Every image has every pixel opaque, so that the painter can combine them
// with exact pixel operations on their data. Brushes and pens are plain
// drawing state: the colour a shape is filled or outlined with.
#pragma once

#include "platform/canvas.h"

namespace nuvra::app {
using namespace nuvra::platform;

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

  // The images and the frame's canvas and texts are owned here and
  // released by releaseBoardView.
  Image* pointImageA;
  Image* pointImageB;
  Image* checkerMask;
  Image* checkerWork;
  Image* p2Texture;
  Image* p1Texture;
  Image* boardImage;
  // The empty board with the point numbers in side 0's and in side 1's
  // own numbering; null while the numbers are not shown.
  Image* numberedBoard[2];
  Image* frameImage;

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

  // The frame image's canvas and what it carries between paints: the board
  // font (in its text), the turn of the board's text, the text colour and
  // the brush and pen currently selected.
  Canvas* frameCanvas;
  Text* frameText;
  TextTurn textTurn;
  // The point numbers' own smaller font (in a text of their own) and their
  // colour, chosen to read well on the margin.
  Text* numberText;
  Colour numberColour;
  Colour textColour;
  Brush selectedBrush;
  Pen selectedPen;
};

}  // namespace nuvra::app
