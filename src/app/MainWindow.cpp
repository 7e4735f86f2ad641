#include "app/MainWindow.h"

#include "app/Form1.h"
#include "app/MainToolbarSettings.h"
#include "app/MainWindowOpeners.h"
#include "session/Shared.h"
#include "ui/WindowSupport.h"
#include "vouchers/Networks.h"
#include "vouchers/VoucherSchema.h"
#include "app/splash.h"
#include "platform/ClassRegistry.h"
#include "platform/Contrast.h"
#include "platform/Interaction.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "printing/SettleInWindow.h"
#include "toolbar/ToolbarTypes.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace lv {

namespace {

QPointer<MainWindow>& mainWindow()
{
    static QPointer<MainWindow> w;
    return w;
}

QAction* item(QMenu* menu, const QString& caption, const char* name, bool shown = true)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setVisible(shown);
    return a;
}

QAction* separator(QMenu* menu, const char* name, bool shown = true)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    a->setVisible(shown);
    return a;
}

QMenu* submenu(QMenu* menu, const char* caption, const char* name)
{
    QMenu* m = menu->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

constexpr int kFrameWidthTwips = 6735;

// A network's two counters, left to right: where they stand, the size of
// their caption and the labels of the numbers and their captions in each
// frame. Their caption and hue are the network's (Networks()).
struct CounterColumn {
    const char* code;
    int left, numberWidth, captionWidth;
    double captionPoints;
    QLabel* MainWindow::*unprinted;
    QLabel* MainWindow::*unprintedCaption;
    QLabel* MainWindow::*printed;
    QLabel* MainWindow::*printedCaption;
    const char *unprintedName, *unprintedCaptionName, *printedName, *printedCaptionName;
};
const CounterColumn kCounterColumns[] = {
    {"STARCOMMS", 120, 1335, 1335, 11.25, &MainWindow::Label4, &MainWindow::Label5, &MainWindow::Label23,
     &MainWindow::Label22, "Label4", "Label5", "Label23", "Label22"},
    {"MTNN", 1560, 1095, 1095, 12, &MainWindow::Label6, &MainWindow::Label7, &MainWindow::Label21, &MainWindow::Label20,
     "Label6", "Label7", "Label21", "Label20"},
    {"ETISALAT", 2760, 855, 975, 12, &MainWindow::Label8, &MainWindow::Label9, &MainWindow::Label19,
     &MainWindow::Label18, "Label8", "Label9", "Label19", "Label18"},
    {"AIRTEL", 3840, 855, 855, 12, &MainWindow::Label10, &MainWindow::Label11, &MainWindow::Label17,
     &MainWindow::Label16, "Label10", "Label11", "Label17", "Label16"},
    {"GLO", 4800, 855, 855, 12, &MainWindow::Label12, &MainWindow::Label13, &MainWindow::Label15, &MainWindow::Label14,
     "Label12", "Label13", "Label15", "Label14"},
    {"MTN", 5760, 855, 855, 12, &MainWindow::Label2, &MainWindow::Label3, &MainWindow::Label25, &MainWindow::Label24,
     "Label2", "Label3", "Label25", "Label24"},
};

// The colour the style fills an (empty) frame with.
QColor frameGround(QGroupBox* frame)
{
    QImage img(frame->size(), QImage::Format_RGB32);
    img.fill(frame->parentWidget()->palette().color(QPalette::Window));  // what shows through it
    frame->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return img.pixelColor(img.width() / 2, img.height() / 2);
}
// The counters' numbers at their full size.
QFont counterFont() { return Face("Trebuchet MS", 18, true); }

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Hallvorn - Larkvane 2.0"));
    setFont(Face("Trebuchet MS", 9.75, false));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    WhiteBackground(client);
    setCentralWidget(client);
    buildMenus();
    buildCounters();
    createToolbar();
    resize(TwipsToPixels(13800), TwipsToPixels(8160));
    // Its restored size too stays within the screen (at 150 % on a 1366 x 768
    // screen the designed size is larger than it); the frames follow the width.
    FitOnScreen(this);
    updateAvailability();
}

