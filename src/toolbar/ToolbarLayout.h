#pragma once
// Geometry of the toolbar: the cells of its items on the strip and in the
// chevron popup, the layout pass and the reverse lookup of a point.
#include "toolbar/ToolbarModel.h"

#include <QPoint>

namespace lv::toolbar {

inline constexpr int kChevronReserve = 12;

// The top-left corner of item n on the strip, or of popup slot n. Throws
// error 11 when the row length is 0 and n is beyond the first item.
QPoint GetButtonPosition(const ToolbarModel& m, int n, bool inPopup);

// The item number on the strip, or the slot number in the popup, whose box
// strictly holds (x, y); -1 for none. Throws error 11 for a row length of 0.
int HitTest(const ToolbarModel& m, int x, int y, bool inPopup);

// What the layout pass asks of the control.
struct LayoutOutcome {
    bool heightSet = false;
    int height = 0;  // the control's new height, pixels, when heightSet
};

// The layout pass for a control of the given inner width: the height from
// the rows, the popup's items and size, every item's cell, and the
// background to be built again. With Button_Count 0 it changes nothing. A
// row length of 0 stops it at the first division (cells stored so far keep
// their new values).
LayoutOutcome RunLayout(ToolbarModel& m, int innerWidth);

}  // namespace lv::toolbar
