// SPDX-License-Identifier: GPL-3.0-or-later
// Where every element of the main window and of the about box stands, in
// twips, stated once; the widgets are placed from these tables through
// pixelRect().
#pragma once

#include <array>

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSize>

#include "decode/parameter_table.h"

class QLineEdit;
class QWidget;

namespace kwel::layout {

// 1440 twips to the inch, 96 pixels to the inch.
inline constexpr int kTwipsPerPixel = 15;

struct TwipRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

QRect pixelRect(const TwipRect& rect);
QSize pixelSize(int widthTwips, int heightTwips);

// Moves a window, frame included, to the middle of its screen.
void centreOnScreen(QWidget& window);

// Where a window goes on a screen's available area. One whose frame fits
// is centred; a larger one stands at the area's origin with its frame no
// larger than the area, and its content scrolls. A scroll bar that appears
// takes room from the other direction: the window grows by it where the
// area has room, so that an area wide enough for the content does not
// scroll sideways.
struct ScreenPlacement {
  QPoint frameTopLeft;
  bool scrolls = false;
  QSize windowSize;  // without the frame
  QSize largest;     // the content and its scroll bars, scrolling nowhere
};
ScreenPlacement placeWindow(const QSize& windowSize, const QMargins& frame, const QRect& available,
                            int scrollBarExtent);

// Pixels of text that fit inside a line edit: its width less its frame and
// the margin Qt keeps on either side of the text.
int textRoom(const QLineEdit& box);

// ---- Main window ---------------------------------------------------------

inline constexpr int kClientWidth = 13545;
inline constexpr int kClientHeight = 13155;

inline constexpr int kNoRow = -1;
inline constexpr int kUpperSlotCount = 24;
inline constexpr int kLowerRowCount = 3;

// One of the four column blocks of the grid; a slot holds a row index or
// kNoRow.
struct ColumnBlock {
  int left;
  std::array<int, kUpperSlotCount> upperSlots;
  std::array<int, kLowerRowCount> lowerRows;
};

inline constexpr int kUpperSlotTop = 120;
inline constexpr int kSlotPitch = 240;
inline constexpr std::array<int, kLowerRowCount> kLowerRowTops{6000, 6240, 6480};

// Offsets of a row's elements from the block's left edge.
inline constexpr int kOptionOffset = 0;
inline constexpr int kNameOffset = 360;
inline constexpr int kValueOffset = 1920;
inline constexpr int kUnitOffset = 2760;

// clang-format off
inline constexpr std::array<ColumnBlock, 4> kColumnBlocks{{
    // A: rows 0 to 18, a gap, rows 52 to 54.
    {120, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
           kNoRow, 52, 53, 54, kNoRow},
     {62, 63, 64}},
    // B: rows 19 to 33, two gaps, then the link counters in their own order.
    {3480, {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
            kNoRow, kNoRow, 96, 98, 95, 97, 99, 94, 61},
     {65, 66, 67}},
    // C: rows 34 to 51, then 55 to 60.
    {6840, {34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
            55, 56, 57, 58, 59, 60},
     {68, 69, 70}},
    // D: rows 71 to 93; the station values below.
    {10200, {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91,
             92, 93, kNoRow},
     {100, 101, 102}},
}};
// clang-format on

// The call rows keep only their name in the grid; a call box stands where
// their value box would.
inline constexpr std::array<int, 3> kCallRows{62, 65, 68};

constexpr bool isCallRow(int row) {
  return row == kCallRows[0] || row == kCallRows[1] || row == kCallRows[2];
}
// Rows without a unit field in the table (62 to 70) have no unit label.
constexpr bool hasUnitLabel(int row) {
  return kParameterTable[static_cast<std::size_t>(row)].hasUnit;
}

// The four elements of one grid row. A call row's option and value rects are
// empty: those elements lie outside the client area and are not widgets.
struct GridRow {
  int block = -1;
  TwipRect option;
  TwipRect name;
  TwipRect value;
  TwipRect unit;  // empty for rows without a unit label
};

constexpr GridRow gridRowAt(int block, int row, int top) {
  const int left = kColumnBlocks[static_cast<std::size_t>(block)].left;
  GridRow g;
  g.block = block;
  const int nameWidth = (row == 65 || row == 68) ? 1335 : 1455;
  const bool wideValue = row == 63 || row == 64 || row == 66 || row == 67 || row == 69 || row == 70;
  g.name = {left + kNameOffset, top, nameWidth, 255};
  if (!isCallRow(row)) {
    g.option = {left + kOptionOffset, top, 255, 255};
    g.value = {left + kValueOffset, top, wideValue ? 1335 : 735, 285};
  }
  if (hasUnitLabel(row)) g.unit = {left + kUnitOffset, top, 375, 255};
  return g;
}

