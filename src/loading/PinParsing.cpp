// The parsers cut views of the unit and make text only of what a voucher keeps.
#include "loading/PinParsing.h"

#include "platform/TextValue.h"
#include "vouchers/Networks.h"

#include <QList>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <span>

namespace lv {

QStringView CutView(QStringView text, int from, int to)
{
    if (from < 1) from = 1;
    if (to < from || from > text.size()) return {};
    return text.mid(from - 1, to - from + 1);
}

QString CleanUnit(const QString& unit)
{
    QString s = unit;
    s.remove(QLatin1Char('\t'));
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

QStringView CleanView(const QString& unit, QString& storage)
{
    QStringView s(unit);
    if (s.contains(QLatin1Char('\t'))) {
        storage = CleanUnit(unit);
        return storage;
    }
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

namespace {
template <typename View>
bool blank(View unit)
{
    return std::all_of(unit.begin(), unit.end(),
                       [](auto c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}
}  // namespace

bool IsBlankUnit(QStringView unit) { return blank(unit); }
bool IsBlankUnit(QLatin1StringView unit) { return blank(unit); }

bool HasControlCharacters(QStringView s)
{
    // One well-predicted test per character: nearly every unit has none.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 ? u != u'\t' : u == 0x7F) return true;
    }
    return false;
}

bool AllDigits(QStringView s)
{
    if (s.isEmpty()) return false;
    // Bitwise over the whole text: nearly every unit passes.
    unsigned odd = 0;
    for (const QChar c : s) odd |= unsigned(unsigned(c.unicode()) - unsigned(u'0') > 9u);
    return odd == 0;
}

bool AllDigitsAt(QStringView s, int from, int to)
{
    return to <= s.size() && from >= 1 && AllDigits(CutView(s, from, to));
}

QString AmountText(QStringView cut)
{
    // Plain digit runs, the usual case, skip the general number reading.
    qsizetype first = 0;
    for (; first < cut.size(); ++first) {
        const char16_t u = cut[first].unicode();
        if (u < u'0' || u > u'9') return NumberText(NumericValue(cut.toString()));
        if (u != u'0') break;
    }
    for (qsizetype i = first; i < cut.size(); ++i) {
        const char16_t u = cut[i].unicode();
        if (u < u'0' || u > u'9' || cut.size() - first > 15) return NumberText(NumericValue(cut.toString()));
    }
    return first == cut.size() ? QStringLiteral("0") : cut.mid(first).toString();
}

QString GroupPin(QStringView raw, std::span<const int> widths)
{
    // Sized first and written in place: every voucher's PIN is made here.
    // Group i takes what the raw text holds of its `widths[i]` characters.
    const auto taken = [&raw](qsizetype at, int width) {
        return std::max<qsizetype>(0, std::min<qsizetype>(raw.size() - at, width));
    };
    qsizetype size = widths.empty() ? 0 : static_cast<qsizetype>(widths.size()) - 1;
    qsizetype at = 0;
    for (int w : widths) {
        size += taken(at, w);
        at += w;
    }
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    at = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) *d++ = QLatin1Char('-');
        const qsizetype n = taken(at, widths[i]);
        if (n > 0) d = std::copy_n(raw.data() + at, n, d);
        at += widths[i];
    }
    return out;
}

QString GroupPin(QStringView raw, std::initializer_list<int> widths)
{
    return GroupPin(raw, std::span<const int>(widths.begin(), widths.size()));
}

QString PaddedAmount(QStringView field, int from, int to)
{
    const QStringView tail = CutView(field, from, to);
    const QStringView head = CutView(field, 1, from - 1);
    if (head.isEmpty()) return tail.toString();
    for (QChar c : head)
        if (!c.isDigit() || c.unicode() > 0x7F) return tail.toString();
    qsizetype zeros = 0;
    while (zeros < head.size() && head[zeros] == QLatin1Char('0')) ++zeros;
    const QStringView digits = head.mid(zeros);
    QString amount(digits.size() + tail.size(), Qt::Uninitialized);
    std::copy(tail.begin(), tail.end(), std::copy(digits.begin(), digits.end(), amount.data()));
    return amount;
}

std::optional<QString> GloAmount(QStringView field)
{
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    QStringView piece = field.mid(eq + 1);
    const qsizetype next = piece.indexOf(QLatin1Char('='));
    if (next >= 0) piece = piece.left(next);
    return piece.toString().remove(QLatin1Char('"'));
}

namespace {

// Sets *why (when asked for) and refuses.
std::nullopt_t refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return std::nullopt;
}

bool holdsDigit(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The words for a unit that is no voucher before its fields are looked at;
// empty when there is nothing to say yet.
QString unitProblem(QStringView s)
{
    if (HasControlCharacters(s)) return QStringLiteral("it holds a control character");
    if (!holdsDigit(s)) return QStringLiteral("it holds no digit");
    return {};
}

// Why a field that should be digits alone is not. The PIN itself is never named.
QString notDigits(QStringView field, const char* what, bool nameIt)
{
    const QString name = QString::fromLatin1(what);
    if (field.isEmpty()) return QStringLiteral("its %1 is empty").arg(name);
    if (field.contains(QLatin1Char(' '))) return QStringLiteral("its %1 holds a blank").arg(name);
    if (field.contains(QLatin1Char('-'))) return QStringLiteral("its %1 holds a dash").arg(name);
    if (nameIt) return QStringLiteral("its %1 \"%2\" is not digits alone").arg(name, field.toString());
    return QStringLiteral("its %1 holds a character other than a digit").arg(name);
}

const Network& networkOf(const QString& code)
{
    const Network* n = FindNetwork(code);
    Q_ASSERT(n);
    return *n;
}

// The MTN layouts the table's cards give: serial, PIN, a 9-digit amount
// and two characters more, side by side.
constexpr int kMtnAmountWidth = 9, kMtnTail = 2;

}  // namespace

std::optional<ParsedVoucher> ParseMtnnLine(const QString& item, QString& loaddenom, QString* why)
{
    QString storage;
    const QStringView s = CleanView(item, storage);
    if (const QString p = unitProblem(s); !p.isEmpty()) return refuse(why, p);
    const CardDigits card = networkOf(QStringLiteral("MTNN")).cards.front();
    const int digits = card.serial + card.pin;
    // Serial and PIN side by side, then an amount of 3 digits (4 in a line of
    // 26 characters), then up to 2 characters that are not read.
    if (s.size() > digits + 6 || s.size() < digits + 3)
        return refuse(why, QStringLiteral("it has %1 characters, where MTN 10 Digits lines have %2 to %3")
                               .arg(s.size())
                               .arg(digits + 3)
                               .arg(digits + 6));
    if (!AllDigitsAt(s, 1, digits))
        return refuse(why, QStringLiteral("its serial and PIN (characters 1 to %1) hold a character other than a digit")
                               .arg(digits));
    const int amountTo = s.size() == digits + 6 ? digits + 4 : digits + 3;
    if (!AllDigitsAt(s, digits + 1, amountTo))
        return refuse(why, QStringLiteral("its amount (characters %1 to %2) is not written in digits")
                               .arg(digits + 1)
                               .arg(amountTo));
    static constexpr int kPin[] = {3, 4, 3};
    ParsedVoucher v;
    v.serial = CutView(s, 1, card.serial).toString();
    v.pin = GroupPin(CutView(s, card.serial + 1, digits), kPin);
    v.denom = AmountText(CutView(s, digits + 1, amountTo));
    loaddenom = v.denom;
    return v;
}

std::optional<ParsedVoucher> ParseMtnLine(const QString& item, QString& loaddenom, QString* why, int pinDigits)
{
    QString storage;
    const QStringView s = CleanView(item, storage);
    if (const QString p = unitProblem(s); !p.isEmpty()) return refuse(why, p);
    // The item's length tells its layout: one of the network's cards.
    const Network& mtn = networkOf(QStringLiteral("MTN"));
    const CardDigits* card = nullptr;
    std::vector<int> lengths;
    for (const CardDigits& c : mtn.cards) {
        const int length = c.serial + c.pin + kMtnAmountWidth + kMtnTail;
        lengths.push_back(length);
        if (length == s.size()) card = &c;
    }
    if (!card) {
        QStringList shown;
        for (int l : lengths) shown << QString::number(l);
        return refuse(why, QStringLiteral("it has %1 characters, where MTN lines have %2 or %3")
                               .arg(s.size())
                               .arg(shown.mid(0, shown.size() - 1).join(QStringLiteral(", ")), shown.back()));
    }
    const int digits = card->serial + card->pin;
    if (!AllDigitsAt(s, 1, digits))
        return refuse(why, QStringLiteral("its serial and PIN (characters 1 to %1) hold a character other than a digit")
                               .arg(digits));
    if (!AllDigitsAt(s, digits + 1, digits + kMtnAmountWidth))
        return refuse(why, QStringLiteral("its amount (characters %1 to %2) is not written in digits")
                               .arg(digits + 1)
                               .arg(digits + kMtnAmountWidth));
    if (pinDigits && card->pin != pinDigits)
        return refuse(why, QStringLiteral("its PIN has %1 digits, where this window loads MTN PINs of %2 digits")
                               .arg(card->pin)
                               .arg(pinDigits));
    static constexpr int k16[] = {4, 4, 4, 4};
    static constexpr int k17[] = {4, 4, 4, 5};
    ParsedVoucher v;
    v.serial = CutView(s, 1, card->serial).toString();
    v.pin = GroupPin(CutView(s, card->serial + 1, digits), card->pin == 16 ? std::span<const int>(k16)
                                                                            : std::span<const int>(k17));
    v.denom = AmountText(CutView(s, digits + 1, digits + kMtnAmountWidth));
    loaddenom = v.denom;
    return v;
}

namespace {

// The first fields of a comma-separated line as views into it, and how many
// fields it has (empty ones included; none for an empty line). No layout
// reads past the sixth, and a line is cut without allocating.
struct Fields {
    std::array<QStringView, 6> at;
    qsizetype count = 0;
    qsizetype size() const { return count; }
    bool isEmpty() const { return count == 0; }
    QStringView operator[](qsizetype i) const { return at[static_cast<size_t>(i)]; }
};

Fields SplitFields(QStringView s)
{
    Fields out;
    if (s.isEmpty()) return out;
    const char16_t* u = s.utf16();
    for (qsizetype from = 0;;) {
        // A plain scan: fields are short, and a general search costs more to set up.
        qsizetype end = from;
        while (end < s.size() && u[end] != u',') ++end;
        if (out.count < static_cast<qsizetype>(out.at.size()))
            out.at[static_cast<size_t>(out.count)] = s.sliced(from, end - from);
        ++out.count;
        if (end == s.size()) return out;
        from = end + 1;
    }
}

// The value of a GLO item `key="value"`: the text after its first "=", one
// pair of enclosing double quotes taken off; nothing without an "=".
std::optional<QStringView> gloValue(QStringView field)
{
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    QStringView v = field.mid(eq + 1);
    if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"')) v = v.mid(1, v.size() - 2);
    return v;
}

// The comma layouts that put the PIN first: where the amount's last three
// digits stand in field 2, and the PIN's groups.
struct DelimitedLayout {
    int amountFrom = 0, amountTo = 0;
    std::array<int, 4> groups{};
};

std::optional<DelimitedLayout> delimitedLayout(const QString& network)
{
    if (network == QLatin1String("AIRTEL")) return DelimitedLayout{5, 7, {4, 4, 4, 4}};
    if (network == QLatin1String("ETISALAT") || network == QLatin1String("STARCOMMS"))
        return DelimitedLayout{8, 10, {4, 4, 4, 3}};
    if (network == QLatin1String("VISAFONE")) return DelimitedLayout{8, 10, {4, 4, 4, 2}};
    return std::nullopt;
}

// GLO's PIN stands in two items: its first 10 digits in scnum (field 3),
// its last 5 in pin (field 2).
constexpr int kGloCardDigits = 10, kGloPinDigits = 5;
constexpr int kMinLineLength = 30;

}  // namespace

std::optional<ParsedVoucher> ParseDelimitedLine(const QString& network, const QString& line, QString& loaddenom,
                                                QString* why, bool testLength)
{
    QString storage;
    const QStringView s = CleanView(line, storage);
    const Fields f = SplitFields(s);
    const QString name = NetworkChoiceOf(network);
    ParsedVoucher v;
    // Said in this order: a missing field or a character that is no digit,
    // then the lengths (another network's line is told by them), then the
    // amount.
    QString problem, amountProblem;
    // Each field is taken whole: a field longer or shorter than the network's
    // cards hold is no voucher of the network, never one cut to its length.
    QStringView pin, serial;
    QString gloPin;
    if (network == QLatin1String("GLO")) {
        std::optional<QStringView> last5, first10, serialValue, amount;
        if (f.size() >= 6) {
            last5 = gloValue(f[2]);
            first10 = gloValue(f[3]);
            serialValue = gloValue(f[4]);
            amount = gloValue(f[5]);
        }
        if (f.size() >= 6) v.denom = GloAmount(f[5]).value_or(QString());
        if (f.size() < 6)
            problem = QStringLiteral("it has %1 fields, where GLO lines have at least 6 (pin, scnum, senum and SCRPREF "
                                     "from the third on)")
                          .arg(f.size());
        else if (!last5 || !first10 || !serialValue || !amount)
            problem = QStringLiteral("one of its fields 3 to 6 holds no key=\"value\" item");
        else if (!AllDigits(*last5) || !AllDigits(*first10))
            problem = notDigits(AllDigits(*last5) ? *first10 : *last5, "PIN", false);
        else if (first10->size() != kGloCardDigits || last5->size() != kGloPinDigits)
            problem = QStringLiteral("its PIN stands as %1 digits in scnum and %2 in pin, where GLO lines hold %3 and %4")
                          .arg(first10->size())
                          .arg(last5->size())
                          .arg(kGloCardDigits)
                          .arg(kGloPinDigits);
        else if (!AllDigits(*serialValue))
            problem = notDigits(*serialValue, "serial", true);
        if (!AllDigits(v.denom)) amountProblem = QStringLiteral("its amount \"%1\" is not written in digits").arg(v.denom);
        if (problem.isEmpty()) {
            gloPin = first10->toString();
            gloPin += *last5;
            pin = gloPin;
            serial = *serialValue;
            v.pin = GroupPin(pin, {3, 4, 4, 4});
        }
    } else {
        const std::optional<DelimitedLayout> layout = delimitedLayout(network);
        if (!layout) return refuse(why, QStringLiteral("the network %1 has no file layout").arg(network));
        if (f.size() >= 3) v.denom = PaddedAmount(f[2], layout->amountFrom, layout->amountTo);
        if (f.size() < 3)
            problem = QStringLiteral("it has %1 %2, where %3 lines have PIN, serial and amount separated by commas")
                          .arg(f.size())
                          .arg(f.size() == 1 ? QStringLiteral("field") : QStringLiteral("fields"), name);
        else if (!AllDigits(f[0]))
            problem = notDigits(f[0], "PIN", false);
        else if (!AllDigits(f[1]))
            problem = notDigits(f[1], "serial", true);
        else if (!AllDigits(f[2]) || f[2].size() < layout->amountTo)
            amountProblem = QStringLiteral("its amount \"%1\" is not written in %2 digits")
                                .arg(f[2].toString())
                                .arg(layout->amountTo);
        if (problem.isEmpty()) {
            pin = f[0];
            serial = f[1];
            v.pin = GroupPin(pin, layout->groups);
        }
    }
    // Every line read leaves its denomination, whether it is taken or not.
    loaddenom = v.denom;
    // No digit at all says more than a missing field.
    if (const QString general = unitProblem(s); !general.isEmpty()) return refuse(why, general);
    if (!problem.isEmpty()) return refuse(why, problem);
    if (const QString card = CardDigitsProblem(networkOf(network), serial.size(), pin.size()); !card.isEmpty())
        return refuse(why, card);
    if (!amountProblem.isEmpty()) return refuse(why, amountProblem);
    if (testLength && s.size() < kMinLineLength)
        return refuse(why, QStringLiteral("it has %1 characters, where %2 lines have at least %3")
                               .arg(s.size())
                               .arg(name)
                               .arg(kMinLineLength));
    v.serial = serial.toString();
    return v;
}

bool ReadsByItem(const QString& network) { return network == QLatin1String("MTN") || network == QLatin1String("MTNN"); }

std::optional<ParsedVoucher> ParseUnit(const QString& network, const QString& unit, QString& loaddenom, QString* why)
{
    if (network == QLatin1String("MTNN")) return ParseMtnnLine(unit, loaddenom, why);
    if (network == QLatin1String("MTN")) return ParseMtnLine(unit, loaddenom, why);
    return ParseDelimitedLine(network, unit, loaddenom, why);
}

}  // namespace lv
