#include "app/AboutBox.h"

#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Interaction.h"
#include "platform/Settings.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace lv {

namespace {

// Returns a pixmap of exactly `size` device pixels, filled white so any area the callback leaves
// unpainted matches the dialog background. The callback gets the pixmap's own rect, whose origin
// is 0,0, so callers draw in pixmap coordinates.
QPixmap picture(const QSize& size, const std::function<void(QPainter&, const QRect&)>& draw)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, pm.rect());
    return pm;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("splash"));
    setWindowTitle(QStringLiteral("About Vorna Software"));
    // Qt deletes the dialog when it closes, so the member label and button pointers must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    WhiteBackground(this);
    setFixedSize(TwipsToPixels(5370), TwipsToPixels(3975));

    auto* panel = new QFrame(this);
    panel->setGeometry(TwipsRect(0, 0, 5295, 3975));
    panel->setFrameShape(QFrame::Box);

    // Without `in`, the label is a child of the dialog. With `in`, the label's rectangle is
    // measured from that widget's top-left corner instead.
    const auto label = [this](const QString& text, const QRect& r, const QFont& f, QWidget* in = nullptr) {
        auto* l = new QLabel(text, in ? in : this);
        l->setGeometry(r);
        l->setFont(f);
        return l;
    };
    auto* logo = label(QString(), TwipsRect(120, 120, 1215, 735), font());
    // The 71×49 pixmap gets a rounded box inset 4 px on each side, so the box is 63×41 with the
    // letter centred over the whole area.
    logo->setPixmap(picture(QSize(71, 49), [](QPainter& p, const QRect& r) {
        p.setBrush(QColor(150, 20, 20));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 6, 6);
        p.setPen(Qt::white);
        p.setFont(Face("Trebuchet MS", 16, true));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("H"));
    }));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setGeometry(TwipsRect(1425, 135, 30, 600));

    lblTitle = label(QStringLiteral("Hallvorn"), TwipsRect(1560, 60, 2535, 375), Face("Trebuchet MS", 9.75, true));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // A web address with a scheme is shown as its host name only. Text that QUrl parses with no
    // host, such as an address written without a scheme, is shown whole.
    const QString host = QUrl(Settings::SupplierWebAddress()).host();
    label(host.isEmpty() ? Settings::SupplierWebAddress() : host, TwipsRect(1560, 315, 3975, 255),
          Face("Tahoma", 8.25));
    label(Settings::SupplierEmail() + QStringLiteral("  |  ") + Settings::SupplierPhone(),
          TwipsRect(1560, 600, 3735, 255), Face("Tahoma", 8.25));
    auto* strip = label(QString(), TwipsRect(0, 840, 5220, 255), font());
    strip->setPixmap(picture(QSize(346, 17), [](QPainter& p, const QRect& r) {
        // Horizontal gradient: red at the strip's left edge fading to white at its right edge,
        // over the pixmap's 346 px.
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(200, 0, 0));
        g.setColorAt(1, Qt::white);
        p.fillRect(r, g);
    }));
    auto* banner = label(QString(), TwipsRect(120, 1200, 4575, 1215), font());
    banner->setPixmap(picture(QSize(256, 77), [](QPainter& p, const QRect& r) {
        p.setPen(QColor(150, 20, 20));
        p.setFont(Face("Trebuchet MS", 20, true));
        // The text is centred vertically in the top 55 of the banner's 77 px, leaving its bottom
        // 22 px clear.
        p.drawText(r.adjusted(0, 0, 0, -22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Larkvane"));
    }));
    // Because the banner is the parent, 600,960 is measured from the banner's corner, not the
    // dialog's.
    lblCopyright = label(QStringLiteral("Copyright (c) Hallvorn. All rights reserved."), TwipsRect(600, 960, 3015, 320),
                         Face("Arial", 8.25), banner);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    // The faces installed here run wider than the one the line was sized for:
    // it takes the room the banner has to its right before its font shrinks.
    lblCopyright->resize(std::min(banner->width() - lblCopyright->x(),
                                  std::max(lblCopyright->width(), lblCopyright->sizeHint().width())),
                         lblCopyright->height());
    ShrinkToFit(lblCopyright);

    // The warning against copying has neither heading nor text: its frame
    // would show as an empty box, so none of it is drawn.
    lblVersion = label(QStringLiteral("Version 2.0"), TwipsRect(120, 3480, 975, 255), Face("Tahoma", 8.25));
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    cmdSysInfo =
        NamedButton(this, "cmdSysInfo", "&System Info", TwipsRect(2640, 3480, 1215, 375), Face("Tahoma", 8.25, true));
    cmdOK = NamedButton(this, "cmdOK", "&OK", TwipsRect(3960, 3480, 1215, 375), Face("Tahoma", 8.25, true));
    connect(cmdSysInfo, &KvButton::Click, this, &AboutBox::StartSysInfo);
    connect(cmdOK, &KvButton::Click, this, &QDialog::accept);
    // Runs after setFixedSize and all children are placed, so centring uses the final size.
    CentreOnScreen(this);
}

// Does not start any external tool. It shows a plain OK message with this dialog as parent.
void AboutBox::StartSysInfo()
{
    Msg(QStringLiteral("System Information Is Unavailable At This Time"), MsgIcon::None, QStringLiteral("Larkvane"),
        MsgButtons::Ok, this);
}

}  // namespace lv
