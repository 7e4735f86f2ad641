#pragma once
// The one place that maps the faces the card layouts name (Windows faces) to
// faces a Debian system has.
#include "platform/report/ReportModel.h"

#include <QFont>
#include <QString>

namespace lv::report {

// Makes windows ask for the same faces as the cards: a font a window names
// that is not installed resolves through the same map, not to the desktop's
// default (usually much wider) face.
void InstallFontSubstitutes();

// The installed face that stands in for a named one: Tahoma, Arial,
// Verdana, Trebuchet MS, Rockwell, ... A face that is installed as named is
// kept; an unknown one falls back to Liberation Sans.
QString InstalledFamily(const QString& family);

// The font of a control for drawing in twips: its pixel size is its point
// size in twips (20 to the point), so it scales with the painter.
QFont TwipsFont(const FontSpec& face);

}  // namespace lv::report
