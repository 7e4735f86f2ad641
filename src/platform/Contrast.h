// How well a text reads on its ground, as the web's accessibility guidelines
// measure it, and the darkest-needed change of a text colour to read well.
#pragma once

#include <QColor>

namespace lv {

// The ratios the guidelines ask of ordinary text, and of large text (18 pt,
// or 14 pt bold, and larger).
constexpr double kReadableContrast = 4.5;
constexpr double kLargeTextContrast = 3.0;

// Contrast ratio of two colours: 1 (none) to 21 (black on white). Alpha is ignored.
double ContrastRatio(const QColor& a, const QColor& b);

// `text` made darker (on a light ground) or lighter (on a dark one) in its own
// hue until it reaches `ratio` against `ground`; `text` itself when it already
// does. Black or white when even the hue's extreme does not reach it.
QColor ReadableOn(const QColor& text, const QColor& ground, double ratio = kReadableContrast);

}  // namespace lv
