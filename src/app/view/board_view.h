// The one board view: geometry, colours and prepared images.
#pragma once

#include <cstdint>

#include "app/view/images.h"

namespace nuvra::app {

struct BoardView {
  // Geometry, computed by layoutBoard.
  std::int32_t boardLength;
  std::int32_t boardBreadth;
  std::int32_t cell;
  std::int32_t lengthMargin;
  std::int32_t breadthMargin;
  std::int32_t spotRadius;
  std::uint8_t spacious;
  // Thickness of the band of point numbers beyond each row's bases, in
  // pixels; 0 when the numbers are not shown.
  std::int32_t numberBand;
  // Colours, drawing state and prepared images, built by rebuildBoardView.
  BoardImages images;
};

extern BoardView boardView;

}  // namespace nuvra::app
