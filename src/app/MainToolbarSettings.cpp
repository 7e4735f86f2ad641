/*
 * Builds the fixed property bag for the main window's toolbar: its general look, fourteen buttons
 * in one row, and per-button entries keyed by property name plus button number. Odd-numbered
 * buttons carry the seven captions in order and are ordinary buttons; even-numbered ones are
 * separators, some of which carry a small drawn mark as their icon. The numeric style values are
 * the toolbar library's enumeration values, named in the trailing comments.
 */
#include "app/MainToolbarSettings.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace lv {

namespace {

// The small mark stored with a few separator entries.
QImage separatorMark()
{
    // Draws a 16 by 16 transparent image with a dark red dot of radius 3 at its centre.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 0, 0));
    p.drawEllipse(QPointF(8, 8), 3, 3);
    return img;
}

}  // namespace

OvPropertyBag MainToolbarProperties()
{
    OvPropertyBag bag;
    bag.write(QStringLiteral("backcolor"), 0xC0C0C0u);
    bag.write(QStringLiteral("borderstyle"), 2);  // BDR_InSet
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);  // QFont's constructor would cut the size to 8
    bag.write(QStringLiteral("font"), font);
    bag.write(QStringLiteral("button_count"), 14);
    bag.write(QStringLiteral("buttonswidth"), 105);
    bag.write(QStringLiteral("buttonsheight"), 25);
    bag.write(QStringLiteral("buttonsperrow"), 14);
    bag.write(QStringLiteral("hovercolor"), 0xFF8080u);
    bag.write(QStringLiteral("tootipstyle"), 1);   // Tip_Normal
    bag.write(QStringLiteral("backgradient"), 4);  // Fill_VerticalMiddleOut
    bag.write(QStringLiteral("backgradientcol"), 0x8000000Fu);
    bag.write(QStringLiteral("buttonsmode"), 4);  // Style_OfficeXP
    bag.write(QStringLiteral("buttonsbackcolor"), 0x80u);
    bag.write(QStringLiteral("buttonsperrow_chev"), 6);

    const char* const captions[] = {"&File",    "&Print Options",    "&Administrator", "&About Larkvane",
                                    "&Do More", "&Lock Application", "&Shutdown"};
    const QImage mark = separatorMark();
    // For odd i the caption is captions[i / 2]: i = 5 gives captions[2], and i = 13 gives
    // captions[6], the last entry. The seven captions therefore fill buttons 1, 3, ... 13 in
    // order.
    for (int i = 1; i <= 14; ++i) {
        const QString n = QString::number(i);
        bag.write(QStringLiteral("buttontooltipicon") + n, 1);  // Icon_Info
        if (i % 2 == 1) {
            bag.write(QStringLiteral("buttoncaption") + n, QString::fromLatin1(captions[i / 2]));
            bag.write(QStringLiteral("button_type") + n, 0);
            if (i != 13) bag.write(QStringLiteral("buttoniconallignment") + n, 2);  // ALN_Left; 13 keeps ALN_Center
        } else {
            // Separators; 12 and 14 keep the default caption.
            if (i <= 10) bag.write(QStringLiteral("buttoncaption") + n, QString());
            // Separators are button type 1, while ordinary buttons are type 0.
            bag.write(QStringLiteral("button_type") + n, 1);
            // Only separators 4, 6, 8 and 10 get the mark; 2, 12 and 14 have no icon entry.
            if (i >= 4 && i <= 10) bag.write(QStringLiteral("buttonicon") + n, mark);
        }
    }
    return bag;
}

}  // namespace lv
