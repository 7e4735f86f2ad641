#include "printing/PrinterPicture.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace lv::printing {

QImage PrinterPicture(const QSize& size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (size.isEmpty()) return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 100 x 92 grid: the picture box's own proportions.
    const double scale = std::min(size.width() / 100.0, size.height() / 92.0);
    p.translate((size.width() - 100 * scale) / 2, (size.height() - 92 * scale) / 2);
    p.scale(scale, scale);
    const QPen outline(QColor(0x3c, 0x44, 0x4e), 1.6);

    // The sheet going in at the back.
    p.setPen(QPen(QColor(0x8a, 0x93, 0x9e), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(27, 6, 46, 34));
    p.setPen(QPen(QColor(0xb8, 0xc0, 0xc9), 1.4));
    for (double y : {13.0, 19.0, 25.0}) p.drawLine(QPointF(33, y), QPointF(67, y));

    // The body.
    QLinearGradient body(0, 30, 0, 72);
    body.setColorAt(0, QColor(0xe9, 0xec, 0xf0));
    body.setColorAt(1, QColor(0x9c, 0xa5, 0xb0));
    p.setPen(outline);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(8, 30, 84, 40), 6, 6);
    // The paper slot across its top and the front panel with its light.
    p.setPen(QPen(QColor(0x3c, 0x44, 0x4e), 2.2));
    p.drawLine(QPointF(24, 38), QPointF(76, 38));
    p.setPen(outline);
    p.setBrush(QColor(0x4a, 0x52, 0x5c));
    p.drawRoundedRect(QRectF(66, 46, 18, 8), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0xcc, 0x40));
    p.drawEllipse(QPointF(79, 50), 2.2, 2.2);

    // The tray and the sheet of cards coming out of it.
    p.setPen(outline);
    p.setBrush(QColor(0x5a, 0x63, 0x6e));
    p.drawRect(QRectF(14, 62, 72, 6));
    p.setPen(QPen(QColor(0x8a, 0x93, 0x9e), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(20, 64, 60, 25));
    const QColor cards[] = {QColor(0xff, 0x80, 0x00), QColor(0x00, 0x00, 0xc0), QColor(0x00, 0x80, 0x00),
                            QColor(0xe0, 0x00, 0x00)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        const QRectF card(23 + (i % 2) * 28.5, 67 + (i / 2) * 11, 25, 8.5);
        p.setBrush(cards[i]);
        p.drawRoundedRect(card, 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(card.left() + 3, card.top() + 3.5, card.width() - 6, 2));
    }
    return img;
}

}  // namespace lv::printing
