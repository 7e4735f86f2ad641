#pragma once
#include <QString>

namespace lv {

// The numeric value of a text: blanks are skipped and the longest leading
// decimal number gives the value; a text without one gives 0.
double NumericValue(const QString& text);
// The same reading without the shortcut for plain whole numbers: tests hold
// the two equal.
double GeneralNumericValue(const QString& text);
// The same value as a whole number, clamped to the range a count can hold.
qint64 NumericInteger(const QString& text);
// A number written back as plain decimal digits, no leading zeros or grouping.
QString NumberText(double value);

}  // namespace lv
