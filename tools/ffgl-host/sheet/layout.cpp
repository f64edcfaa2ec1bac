/*
 * Lays out and paints a contact sheet. sheetGeometry picks the grid and the label size from the
 * cell count and the cell size. composeSheet fills a grey canvas, then for each cell in reading
 * order paints a darker label strip, draws the label text, and copies the cell's rows below the
 * strip. composeSheet takes every cell's size from the first cell, so the caller passes pictures
 * of one size and a geometry made for that many cells.
 */
#include "tools/ffgl-host/sheet/layout.h"

#include <algorithm>
#include <cstring>

#include "tools/ffgl-host/sheet/font.h"

namespace ffgl_host {

namespace {

constexpr std::uint8_t kSheetGrey = 24;
constexpr std::uint8_t kLabelGrey = 44;
constexpr std::array<std::uint8_t, 3> kLabelColour = {235, 235, 235};
constexpr int kMostColumns = 5;

// Paints a solid grey rectangle by setting all three bytes of each pixel to the same value;
// nothing is clipped, so the rectangle must lie inside the picture.
void fillRect(VideoFrame& picture, int x, int y, int width, int height, std::uint8_t grey) {
  for (int row = y; row < y + height; ++row) {
    std::memset(picture.rgb.data() + (static_cast<std::size_t>(row) * picture.width + static_cast<std::size_t>(x)) * 3,
                grey, static_cast<std::size_t>(width) * 3);
  }
}

}  // namespace

SheetGeometry sheetGeometry(std::size_t cellCount, std::uint32_t cellWidth, std::uint32_t cellHeight) {
  SheetGeometry geometry;
  // Zero cells count as one, so columns and rows are at least 1 and the division below never
  // divides by zero.
  const int count = static_cast<int>(std::max<std::size_t>(cellCount, 1));
  geometry.columns = std::min(count, kMostColumns);
  // Ceiling division: 7 cells give 5 columns and (7 + 4) / 5 = 2 rows.
  geometry.rows = (count + geometry.columns - 1) / geometry.columns;
  // One scale step per 160x90 of cell, and the smaller ratio wins: 320x180 gives 2, 100x100 gives
  // 0 and is raised to 1, and 1920x1080 gives 12 and is cut to 4.
  geometry.labelScale = std::clamp(static_cast<int>(std::min(cellWidth / 160, cellHeight / 90)), 1, 4);
  geometry.labelHeight = (kGlyphHeight + 4) * geometry.labelScale;
  geometry.gap = 2 * geometry.labelScale;
  return geometry;
}

VideoFrame composeSheet(const std::vector<SheetCell>& cells, const SheetGeometry& geometry) {
  if (cells.empty()) return {};
  const int cellWidth = static_cast<int>(cells.front().picture.width);
  const int cellHeight = static_cast<int>(cells.front().picture.height);
  const int pitchX = cellWidth + geometry.gap;
  const int pitchY = geometry.labelHeight + cellHeight + geometry.gap;
  VideoFrame sheet;
  // A gap comes before each column and once more at the right edge, so five 320-wide cells with
  // gap 4 make 5 * 324 + 4 = 1624 pixels.
  sheet.width = static_cast<std::uint32_t>(geometry.columns * pitchX + geometry.gap);
  sheet.height = static_cast<std::uint32_t>(geometry.rows * pitchY + geometry.gap);
  sheet.rgb.assign(std::size_t{sheet.width} * sheet.height * 3, kSheetGrey);

  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int left = geometry.gap + static_cast<int>(i) % geometry.columns * pitchX;
    const int top = geometry.gap + static_cast<int>(i) / geometry.columns * pitchY;
    fillRect(sheet, left, top, cellWidth, geometry.labelHeight, kLabelGrey);
    // Centres the scaled glyphs vertically in the strip, then nudges them down by half a scale
    // step.
    const int textTop = top + (geometry.labelHeight - kGlyphHeight * geometry.labelScale) / 2 + geometry.labelScale / 2;
    drawText(sheet, left + 2 * geometry.labelScale, textTop, cells[i].label, geometry.labelScale, kLabelColour);
    const VideoFrame& picture = cells[i].picture;
    for (int row = 0; row < cellHeight; ++row) {
      std::memcpy(
          sheet.rgb.data() + (static_cast<std::size_t>(top + geometry.labelHeight + row) * sheet.width + left) * 3,
          picture.rgb.data() + static_cast<std::size_t>(row) * cellWidth * 3, static_cast<std::size_t>(cellWidth) * 3);
    }
  }
  return sheet;
}

}  // namespace ffgl_host