// Children closing while the window goes away must not reach a half-destroyed window.
MainWindow::~MainWindow() { destroying_ = true; }

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    const auto top = [&](const char* caption, const char* name) {
        QMenu* m = bar->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    fl = top("&File    ", "fl");
    impx = item(fl, "Import Pins", "impx", false);
    imp = item(fl, "Import PIN File", "imp");
    xcx = separator(fl, "xcx");
    isdmt = item(fl, "Import PIN File (17 Digits MTN)", "isdmt", false);
    vbv = separator(fl, "vbv", false);
    cpw = item(fl, "Change Password", "cpw");
    qwe = separator(fl, "qwe");
    li = item(fl, "List of Index", "li");
    jhh = separator(fl, "jhh");
    xt = submenu(fl, "Exit Application", "xt");
    lcapp = item(xt, "Lock Application", "lcapp");
    der = separator(xt, "der");
    sapp = item(xt, "Shutdown Application", "sapp");

    // A network's print or re-print item, captioned and shown as the network
    // is in the menus, hands its code on.
    const auto network = [this](QMenu* menu, const char* code, const char* name, bool reprint) {
        const Network& n = *FindNetwork(QString::fromLatin1(code));
        QAction* a = item(menu, n.menuCaption, name, n.inMenus);
        connect(a, &QAction::triggered, this, [this, net = n.code, reprint] {
            openChild([&] { return reprint ? OpenReprintWindow(this, net) : OpenPrintWindow(this, net); });
        });
        return a;
    };
    prnt = top("&Print Options    ", "prnt");
    pvc = submenu(prnt, "Print Vouchers", "pvc");
    airtel = network(pvc, "AIRTEL", "airtel", false);
    ads = separator(pvc, "ads");
    eti = network(pvc, "ETISALAT", "eti", false);
    eds = separator(pvc, "eds");
    glo = network(pvc, "GLO", "glo", false);
    gds = separator(pvc, "gds");
    mtn = network(pvc, "MTN", "mtn", false);
    mds = separator(pvc, "mds");
    mtnn = network(pvc, "MTNN", "mtnn", false);
    star = network(pvc, "STARCOMMS", "star", false);
    sds = separator(pvc, "sds", false);
    visa = network(pvc, "VISAFONE", "visa", false);
    rprnt = submenu(prnt, "Re-print Vouchers", "rprnt");
    air1 = network(rprnt, "AIRTEL", "air1", true);
    a1 = separator(rprnt, "a1");
    eti1 = network(rprnt, "ETISALAT", "eti1", true);
    e1 = separator(rprnt, "e1");
    glo1 = network(rprnt, "GLO", "glo1", true);
    g1 = separator(rprnt, "g1");
    mtn1 = network(rprnt, "MTN", "mtn1", true);
    s1 = separator(rprnt, "s1");
    mtnn1 = network(rprnt, "MTNN", "mtnn1", true);
    star1 = network(rprnt, "STARCOMMS", "star1", true);
    m1 = separator(rprnt, "m1", false);
    v1 = network(rprnt, "VISAFONE", "v1", true);

    adm = top("&Admin Options    ", "adm");
    sup = submenu(adm, "Setup", "sup");
    cdet = item(sup, "Company Settings", "cdet");
    cc = separator(sup, "cc");
    nu = item(sup, "New Staff", "nu");
    fpin = submenu(adm, "Flush PINs", "fpin");
    ppin = item(fpin, "Printed PINs", "ppin");
    pp = separator(fpin, "pp");
    ldp = item(fpin, "Loaded PINs", "ldp");
    delU = item(adm, "Delete Staff", "delU");

    hlp = top("&Help", "hlp");
    qvx = item(hlp, "About Larkvane", "qvx");

    mor = top("More", "mor");
    // Opening this submenu downloads nothing; its items do.
    dpgp = submenu(mor, "Download PGP Software", "dpgp");
    pgtt = item(dpgp, "32-bit PGP Software (38 MB)", "pgtt");
    pgttsp = separator(dpgp, "pgttsp");
    pgpsf = item(dpgp, "64-bit PGP Software (49 MB)", "pgpsf");
    pgsfsp = separator(dpgp, "pgsfsp");
    pgpcomb = item(dpgp, "32-bit/64-bit PGP Software (84 MB)", "pgpcomb");
    pgsp = separator(mor, "pgsp");
    pbp = item(mor, "Purchase Bulk Pins", "pbp");
    bkpsp = separator(mor, "bkpsp");
    uman = item(mor, "User Manual/Guide", "uman");
    spspsp = separator(mor, "spspsp");
    cust = item(mor, "Get a Customized Version", "cust");

    connect(imp, &QAction::triggered, this, [this] { openChild([&] { return OpenLoadingWindow(this); }); });
    connect(isdmt, &QAction::triggered, this, [this] { openChild([&] { return OpenLoading17Window(this); }); });
    connect(cpw, &QAction::triggered, this, [this] { ChangePassword(); });
    connect(li, &QAction::triggered, this, [this] { openChild([&] { return OpenBatchListWindow(this); }); });
    connect(lcapp, &QAction::triggered, this, [this] { LockApplication(); });
    connect(sapp, &QAction::triggered, this, [this] { ShutdownApplication(); });

    connect(cdet, &QAction::triggered, this, [this] { openChild([&] { return OpenCompanyWindow(this); }); });
    connect(nu, &QAction::triggered, this, [this] { openChild([&] { return OpenStaffWindow(this, QString()); }); });
    connect(ppin, &QAction::triggered, this, [this] {
        openChild(
            [&] { return OpenFlushWindow(this, QStringLiteral("Printed"), QStringLiteral("Flush Printed Vouchers")); });
    });
    connect(ldp, &QAction::triggered, this, [this] {
        openChild(
            [&] { return OpenFlushWindow(this, QStringLiteral("Loaded"), QStringLiteral("Flush Loaded Vouchers")); });
    });
    connect(delU, &QAction::triggered, this, [this] { openChild([&] { return OpenUsersWindow(this); }); });
    connect(qvx, &QAction::triggered, this, [this] {
        auto* box = new splash(this);
        afterChild(box);
        ShowModal(box);
    });

    const auto web = [this](QAction* a, const char* path) {
        const QString p = QString::fromLatin1(path);
        connect(a, &QAction::triggered, this, [this, p] {
            const QString address = Settings::SupplierWebAddress() + p;
            OpenInShell(address, [this, address] { couldNotOpen(CouldNotOpenAddressText(address)); });
        });
    };
    web(pgtt, "/PGP/PGP32.exe");
    web(pgpsf, "/PGP/PGP64.exe");
    web(pgpcomb, "/PGP/SecuredPGPInstaller.exe");
    web(pbp, "/bulkpins");
    connect(uman, &QAction::triggered, this, [this] {
        const QString manual = BesideProgram(QStringLiteral("ZAVPellarineManual.pdf"));
        OpenInShell(manual, [this, manual] { couldNotOpen(CouldNotOpenManualText(manual)); });
    });
    connect(cust, &QAction::triggered, this, [this] { customizedSoftware(); });
}

