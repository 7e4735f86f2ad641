#pragma once
// The one rule for a text on a card: one line in its box, drawn smaller
// before anything is cut, and cut only at a word, never inside a number.
#include <QFont>
#include <QString>
#include <functional>

namespace lv::report {

// How wide `text` is drawn in `font`, in the unit of the box it must fit.
using TextWidth = std::function<double(const QFont& font, const QString& text)>;

struct FittedText {
    QFont font;    // the designed font, or the same face smaller
    QString text;  // the whole text, or the beginning of it that fits
};

// Fits a one-line text into a box `room` wide: at the designed size when it
// fits; else at the largest size, down to `shrinkLimit` of the designed one,
// at which it fits; a text too wide even then is drawn at that smallest size
// and cut as CutAtWord cuts it. Never returns a text wider than `room`.
FittedText FitText(const QFont& designed, const QString& text, double room, double shrinkLimit, const TextWidth& width);

// The longest beginning of `text` that `fits`, cut after a whole word
// (trailing blanks dropped). Only a first word too wide on its own is cut
// inside, between two letters. A number (digits and the marks that join them,
// as in 0702-500, 14/03/2024, 09:15:02) is never cut: it stands whole or not
// at all. Empty when not even that much fits.
QString CutAtWord(const QString& text, const std::function<bool(const QString&)>& fits);

}  // namespace lv::report
