#include "platform/TextValue.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace lv {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// A signed run of at most 15 digits with no decimal point, the usual amount,
// is exact in a double: read without building texts. Anything else: nothing.
std::optional<double> plainWholeNumber(QStringView text)
{
    constexpr int kExactDigits = 15;  // 10^15 < 2^53
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i].unicode())) ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    qint64 value = 0;
    int digits = 0;
    // Blanks are skipped inside the digit run too, so " 1 2" reads as 12, matching
    // GeneralNumericValue, which removes every blank before reading.
    for (;; ++i) {
        skipBlanks();
        if (i == n) break;
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') break;
        if (++digits > kExactDigits) return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    // Only a point after the digits defers to the general reader; other trailing text just ends
    // the number, so "12abc" gives 12 on both paths.
    if (digits == 0 || (i < n && text[i] == u'.')) return std::nullopt;
    const double v = static_cast<double>(value);
    return negative ? -v : v;
}

}  // namespace

double NumericValue(const QString& text)
{
    if (const std::optional<double> v = plainWholeNumber(text)) return *v;
    return GeneralNumericValue(text);
}

double GeneralNumericValue(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s.append(c);
    int i = 0;
    QString num;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) num.append(s[i++]);
    bool digits = false;
    while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
        num.append(s[i++]);
        digits = true;
    }
    // A point counts only with a digit after it: "-.5" gives -0.5, while "7." reads as 7.
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        QString frac = QStringLiteral(".");
        int j = i + 1;
        while (j < s.size() && s[j] >= QLatin1Char('0') && s[j] <= QLatin1Char('9')) frac.append(s[j++]);
        if (frac.size() > 1) {
            num += frac;
            digits = true;
        }
    }
    if (!digits) return 0.0;
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

qint64 NumericInteger(const QString& text)
{
    const double v = std::trunc(NumericValue(text));
    constexpr double hi = 9.0e18;
    // 9e18 lies just under the qint64 limit of about 9.22e18, so the cast below stays in range.
    if (v >= hi) return static_cast<qint64>(hi);
    if (v <= -hi) return -static_cast<qint64>(hi);
    return static_cast<qint64>(v);
}

QString NumberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e18)
        return QString::number(static_cast<qint64>(value));
    // Ten fixed decimals, then trailing zeros and a bare point are cut: 2.5 becomes "2.5000000000"
    // and then "2.5".
    return QString::number(value, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

}  // namespace lv
