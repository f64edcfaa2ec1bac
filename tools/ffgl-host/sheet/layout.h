// The contact sheet's picture: cells in a grid, each under a strip with its label.
#pragma once

#include <string>
#include <vector>

#include "tools/ffgl-host/shared/render_pixels.h"

namespace ffgl_host {

struct SheetCell {
  std::string label;
  VideoFrame picture;  // all cells of a sheet have the same size
};

struct SheetGeometry {
  int columns = 1;
  int rows = 1;
  int labelHeight = 0;  // the strip above each cell
  int gap = 0;          // between cells and around the sheet
  int labelScale = 1;
};

// Up to five columns, as few rows as that allows; labels scaled to the cell size.
SheetGeometry sheetGeometry(std::size_t cellCount, std::uint32_t cellWidth, std::uint32_t cellHeight);

// The whole sheet, cells in reading order.
VideoFrame composeSheet(const std::vector<SheetCell>& cells, const SheetGeometry& geometry);

}  // namespace ffgl_host
