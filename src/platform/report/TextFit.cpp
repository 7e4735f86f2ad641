/*
 * Fits a one-line text into a width by shrinking its font, then cutting it. FitText first searches
 * for the largest pixel size between the designed size and the shrink limit at which the text
 * fits. Only when the smallest allowed size is still too wide does it hand the text to CutAtWord
 * at that size. CutAtWord marks number positions with insideNumbers so that no cut lands inside
 * one. Widths come from the caller's function, so the unit of `room` is the caller's.
 */
#include "platform/report/TextFit.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <vector>

namespace lv::report {

namespace {

// Marks that can join digit groups: 0702-500, 14/03, 1.5, 09:15, 1,000.
bool joinsDigits(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char(':') ||
           c == QLatin1Char(',');
}

// inside[i]: a cut before character i would split a number.
std::vector<bool> insideNumbers(const QString& text)
{
    // One slot more than the text, so a cut at the very end (index size) can be checked.
    std::vector<bool> inside(text.size() + 1, false);
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        for (;;) {
            while (end < text.size() && text[end].isDigit()) ++end;
            // A joining mark belongs to the number only with digits on both sides.
            if (end + 1 < text.size() && joinsDigits(text[end]) && text[end + 1].isDigit())
                ++end;
            else
                break;
        }
        // Only positions strictly inside the run are marked. For "0702-500" at index 0 the run
        // ends at 8, so inside[1..7] are true and cuts at 0 and 8 stay open.
        for (qsizetype k = i + 1; k < end; ++k) inside[k] = true;
        i = end;
    }
    return inside;
}

}  // namespace

QString CutAtWord(const QString& text, const std::function<bool(const QString&)>& fits)
{
    const std::vector<bool> inside = insideNumbers(text);
    // After a whole word: before a blank that follows something else.
    for (qsizetype end = text.size(); end > 0; --end) {
        // For "ab cd" the word ends are 2 (before the blank) and 5 (end of text); a blank after
        // another blank is not a word end.
        const bool wordEnd = end == text.size() || (text[end].isSpace() && !text[end - 1].isSpace());
        if (!wordEnd || inside[end]) continue;
        const QString part = text.left(end);
        // Only blanks would be left, so no shorter word-cut can exist; the search moves on to
        // cutting inside the first word.
        if (part.trimmed().isEmpty()) break;
        if (fits(part)) return part;
    }
    // Not even the first word fits: cut it between letters (whole characters,
    // accents with their letter), but not inside a number.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    std::vector<qsizetype> cuts;
    // Collects grapheme boundaries that sit between two non-blank characters, so a letter and its
    // accent stay together.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < text.size(); at = graphemes.toNextBoundary())
        if (!text[at - 1].isSpace() && !text[at].isSpace()) cuts.push_back(at);
    const qsizetype firstBlank = [&] {
        for (qsizetype k = 0; k < text.size(); ++k)
            if (text[k].isSpace() && k > 0) return k;
        return text.size();
    }();
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        // Cuts are tried from longest to shortest, only within the first word and never inside a
        // number.
        if (*it > firstBlank || inside[*it]) continue;
        const QString part = text.left(*it);
        if (fits(part)) return part;
    }
    // Empty when no beginning of the text fits.
    return {};
}

FittedText FitText(const QFont& designed, const QString& text, double room, double shrinkLimit, const TextWidth& width)
{
    FittedText out{designed, text};
    // An empty text, or one that fits as designed, keeps the designed font.
    if (text.isEmpty() || width(designed, text) <= room) return out;
    QFont font = designed;
    const auto fitsAt = [&](int pixels) {
        font.setPixelSize(pixels);
        return width(font, text) <= room;
    };
    const int full = designed.pixelSize();
    // With a 20 px designed size and shrinkLimit 0.6, smallest = ceil(12) = 12. The limit is
    // clamped to 0..1 and the result to 1..full.
    const int smallest = std::clamp(static_cast<int>(std::ceil(full * std::clamp(shrinkLimit, 0.0, 1.0))), 1, full);
    if (smallest < full && fitsAt(smallest)) {
        // Binary search for the largest fitting size: lo always fits and mid rounds up, so the
        // loop ends. For 12..19, mid = 16; if it fits, lo becomes 16, else hi becomes 15.
        int lo = smallest, hi = full - 1;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (fitsAt(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        font.setPixelSize(lo);
        out.font = font;
        return out;
    }
    // Even the smallest size is too wide, so the text is cut at that size.
    font.setPixelSize(smallest);
    out.font = font;
    out.text = CutAtWord(text, [&](const QString& part) { return width(font, part) <= room; });
    return out;
}

}  // namespace lv::report