void MainWindow::buildCounters()
{
    QWidget* client = centralWidget();
    Picture1 = new QWidget(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(TwipsRect(120, 480, 5055, 1215));
    auto* logo = new QLabel(QStringLiteral("Larkvane"), Picture1);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFont(Face("Trebuchet MS", 24, true));
    logo->setStyleSheet(QStringLiteral("color: #8b0000;"));
    logo->setGeometry(TwipsRect(120, 60, 4800, 900));
    Label1 = new QLabel(QStringLiteral("Larkvane 2.0 \u00a9 Hallvorn. All rights reserved."), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette notice = Label1->palette();
    notice.setColor(QPalette::WindowText, GreyText());
    Label1->setPalette(notice);
    Label1->move(TwipsToPixels(120), TwipsToPixels(960));
    Label1->adjustSize();

    const auto frame = [&](const char* name, const char* caption) {
        auto* f = new QGroupBox(QString::fromLatin1(caption), client);
        f->setObjectName(QString::fromLatin1(name));
        f->setFont(Face("Trebuchet MS", 11.25, true));
        f->resize(TwipsToPixels(kFrameWidthTwips), TwipsToPixels(1095));
        return f;
    };
    frmprinted = frame("frmprinted", "UNPRINTED VOUCHERS");
    frmunprinted = frame("frmunprinted", "PRINTED VOUCHERS");
    // Shown while print runs not yet settled hold vouchers: counted there,
    // neither printed nor unprinted, as the printing window counts them.
    heldNote = new QLabel(client);
    heldNote->setObjectName(QStringLiteral("heldNote"));
    heldNote->setWordWrap(true);
    heldNote->setFont(Face("Trebuchet MS", 9.75, true));
    heldNote->setStyleSheet(QStringLiteral("color: #8b0000;"));
    heldNote->hide();

    // What the style fills the frames with, under the counters.
    const QColor ground = frameGround(frmprinted);
    const auto label = [ground](QGroupBox* in, const char* name, const QString& text, const QRect& r, const QFont& f,
                                quint32 colour) {
        auto* l = new QLabel(text, in);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setFont(f);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QPalette p = l->palette();
        // The network's own hue, dark enough to read as large text (3 to 1);
        // MTN's orange is a shade darker than its design colour.
        p.setColor(QPalette::WindowText, ReadableOn(OleColor(colour), ground, kLargeTextContrast));
        l->setPalette(p);
        return l;
    };
    for (const CounterColumn& c : kCounterColumns) {
        const Network& n = *FindNetwork(QString::fromLatin1(c.code));
        const QFont numberFont = counterFont();
        const QFont captionFont = Face("Trebuchet MS", c.captionPoints, true);
        const quint32 hue = n.counterColour;
        this->*c.unprinted = label(frmprinted, c.unprintedName, QStringLiteral("0"),
                                   TwipsRect(c.left, 240, c.numberWidth, 495), numberFont, hue);
        this->*c.unprintedCaption = label(frmprinted, c.unprintedCaptionName, n.counterCaption,
                                          TwipsRect(c.left, 720, c.captionWidth, 615), captionFont, hue);
        this->*c.printed = label(frmunprinted, c.printedName, QStringLiteral("0"),
                                 TwipsRect(c.left, 240, c.numberWidth, 495), numberFont, hue);
        this->*c.printedCaption = label(frmunprinted, c.printedCaptionName, n.counterCaption,
                                        TwipsRect(c.left, 720, c.captionWidth, 615), captionFont, hue);
        ShrinkToFit(this->*c.unprintedCaption);
        ShrinkToFit(this->*c.printedCaption);
    }
    AlignToFrameLine(frmprinted);
    AlignToFrameLine(frmunprinted);
}

void MainWindow::createToolbar()
{
    auto* factory = qobject_cast<OvToolBarFactory*>(CreateObjectByClassId(QString::fromLatin1(toolbar::kClassId)));
    if (!factory) return;  // without the library the window has its menus alone
    OvToolBar1 = factory->CreateOvToolBar(MainToolbarProperties(), centralWidget());
    if (!OvToolBar1) return;
    OvToolBar1->setObjectName(QStringLiteral("OvToolBar1"));
    OvToolBar1->setGeometry(0, 0, centralWidget()->width(), TwipsToPixels(480));
    connect(OvToolBar1, SIGNAL(Click(int)), this, SLOT(OvToolBar1_Click(int)));
    OvToolBar1->show();
}

void MainWindow::placeFrames()
{
    // Both frames stay whole inside the client area, right-aligned with 200
    // twips to spare and 50 between them, as far as the logo allows; on a
    // 1366-pixel-wide screen the maximised window shows both entirely.
    const int width = centralWidget()->width();
    const int frameWidth = TwipsToPixels(kFrameWidthTwips);
    const int gap = TwipsToPixels(50);
    const int margin = TwipsToPixels(200);
    const int minLeft = Picture1->geometry().right() + TwipsToPixels(120);
    const int rowLeft = width - margin - 2 * frameWidth - gap;
    // A narrow screen (1024 pixels, or 150 % scaling) has no room beside the
    // logo: the frames go under it, side by side while they fit, else one
    // above the other, so no counter is ever off the screen.
    const bool besideLogo = rowLeft >= minLeft;
    const int top = besideLogo ? TwipsToPixels(500) : Picture1->geometry().bottom() + gap;
    if (rowLeft + margin >= 0) {
        const int left = std::max(0, rowLeft);
        frmunprinted->move(left, top);
        frmprinted->move(left + frameWidth + gap, top);
    } else {
        const int left = std::max(0, width - margin - frameWidth);
        frmunprinted->move(left, top);
        frmprinted->move(left, top + frmunprinted->height() + gap);
    }
    heldNote->setGeometry(frmprinted->x(), frmprinted->geometry().bottom() + gap, frameWidth,
                          heldNote->heightForWidth(frameWidth));
    resizeToolbar();
}

void MainWindow::resizeToolbar()
{
    const int width = centralWidget()->width();
    if (OvToolBar1) OvToolBar1->resize(width, OvToolBar1->height());
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    placeFrames();
    centreLogin();
}

void MainWindow::centreLogin()
{
    if (!login_ || !login_->isVisible()) return;
    const QRect over = frameGeometry();
    const QSize size = login_->frameGeometry().size();
    login_->move(over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
}

void MainWindow::Form_Activate()
{
    if (destroying_) return;
    ++activations_;
    refreshCounters();
    adm->menuAction()->setEnabled(IsAdminDesig(LoggedInDesig));
    updateAvailability();
}

void MainWindow::refreshCounters()
{
    try {
        counts_ = CountStock(Connected(OpenDatabase()));
    } catch (const DbError&) {
        counts_.clear();
    }
    ShowCounts(counts_);
}

void MainWindow::ShowCounts(const StockCounts& counts)
{
    counts_ = counts;
    for (const CounterColumn& c : kCounterColumns) {
        const QString net = QString::fromLatin1(c.code);
        const auto show = [](QLabel* l, qint64 n) {
            // A clipped counter reads as a smaller number: from the full size,
            // shrink until the digits' ink, not just their advance, clears both sides.
            const QString text = QString::number(n);
            const int room = l->contentsRect().width() - 4;
            QFont f = counterFont();
            while (f.pointSizeF() > 6 && QFontMetrics(f).boundingRect(text).width() > room)
                f.setPointSizeF(f.pointSizeF() - 0.25);
            l->setFont(f);
            l->setText(text);
        };
        show(this->*c.unprinted, GetUnVouchers(net, stored::kUnused));
        show(this->*c.printed, GetVouchers(net, stored::kPrinted));
    }
    QStringList held;
    for (const QString& net : CountedNetworks()) {
        const auto it = counts_.find(net);
        if (it != counts_.end() && it->second.held > 0)
            held << QStringLiteral("%1 %2").arg(NetworkCounterCaption(net)).arg(it->second.held);
    }
    heldNote->setText(held.isEmpty() ? QString()
                                     : QStringLiteral("Held by print runs not yet settled: %1. Counted neither as "
                                                      "printed nor as unprinted until they are settled.")
                                           .arg(held.join(QStringLiteral(", "))));
    heldNote->setVisible(!held.isEmpty());
    placeFrames();
}

qint64 MainWindow::GetUnVouchers(const QString& network, const QString& status) const
{
    if (status != stored::kUnused) return 0;
    const auto it = counts_.find(network.toUpper());
    return it == counts_.end() ? 0 : it->second.unused;
}

qint64 MainWindow::GetVouchers(const QString& network, const QString& status) const
{
    if (status != stored::kPrinted) return 0;
    const auto it = counts_.find(network.toUpper());
    return it == counts_.end() ? 0 : it->second.printed;
}

void MainWindow::updateAvailability()
{
    const MainWindowOpeners& o = Openers();
    imp->setEnabled(bool(o.loading));
    isdmt->setEnabled(bool(o.loading17));
    li->setEnabled(bool(o.batchList));
    // An administrator only gets the refusal, which needs no window.
    cpw->setEnabled(bool(o.staff) || IsAdminDesig(LoggedInDesig));
    for (QAction* a : {airtel, eti, glo, mtn, mtnn, star, visa}) a->setEnabled(bool(o.print));
    for (QAction* a : {air1, eti1, glo1, mtn1, mtnn1, star1, v1}) a->setEnabled(bool(o.reprint));
    cdet->setEnabled(bool(o.company));
    nu->setEnabled(bool(o.staff));
    ppin->setEnabled(bool(o.flush));
    ldp->setEnabled(bool(o.flush));
    delU->setEnabled(bool(o.users));
}

void MainWindow::childEvent(QChildEvent* e)
{
    QMainWindow::childEvent(e);
    // Any window opened over this one recounts when it closes, also one that a
    // child opened in its own place (a loading window's Refresh).
    if (e->polished()) {
        auto* dialog = qobject_cast<QDialog*>(e->child());
        if (dialog && dialog->isWindow()) afterChild(dialog);
    }
}

void MainWindow::afterChild(QWidget* child)
{
    // Once per window: a second recount for one close would repeat its messages.
    static const char* const kWatched = "lvRecountsOnClose";
    if (child->property(kWatched).toBool()) return;
    child->setProperty(kWatched, true);
    WhenClosed(child, this, [this] { Form_Activate(); });
}

void MainWindow::openChild(const std::function<QWidget*()>& open)
{
    const quint64 before = activations_;
    if (QWidget* child = open()) {
        afterChild(child);
    } else if (activations_ == before) {
        // Nothing closed over this window meanwhile to recount it.
        Form_Activate();
    }
}

void MainWindow::OvToolBar1_Click(int)
{
    // The control says which button through Button_Index; a control that
    // cannot tell ends the handling silently.
    QObject* control = sender() ? sender() : OvToolBar1;
    if (!control) return;
    const QVariant index = control->property("Button_Index");
    bool ok = false;
    const int i = index.toInt(&ok);
    if (!index.isValid() || !ok) return;
    ToolbarClick(i);
}

void MainWindow::popupMenu(QMenu* menu, int xTwips)
{
    menu->popup(centralWidget()->mapToGlobal(QPoint(TwipsToPixels(xTwips), TwipsToPixels(500))));
}

void MainWindow::ToolbarClick(int index)
{
    switch (index) {
    case 1:
        popupMenu(fl, 0);
        break;
    case 3:
        popupMenu(prnt, 1700);
        break;
    case 5:
        if (IsAdminDesig(LoggedInDesig)) popupMenu(adm, 3400);
        break;
    case 7:
        popupMenu(hlp, 5100);
        break;
    case 9:
        popupMenu(mor, 6900);
        break;
    case 11:
        LockApplication();
        break;
    case 13:
        ShutdownApplication();
        break;
    default:
        break;
    }
}

void MainWindow::ChangePassword()
{
    if (IsAdminDesig(LoggedInDesig)) {
        Msg(QStringLiteral("Operation Denied! Administrator's password cannot be changed."), MsgIcon::Critical,
            QStringLiteral("Admin Password"), MsgButtons::Ok, this);
        return;
    }
    if (!Openers().staff) return;
    openChild([&] { return OpenStaffWindow(this, LoggedInUser); });
}

Form1* MainWindow::ShowLogin()
{
    auto* login = new Form1(this);
    login_ = login;
    ShowModal(login, this, [this] {
        // Print runs a copy of the program left open are settled (told, and
        // asked where the program cannot know) once someone is there to answer.
        if (!LoggedInUser.isEmpty() && !destroying_) {
            try {
                printing::SettleOpenRunsIn(this, Connected(OpenDatabase()), windowTitle());
            } catch (const NoDatabase&) {
                // OpenDatabase has said why.
            }
        }
        Form_Activate();
    });
    // At start-up the main window is still growing to its maximised size.
    centreLogin();
    return login;
}

void MainWindow::LockApplication()
{
    LoggedInUser.clear();
    LoggedInDesig.clear();
    adm->menuAction()->setEnabled(false);
    ShowLogin();
}

void MainWindow::ShutdownApplication()
{
    if (Msg(QStringLiteral("Are you sure you want to exit the system?"), MsgIcon::Question, QStringLiteral("Exit"),
            MsgButtons::YesNo, this) == MsgResult::Yes)
        Ui().EndProgram(0);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Closing never just hides the main window: the program ends or goes on.
    e->ignore();
    if (Msg(QStringLiteral("Are you sure you want to terminate the Application?"), MsgIcon::Question,
            QStringLiteral("Hallvorn"), MsgButtons::YesNo, this) == MsgResult::Yes)
        Ui().EndProgram(0);
}

QString CouldNotOpenManualText(const QString& manual)
{
    if (!QFileInfo::exists(manual))
        return QStringLiteral("The user manual is missing from the program's folder. It belongs at:\r\n") + manual +
               QStringLiteral("\r\n\r\nInstalling Larkvane again puts it back.");
    return QStringLiteral("The user manual could not be opened on this computer. It is the file:\r\n") + manual +
           QStringLiteral("\r\n\r\nOpen it with a PDF reader.");
}

QString CouldNotOpenAddressText(const QString& address)
{
    return QStringLiteral("The page could not be opened on this computer. Its address is:\r\n") + address +
           QStringLiteral("\r\n\r\nOpen it in a web browser.");
}

void MainWindow::couldNotOpen(const QString& text)
{
    Msg(text, MsgIcon::Critical, windowTitle(), MsgButtons::Ok, this);
}

void MainWindow::customizedSoftware()
{
    const QString host = QUrl(Settings::SupplierWebAddress()).host();
    const QString text =
        QStringLiteral("Order a copy of Larkvane that carries your own company details and contacts.") +
        QStringLiteral("\r\n\r\n") + QStringLiteral("Phone: ") + Settings::SupplierPhone() + QStringLiteral("\r\n") +
        QStringLiteral("E-mail: ") + Settings::SupplierEmail() + QStringLiteral("\r\n") + QStringLiteral("Website: ") +
        (host.isEmpty() ? Settings::SupplierWebAddress() : host);
    Msg(text, MsgIcon::Information, QStringLiteral("Customized Software"), MsgButtons::Ok, this);
}

Form1* ShowMainWindowAndLogin()
{
    QPointer<MainWindow>& w = mainWindow();
    if (!w) w = new MainWindow();
    w->showMaximized();
    w->Form_Activate();
    return w->ShowLogin();
}

MainWindow* TheMainWindow() { return mainWindow(); }

}  // namespace lv
