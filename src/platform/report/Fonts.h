#pragma once
// The one place that maps the faces the card layouts and windows name
// (Windows faces) to faces the system has.
#include "platform/report/ReportModel.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

namespace lv::report {

// Which installed face draws a named one. A face installed as named is used
// as it is (a shop that installs Tahoma or Rockwell gets them); a missing one
// goes to the first installed of its stand-ins, metric-compatible faces first
// (Liberation matches Arial, Times New Roman and Courier New glyph for glyph),
// else to the closest shape that keeps a line of about the same width.
// Knows nothing of the system itself: it is told what is installed.
class FontMap {
public:
    using Installed = std::function<bool(const QString& family)>;
    explicit FontMap(Installed installed);

    // The face that draws `family`: itself when installed, else its first
    // installed stand-in, else Liberation Sans, else DejaVu Sans.
    QString family(const QString& family) const;
    // The stand-ins of a named face, best first; empty for a face not mapped.
    static QStringList standIns(const QString& family);
    // Every mapped face that is not installed, with the face that draws it.
    QList<QPair<QString, QString>> substitutions() const;
    // Why `family` cannot be drawn as family() says: neither it nor any of
    // its stand-ins nor the last resorts is installed. Empty when it can.
    QString missing(const QString& family) const;

private:
    Installed installed_;
};

// The map over the faces fontconfig has.
const FontMap& SystemFontMap();

// Makes windows ask for the same faces as the cards: a font a window names
// that is not installed resolves through the same map, not to the desktop's
// default (usually much wider) face.
void InstallFontSubstitutes();

// SystemFontMap().family(family).
QString InstalledFamily(const QString& family);

// Why the face that draws `family` on the cards cannot be loaded: none is
// installed for it (SystemFontMap().missing), or the one installed has no
// font file that can be read. Empty when it loads.
QString UnloadableFace(const QString& family);

// The font of a control for drawing in twips: its pixel size is its point
// size in twips (20 to the point), so it scales with the painter.
QFont TwipsFont(const FontSpec& face);

}  // namespace lv::report
