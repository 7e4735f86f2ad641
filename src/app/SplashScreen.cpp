#include "app/SplashScreen.h"

#include "app/Agreement.h"
#include "app/MainWindow.h"
#include "session/Shared.h"
#include "app/Startup.h"
#include "app/SupportFiles.h"
#include "ui/WindowSupport.h"
#include "app/AgreementWindow.h"
#include "app/FirstRunWindow.h"
#include "platform/Contrast.h"
#include "platform/NoRows.h"
#include "platform/PixelRules.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QtMath>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

namespace lv {

namespace {

// Makes sure the shared connection is open; a failure is left to the query.
void ensureConnection()
{
    if (DbConnection->isOpen()) return;
    try {
        DbConnection->open();
    } catch (const DbError& e) {
        qWarning().noquote() << "The database could not be opened:" << e.description();
    }
}

// The fixed single-line border around the client area. A window without a
// title bar gets no border from the window manager, so the splash draws it.
constexpr int kBorder = 1;

// A place given in twips within the client area, in the window's pixels.
QRect clientRect(double left, double top, double width, double height)
{
    return TwipsRect(left, top, width, height).translated(kBorder, kBorder);
}

}  // namespace

SplashScreen::SplashScreen() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("splashh"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixels(7440) + 2 * kBorder, TwipsToPixels(3885) + 2 * kBorder);

    Label1 = NamedLabel(this, "Label1", QStringLiteral("Initializing..."), clientRect(120, 2640, 7575, 255),
                        Face("Verdana", 8.25));
    // The design's grey (128) reads at 3.9 to 1 on white: the same grey, darker. Small smoothed
    // strokes come out lighter than their colour on some screens, so it aims past the guidelines' 4.5.
    constexpr double kStatusContrast = 5.0;
    Label1->setStyleSheet(
        QStringLiteral("color: %1;").arg(ReadableOn(QColor(128, 128, 128), Qt::white, kStatusContrast).name()));
    Label2 =
        NamedLabel(this, "Label2",
                   QStringLiteral("User must Agree with the License Agreement and Terms and Conditions of this product "
                                  "as issued by the Company."),
                   clientRect(120, 3080, 5295, 495), Face("Tahoma", 8.25));
    Label2->setWordWrap(true);
    Label11 = NamedLabel(this, "Label11", QStringLiteral("Larkvane is a product of Hallvorn."),
                         clientRect(120, 3560, 3855, 255), Face("Tahoma", 8.25));
    // The progress itself is never seen: it sits below the client area.
    P = new QProgressBar(this);
    P->setObjectName(QStringLiteral("P"));
    P->setRange(0, 100);
    P->setValue(0);
    P->setGeometry(clientRect(960, 4800, 5295, 255));
    P->hide();
    Label3 = NamedLabel(this, "Label3", QStringLiteral("Label3"), clientRect(3480, 5160, 735, 375), font());
    Label3->hide();

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(100);
    connect(Timer4, &QTimer::timeout, this, &SplashScreen::Timer4_Timer);
    Timer4->start();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    // The product's picture: a plain band with its name over white.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.save();
    p.translate(kBorder, kBorder);
    p.setClipRect(QRect(QPoint(), ClientSize()));
    const QRect band(0, 0, 500, 160);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, QColor(120, 10, 10));
    g.setColorAt(1, QColor(220, 90, 40));
    p.fillRect(band, g);
    p.setPen(Qt::white);
    QFont big(QStringLiteral("Trebuchet MS"));
    big.setPointSize(30);
    big.setBold(true);
    p.setFont(big);
    p.drawText(band.adjusted(24, 0, 0, -30), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Larkvane"));
    big.setPointSize(11);
    big.setBold(false);
    p.setFont(big);
    p.drawText(band.adjusted(28, 0, 0, -12), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Recharge card printing, version 2.0"));
    p.restore();

    // The border last, in the screen's own pixels: at a scale of 1.5 a line one
    // pixel inside the edge in the window's units is not the edge of the screen's.
    const qreal dpr = devicePixelRatioF();
    const QRect device(QPoint(), (QSizeF(size()) * dpr).toSize());
    p.scale(1 / dpr, 1 / dpr);
    const int line = kBorder * std::max(1, qFloor(dpr));
    const QColor border = BorderColour();
    p.fillRect(QRect(device.left(), device.top(), device.width(), line), border);
    p.fillRect(QRect(device.left(), device.bottom() + 1 - line, device.width(), line), border);
    p.fillRect(QRect(device.left(), device.top(), line, device.height()), border);
    p.fillRect(QRect(device.right() + 1 - line, device.top(), line, device.height()), border);
}

QSize SplashScreen::ClientSize() { return {TwipsToPixels(7440), TwipsToPixels(3885)}; }

QColor SplashScreen::BorderColour()
{
    // The platform's window-frame colour, as a border of its kind is drawn in.
    return QColor::fromRgb(SystemColor(6).value_or(Colorref::Rgb(0, 0, 0)).toQRgb());
}

void SplashScreen::Form_Load()
{
    CentreOnScreen(this);
    ShowOnTop(this, true);
}

void SplashScreen::closeEvent(QCloseEvent* e)
{
    Timer4->stop();
    QWidget::closeEvent(e);
}

void SplashScreen::closeAndShowAgreement()
{
    Timer4->stop();
    close();
    ShowAgreement();
}

void SplashScreen::Form_Activate()
{
    ensureConnection();
    bool accepted = false;
    try {
        accepted = AgreementAccepted(*DbConnection);
    } catch (const DbError& e) {
        // Unreadable counts as not accepted here.
        TreatAsNoRows(e, "The agreement");
    }
    if (!accepted) closeAndShowAgreement();
}

void SplashScreen::Timer4_Timer()
{
    const int value = P->value() + 1;
    P->setValue(value);
    Label3->setText(QString::number(value));
    switch (value) {
    case 30:
        Label1->setText(QStringLiteral("Preparing your system for startup use, verifying components..."));
        break;
    case 45:
        Label1->setText(QStringLiteral("Checking for vital files and folders..."));
        break;
    case 65:
        checkSupportFiles();
        break;
    case 85:
        Label1->setText(QStringLiteral("Performing final verifications on Application Initialization..."));
        break;
    case 95:
        Label1->setText(QStringLiteral("Ready..."));
        break;
    case 100:
        finish();
        break;
    default:
        break;
    }
}

void SplashScreen::checkSupportFiles()
{
    const SupportFilesPresent files = CheckSupportFiles(ProgramFolder());
    if (files.needFirstRun()) {
        Label1->setText(QStringLiteral("Creating vital System Objects for first time use..."));
        Timer4->stop();
        auto* w = new FirstRunWindow(this);
        w->Form_Load();
        return;
    }
    // A missing database alone is not reported here: start-up already failed on it.
    if (files.database)
        Label1->setText(QStringLiteral("Authenticating System Objects for safe running of Application..."));
}

void SplashScreen::finish()
{
    Timer4->stop();
    ensureConnection();
    bool accepted = true;
    try {
        accepted = AgreementAccepted(*DbConnection);
    } catch (const DbError& e) {
        // Unreadable at the end: the start goes on as accepted.
        TreatAsNoRows(e, "The agreement");
    }
    if (!accepted) {
        closeAndShowAgreement();
        return;
    }
    close();
    ShowMainWindowAndLogin();
}

SplashScreen* ShowSplash()
{
    auto* s = new SplashScreen();
    s->Form_Load();
    s->Form_Activate();
    return s;
}

void ShowAgreement() { ShowModal(new AgreementWindow()); }

}  // namespace lv
