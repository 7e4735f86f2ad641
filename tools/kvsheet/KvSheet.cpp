// Draws every look of the button control in each of its states onto one sheet,
// so a reader sees the control without running the program.
#include "controls/kvbutton/KvButton.h"
#include "controls/kvbutton/KvPainter.h"
#include "platform/report/Fonts.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstdio>
#include <cstring>

using namespace lv;
using namespace lv::kv;

namespace {

// kW and kH are the size of each drawn face, and kCellW and kCellH are the spacing between faces.
// kLabelW is the width of the row-name column and kTop the height of the title row, so the sheet
// is 150 + 110*5 + 10 = 710 by 30 + 40*15 + 10 = 640 pixels.
constexpr int kW = 89, kH = 25, kCellW = 110, kCellH = 40, kLabelW = 150, kTop = 30;

struct Column {
    const char* title;
    int state;
    bool enabled;
    bool focused;
};
// The disabled and focused columns reuse StateNormal and differ from the normal column only
// through `enabled` and `focused`.
const Column kColumns[] = {{"normal", StateNormal, true, false},
                           {"hot", StateHot, true, false},
                           {"down", StateDown, true, false},
                           {"disabled", StateNormal, false, false},
                           {"focused", StateNormal, true, true}};

// Builds fresh Properties and Flags on every call, so no cell carries state into the next. The
// style and scheme are set before ResetColorScheme and ApplyStyleDefaults so that both calls see
// them.
QImage Face(int style, const Column& c, bool themed)
{
    Properties p;
    p.ButtonStyle = style;
    p.ColorScheme = SchemeBlue;
    ResetColorScheme(p);
    ApplyStyleDefaults(p);
    if (style == StyleRoundedGradient || style == StyleSystemTheme)
        p.BackColor = style == StyleRoundedGradient ? kWindowButtonFace : 0;
    p.Caption = QStringLiteral("&Proceed");
    p.Font = QFont(QStringLiteral("Tahoma"));
    p.Font.setPointSizeF(8.25);
    p.Font.setBold(true);
    p.Enabled = c.enabled;
    // Only styles 0, 1 and 9 get a focus rectangle, so in the focused column the other styles show
    // focus only through whatever else hasFocus changes.
    p.ShowFocusRect = style == 0 || style == 1 || style == 9;
    Flags f;
    f.state = c.state;
    // The focused column sets both hasFocus and parentActive.
    f.hasFocus = f.parentActive = c.focused;
    // The hot and down columns count the mouse as inside; the normal, disabled and focused columns
    // do not.
    f.mouseInside = c.state != StateNormal;
    KvPainter painter(p, f);
    // Style 13 appears twice: this hook returns the row's flag, so the same style is drawn both
    // themed and unthemed.
    painter.isThemed = [themed] { return themed; };
    // Stands in for the platform theme: it draws the bevel through KvButton and reports the whole
    // rectangle as the shape, returning true.
    painter.themeDrawer = [](QImage& img, const QRect& rc, int state, QRegion& shape) {
        KvButton::DrawThemeBevel(img, rc, state);
        shape = QRegion(rc);
        return true;
    };
    QImage img;
    painter.Redraw(img, QSize(kW, kH));
    // The window's shape: cut corners show the window behind (white on the sheet).
    const QRegion shape = KvPainter::RegionFor(p.ButtonStyle, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!shape.contains(QPoint(x, y))) img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    report::InstallFontSubstitutes();
    // The first argument is the sheet's path; `--check` is read only as the second argument, so
    // checking needs the path given too.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kvbutton-looks.png");
    // --check: say whether the sheet in `out` is what the button draws now.
    const bool check = argc > 2 && std::strcmp(argv[2], "--check") == 0;
    struct Row {
        int style;
        bool themed;
        const char* name;
    };
    const Row rows[] = {{0, false, "0 Raised3D"},    {1, false, "1 ThinEdge"},      {2, false, "2 RoundedGradient"},
                        {3, false, "3 GlassHalves"}, {4, false, "4 FlatHighlight"}, {5, false, "5 AmberGradient"},
                        {6, false, "6 SoftToolbar"}, {7, false, "7 PaleToolbar"},   {8, false, "8 SplitAmber"},
                        {9, false, "9 WhiteTop"},    {10, false, "10 GlossBand"},   {11, false, "11 HoverRaised"},
                        {12, false, "12 HoverThin"}, {13, true, "13 SystemTheme"},  {13, false, "13 unthemed (as 2)"}};
    const int nRows = int(std::size(rows));
    QImage sheet(kLabelW + kCellW * int(std::size(kColumns)) + 10, kTop + kCellH * nRows + 10, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont label(QStringLiteral("Tahoma"));
    label.setPointSizeF(9);
    painter.setFont(label);
    painter.setPen(Qt::black);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        painter.drawText(QRect(kLabelW + c * kCellW, 5, kCellW, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         kColumns[c].title);
    for (int r = 0; r < nRows; ++r) {
        const int y = kTop + r * kCellH;
        painter.drawText(QRect(10, y, kLabelW - 10, kH), Qt::AlignLeft | Qt::AlignVCenter, rows[r].name);
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            painter.drawImage(kLabelW + c * kCellW, y, Face(rows[r].style, kColumns[c], rows[r].themed));
    }
    painter.end();
    if (check) {
        const QImage kept(out);
        // A missing or unreadable file counts as stale. Both images are converted to ARGB32 first,
        // because a reloaded PNG need not come back in the RGB32 format the sheet was drawn in.
        if (kept.isNull() ||
            kept.convertToFormat(QImage::Format_ARGB32) != sheet.convertToFormat(QImage::Format_ARGB32)) {
            std::fprintf(stderr, "stale: %s (run scripts/screenshots)\n", qPrintable(out));
            return 1;
        }
        return 0;
    }
    // QImage picks the file format from the extension of `out`.
    if (!sheet.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
