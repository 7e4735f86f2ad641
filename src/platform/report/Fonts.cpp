#include "platform/report/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <cmath>

namespace lv::report {

namespace {

// Metric-compatible faces first (Liberation matches Arial, Times New Roman
// and Courier New glyph for glyph); the rest go to the closest shape that
// keeps a line of the same width or narrower, so card texts stay in their boxes.
const QHash<QString, QString>& substitutes()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("segoe ui"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("trebuchet ms"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("rockwell"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("georgia"), QStringLiteral("DejaVu Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("lucida console"), QStringLiteral("DejaVu Sans Mono")},
    };
    return map;
}

bool installed(const QString& family)
{
    static QHash<QString, bool> known;
    const auto it = known.constFind(family);
    if (it != known.constEnd()) return *it;
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

}  // namespace

void InstallFontSubstitutes()
{
    for (auto it = substitutes().constBegin(); it != substitutes().constEnd(); ++it)
        if (installed(it.value())) QFont::insertSubstitution(it.key(), it.value());
}

QString InstalledFamily(const QString& family)
{
    const auto it = substitutes().constFind(family.trimmed().toLower());
    if (it != substitutes().constEnd() && installed(*it)) return *it;
    if (installed(family)) return family;
    const QString fallback = QStringLiteral("Liberation Sans");
    return installed(fallback) ? fallback : QStringLiteral("DejaVu Sans");
}

QFont TwipsFont(const FontSpec& face)
{
    QFont f(InstalledFamily(face.family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(face.points * 20.0))));
    f.setBold(face.bold);
    f.setItalic(face.italic);
    f.setUnderline(face.underline);
    f.setStrikeOut(face.strikeOut);
    // Measured and drawn alike on screen, printer and PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

}  // namespace lv::report
