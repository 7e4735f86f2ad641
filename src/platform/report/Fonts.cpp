#include "platform/report/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <cmath>
#include <utility>

namespace lv::report {

namespace {

// Shared by family() and missing(), so both name the same last resort.
const QString kLastResort = QStringLiteral("Liberation Sans");

// Named face (lower case) -> stand-ins, best first. Rockwell, a slab serif
// with heavy square serifs, goes to a slab face, never to a Times-like one.
const QHash<QString, QStringList>& standInTable()
{
    // Keys must stay lower case: standIns() trims and lower-cases the asked name before looking it
    // up.
    static const QHash<QString, QStringList> map = {
        {QStringLiteral("arial"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("helvetica"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("ms sans serif"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("microsoft sans serif"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("tahoma"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("segoe ui"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("arial narrow"), {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans")}},
        {QStringLiteral("verdana"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("trebuchet ms"), {QStringLiteral("Liberation Sans")}},
        {QStringLiteral("times new roman"), {QStringLiteral("Liberation Serif")}},
        {QStringLiteral("times"), {QStringLiteral("Liberation Serif")}},
        {QStringLiteral("rockwell"), {QStringLiteral("Roboto Slab"), QStringLiteral("DejaVu Serif")}},
        {QStringLiteral("georgia"), {QStringLiteral("DejaVu Serif")}},
        {QStringLiteral("courier new"), {QStringLiteral("Liberation Mono")}},
        {QStringLiteral("courier"), {QStringLiteral("Liberation Mono")}},
        {QStringLiteral("lucida console"), {QStringLiteral("DejaVu Sans Mono")}},
    };
    return map;
}

// The cache is keyed by the exact string asked, so "Arial" and "arial" are each looked up once.
// The mutex guards the shared hash when several threads lay out runs at once.
bool FontconfigHas(const QString& family)
{
    // Asked for every control of every run: remember the answers.
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QMutexLocker lock(&mutex);
    const auto it = known.constFind(family);
    if (it != known.constEnd()) return *it;
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

}  // namespace

FontMap::FontMap(Installed installed) : installed_(std::move(installed)) {}

// " Tahoma " and "TAHOMA" both find the "tahoma" entry. An unmapped or empty name gives an empty
// list.
QStringList FontMap::standIns(const QString& family) { return standInTable().value(family.trimmed().toLower()); }

QString FontMap::family(const QString& family) const
{
    if (!family.trimmed().isEmpty() && installed_(family)) return family;
    for (const QString& candidate : standIns(family))
        if (installed_(candidate)) return candidate;
    // DejaVu Sans is returned here without being tested. missing() is what reports when neither is
    // installed.
    return installed_(kLastResort) ? kLastResort : QStringLiteral("DejaVu Sans");
}

QList<QPair<QString, QString>> FontMap::substitutions() const
{
    QList<QPair<QString, QString>> out;
    for (auto it = standInTable().constBegin(); it != standInTable().constEnd(); ++it) {
        // A mapped face that is installed as named needs no substitution.
        if (installed_(it.key())) continue;
        for (const QString& candidate : it.value()) {
            if (!installed_(candidate)) continue;
            out.append({it.key(), candidate});
            break;
        }
    }
    return out;
}

QString FontMap::missing(const QString& family) const
{
    const QString face = this->family(family);
    // Empty whenever family() settled on an installed face, including the last resort.
    if (installed_(face)) return {};
    QStringList tried{family};
    // Duplicates are skipped case-insensitively. For Tahoma with nothing installed, this gives
    // "none of Tahoma, Liberation Sans, DejaVu Sans is installed".
    for (const QString& candidate : standIns(family) + QStringList{kLastResort, QStringLiteral("DejaVu Sans")})
        if (!tried.contains(candidate, Qt::CaseInsensitive)) tried << candidate;
    return QStringLiteral("none of %1 is installed").arg(tried.join(QStringLiteral(", ")));
}

const FontMap& SystemFontMap()
{
    // A function-local static, so it is built once on first use, even when first called from
    // several threads.
    static const FontMap map(&FontconfigHas);
    return map;
}

void InstallFontSubstitutes()
{
    for (const auto& [named, face] : SystemFontMap().substitutions()) QFont::insertSubstitution(named, face);
}

QString InstalledFamily(const QString& family) { return SystemFontMap().family(family); }

QString UnloadableFace(const QString& family)
{
    const QString missing = SystemFontMap().missing(family);
    if (!missing.isEmpty()) return missing;
    // The face is known; its glyphs must come from its own file, which an
    // uninstall may have taken away since it was listed.
    const QString face = InstalledFamily(family);
    const QRawFont raw = QRawFont::fromFont(QFont(face));
    // A readable digit glyph is the sample that the font file loads.
    if (!raw.isValid() || !raw.supportsCharacter(QLatin1Char('0')))
        return QStringLiteral("the font file of %1 cannot be read").arg(face);
    return {};
}

QFont TwipsFont(const FontSpec& face)
{
    QFont f(InstalledFamily(face.family));
    // Twips per point is 20, so 10 pt gives 200 pixels. A size that rounds to 0, such as 0.02 pt
    // (0.4), is raised to 1.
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
