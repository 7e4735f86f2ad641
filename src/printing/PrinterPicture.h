#pragma once
// The printer the printing and re-printing windows show beside their
// headings: drawn here rather than shipped, at any size.
#include <QImage>
#include <QSize>

namespace lv::printing {

// A printer with a sheet of recharge cards coming out of it, on a transparent
// ground, filling `size` (the drawing keeps its proportions and is centred).
QImage PrinterPicture(const QSize& size);

}  // namespace lv::printing