inline constexpr std::array<GridRow, kParameterCount> kGridRows = [] {
  std::array<GridRow, kParameterCount> rows{};
  for (int b = 0; b < static_cast<int>(kColumnBlocks.size()); ++b) {
    const ColumnBlock& block = kColumnBlocks[static_cast<std::size_t>(b)];
    for (int k = 0; k < kUpperSlotCount; ++k) {
      const int row = block.upperSlots[static_cast<std::size_t>(k)];
      if (row != kNoRow)
        rows[static_cast<std::size_t>(row)] = gridRowAt(b, row, kUpperSlotTop + kSlotPitch * k);
    }
    for (int k = 0; k < kLowerRowCount; ++k) {
      const int row = block.lowerRows[static_cast<std::size_t>(k)];
      rows[static_cast<std::size_t>(row)] =
          gridRowAt(b, row, kLowerRowTops[static_cast<std::size_t>(k)]);
    }
  }
  return rows;
}();

constexpr bool everyRowPlacedOnce() {
  std::array<int, kParameterCount> seen{};
  for (const ColumnBlock& block : kColumnBlocks) {
    for (int row : block.upperSlots)
      if (row != kNoRow) ++seen[static_cast<std::size_t>(row)];
    for (int row : block.lowerRows) ++seen[static_cast<std::size_t>(row)];
  }
  for (int count : seen)
    if (count != 1) return false;
  return true;
}
static_assert(everyRowPlacedOnce(), "a parameter row is missing from the grid or placed twice");

// Call boxes Text3, Text5, Text6: in blocks A, B, C at the value box's place
// of the first lower row.
inline constexpr std::array<TwipRect, 3> kCallBoxes{{
    {120 + kValueOffset, 6000, 1335, 285},
    {3480 + kValueOffset, 6000, 1335, 285},
    {6840 + kValueOffset, 6000, 1335, 285},
}};

// The chart frame; the chart and "B" are placed relative to the frame.
inline constexpr TwipRect kFrame1{120, 6960, 13335, 5175};
inline constexpr TwipRect kChart{120, 240, 13095, 4815};
inline constexpr TwipRect kCheck1{12840, 4800, 375, 255};

// The bottom strip.
inline constexpr TwipRect kCommand1{120, 12240, 495, 315};
inline constexpr TwipRect kText4{720, 12240, 10215, 285};
inline constexpr TwipRect kText2{11040, 12240, 975, 285};
inline constexpr TwipRect kHScroll1{12120, 12240, 1335, 375};
inline constexpr TwipRect kLabel3{120, 12720, 3615, 255};
inline constexpr TwipRect kLabel4{3960, 12720, 7815, 255};

// Colours.
// The window, the chart around its plot, and value boxes before a choice.
inline const QColor kWindowGrey{0xF0, 0xF0, 0xF0};
inline const QColor kStatusGrey{0x80, 0x80, 0x80};  // the status line's text
inline const QColor kUnchosenValue{0xFF, 0xFF, 0xFF};
inline const QColor kChosenValue{0xFF, 0xFF, 0xC0};
// A value beyond a yellow or a red limit: strong enough to stand apart from
// the chosen row's light yellow, light enough for black text.
inline const QColor kLimitYellow{0xFF, 0xD0, 0x30};
inline const QColor kLimitRed{0xFF, 0x60, 0x60};

// Point sizes.
inline constexpr double kDefaultPointSize = 8.25;
inline constexpr double kFrameCaptionPointSize = 9.75;
// A value box writes a text too wide for it in the first of these sizes
// that fits; 6 points, the smallest, still reads on a screen.
inline constexpr std::array<double, 5> kBoxPointSizes{kDefaultPointSize, 7.5, 7.0, 6.5, 6.0};

// "MS Sans Serif" where the system has it, else the platform's own
// sans-serif, at the given size.
QFont windowFont(double pointSize = kDefaultPointSize, bool bold = false);
// The same in the family's narrow face, unless it is "MS Sans Serif", whose
// narrow letters the design's small elements were sized for: the grid and
// the about box's lines.
QFont narrowWindowFont(double pointSize = kDefaultPointSize, bool bold = false);

// ---- About box -----------------------------------------------------------

inline constexpr int kInfoClientWidth = 8265;
inline constexpr int kInfoClientHeight = 3930;

inline constexpr TwipRect kInfoTitle{120, 120, 4095, 375};        // Label1
inline constexpr TwipRect kInfoNotice{120, 600, 3255, 255};       // Label3
inline constexpr TwipRect kInfoTag{120, 960, 735, 255};           // Label8
inline constexpr TwipRect kInfoFrame{120, 1320, 3375, 615};       // Frame1
inline constexpr TwipRect kInfoVersion{120, 240, 3135, 255};      // Label2, in the frame
inline constexpr TwipRect kInfoHomeCaption{120, 2160, 855, 255};  // Label6
inline constexpr TwipRect kInfoHome{1080, 2160, 1815, 255};       // Label4
inline constexpr TwipRect kInfoMailCaption{120, 2400, 615, 255};  // Label7
inline constexpr TwipRect kInfoMail{1080, 2400, 1815, 255};       // Label5
inline constexpr TwipRect kInfoPicture{3720, 0, 4470, 3900};      // Image1

inline constexpr double kInfoTitlePointSize = 13.5;

}  // namespace kwel::layout
