/*
 * Builds and runs the main window: a menu bar, two frames of per-network voucher counters, an
 * optional toolbar created by class id, and the login shown over it. Form_Activate is the single
 * refresh: it recounts stock from the database, shows the counts, enables the admin menu by
 * designation and disables items whose opener is missing. It runs after the login closes, after
 * any window opened over this one closes, and directly when an opener shows nothing. Layout is
 * recomputed on every resize and every count. One MainWindow is kept in a guarded static.
 */
#include "app/MainWindow.h"

#include "app/LoginWindow.h"
#include "app/MainToolbarSettings.h"
#include "app/MainWindowOpeners.h"
#include "session/Shared.h"
#include "ui/WindowSupport.h"
#include "vouchers/Networks.h"
#include "vouchers/VoucherSchema.h"
#include "app/AboutBox.h"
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

// A function-local static created on first use; QPointer becomes null when the window is deleted,
// which lets ShowMainWindowAndLogin build a new one.
QPointer<MainWindow>& mainWindow()
{
    static QPointer<MainWindow> w;
    return w;
}

// Menu helpers give each action the given object name, separators and submenu actions included;
// shown=false adds the entry but keeps it hidden.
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
    // The name is set on both the submenu and its menu action.
    QMenu* m = menu->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// The width of each counter frame in twips; placeFrames and the held-vouchers note both take their
// widths from it.
constexpr int kFrameWidthTwips = 6735;

// A network's two counters, left to right: where they stand, the size of
// their caption and the labels of the numbers and their captions in each
// frame. Their caption and hue are the network's (Networks()).
struct CounterColumn {
    const char* code;
    int left, numberWidth, captionWidth;
    double captionPoints;
    // Pointers to MainWindow members, so buildCounters creates, and ShowCounts updates, the four
    // labels of each column through this one table.
    QLabel* MainWindow::*unprinted;
    QLabel* MainWindow::*unprintedCaption;
    QLabel* MainWindow::*printed;
    QLabel* MainWindow::*printedCaption;
    const char *unprintedName, *unprintedCaptionName, *printedName, *printedCaptionName;
};
// Six columns, while one network in the menus has no column here. Each left plus width stays
// inside the frame width; the last column ends at 5760 + 855 = 6615 of 6735 twips.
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
    // Renders the frame over its parent's window colour and samples the centre pixel. The flags
    // draw only the background, not children, so the sample shows what the style paints inside or
    // lets show through.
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
    // updateAvailability at the end of the constructor uses the menu actions, so the menus must
    // exist before it runs.
    buildMenus();
    buildCounters();
    createToolbar();
    // The designed size in twips, which FitOnScreen may then reduce.
    resize(TwipsToPixels(13800), TwipsToPixels(8160));
    // Its restored size too stays within the screen (at 150 % on a 1366 x 768
    // screen the designed size is larger than it); the frames follow the width.
    FitOnScreen(this);
    // Items whose opener is missing are disabled before anyone has logged in.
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

    // Top-level captions carry trailing spaces, which widen their entries in the bar.
    fileMenu = top("&File    ", "fl");
    importPinsItem = item(fileMenu, "Import Pins", "impx", false);
    importPinFileItem = item(fileMenu, "Import PIN File", "imp");
    fileSeparator1 = separator(fileMenu, "xcx");
    importMtn17Item = item(fileMenu, "Import PIN File (17 Digits MTN)", "isdmt", false);
    fileSeparator2 = separator(fileMenu, "vbv", false);
    changePasswordItem = item(fileMenu, "Change Password", "cpw");
    fileSeparator3 = separator(fileMenu, "qwe");
    listOfIndexItem = item(fileMenu, "List of Index", "li");
    fileSeparator4 = separator(fileMenu, "jhh");
    exitMenu = submenu(fileMenu, "Exit Application", "xt");
    lockItem = item(exitMenu, "Lock Application", "lcapp");
    exitSeparator = separator(exitMenu, "der");
    shutdownItem = item(exitMenu, "Shutdown Application", "sapp");

    // A network's print or re-print item, captioned and shown as the network
    // is in the menus, hands its code on.
    const auto network = [this](QMenu* menu, const char* code, const char* name, bool reprint) {
        // FindNetwork's result is dereferenced unchecked, so every code passed here must be one it
        // knows.
        const Network& n = *FindNetwork(QString::fromLatin1(code));
        QAction* a = item(menu, n.menuCaption, name, n.inMenus);
        // The network code is captured by value, so the action still has it after this builder
        // returns; reprint chooses between the re-print and print openers.
        connect(a, &QAction::triggered, this, [this, net = n.code, reprint] {
            openChild([&] { return reprint ? OpenReprintWindow(this, net) : OpenPrintWindow(this, net); });
        });
        return a;
    };
    printMenu = top("&Print Options    ", "prnt");
    printVouchersMenu = submenu(printMenu, "Print Vouchers", "pvc");
    printAirtelItem = network(printVouchersMenu, "AIRTEL", "airtel", false);
    printSeparator1 = separator(printVouchersMenu, "ads");
    printEtisalatItem = network(printVouchersMenu, "ETISALAT", "eti", false);
    printSeparator2 = separator(printVouchersMenu, "eds");
    printGloItem = network(printVouchersMenu, "GLO", "glo", false);
    printSeparator3 = separator(printVouchersMenu, "gds");
    printMtnItem = network(printVouchersMenu, "MTN", "mtn", false);
    printSeparator4 = separator(printVouchersMenu, "mds");
    printMtnnItem = network(printVouchersMenu, "MTNN", "mtnn", false);
    printStarcommsItem = network(printVouchersMenu, "STARCOMMS", "star", false);
    printSeparator5 = separator(printVouchersMenu, "sds", false);
    printVisafoneItem = network(printVouchersMenu, "VISAFONE", "visa", false);
    reprintVouchersMenu = submenu(printMenu, "Re-print Vouchers", "rprnt");
    reprintAirtelItem = network(reprintVouchersMenu, "AIRTEL", "air1", true);
    reprintSeparator1 = separator(reprintVouchersMenu, "a1");
    reprintEtisalatItem = network(reprintVouchersMenu, "ETISALAT", "eti1", true);
    reprintSeparator2 = separator(reprintVouchersMenu, "e1");
    reprintGloItem = network(reprintVouchersMenu, "GLO", "glo1", true);
    reprintSeparator3 = separator(reprintVouchersMenu, "g1");
    reprintMtnItem = network(reprintVouchersMenu, "MTN", "mtn1", true);
    reprintSeparator4 = separator(reprintVouchersMenu, "s1");
    reprintMtnnItem = network(reprintVouchersMenu, "MTNN", "mtnn1", true);
    reprintStarcommsItem = network(reprintVouchersMenu, "STARCOMMS", "star1", true);
    reprintSeparator5 = separator(reprintVouchersMenu, "m1", false);
    reprintVisafoneItem = network(reprintVouchersMenu, "VISAFONE", "v1", true);

    adminMenu = top("&Admin Options    ", "adm");
    setupMenu = submenu(adminMenu, "Setup", "sup");
    companySettingsItem = item(setupMenu, "Company Settings", "cdet");
    setupSeparator = separator(setupMenu, "cc");
    newStaffItem = item(setupMenu, "New Staff", "nu");
    flushMenu = submenu(adminMenu, "Flush PINs", "fpin");
    flushPrintedItem = item(flushMenu, "Printed PINs", "ppin");
    flushSeparator = separator(flushMenu, "pp");
    flushLoadedItem = item(flushMenu, "Loaded PINs", "ldp");
    deleteStaffItem = item(adminMenu, "Delete Staff", "delU");

    helpMenu = top("&Help", "hlp");
    aboutItem = item(helpMenu, "About Larkvane", "qvx");

    moreMenu = top("More", "mor");
    // Opening this submenu downloads nothing; its items do.
    pgpMenu = submenu(moreMenu, "Download PGP Software", "dpgp");
    pgp32Item = item(pgpMenu, "32-bit PGP Software (38 MB)", "pgtt");
    pgpSeparator1 = separator(pgpMenu, "pgttsp");
    pgp64Item = item(pgpMenu, "64-bit PGP Software (49 MB)", "pgpsf");
    pgpSeparator2 = separator(pgpMenu, "pgsfsp");
    pgpBothItem = item(pgpMenu, "32-bit/64-bit PGP Software (84 MB)", "pgpcomb");
    moreSeparator1 = separator(moreMenu, "pgsp");
    purchaseBulkPinsItem = item(moreMenu, "Purchase Bulk Pins", "pbp");
    moreSeparator2 = separator(moreMenu, "bkpsp");
    userManualItem = item(moreMenu, "User Manual/Guide", "uman");
    moreSeparator3 = separator(moreMenu, "spspsp");
    customizedVersionItem = item(moreMenu, "Get a Customized Version", "cust");

    connect(importPinFileItem, &QAction::triggered, this,
            [this] { openChild([&] { return OpenLoadingWindow(this); }); });
    connect(importMtn17Item, &QAction::triggered, this,
            [this] { openChild([&] { return OpenLoading17Window(this); }); });
    connect(changePasswordItem, &QAction::triggered, this, [this] { ChangePassword(); });
    connect(listOfIndexItem, &QAction::triggered, this,
            [this] { openChild([&] { return OpenBatchListWindow(this); }); });
    connect(lockItem, &QAction::triggered, this, [this] { LockApplication(); });
    connect(shutdownItem, &QAction::triggered, this, [this] { ShutdownApplication(); });

    connect(companySettingsItem, &QAction::triggered, this,
            [this] { openChild([&] { return OpenCompanyWindow(this); }); });
    connect(newStaffItem, &QAction::triggered, this,
            [this] { openChild([&] { return OpenStaffWindow(this, QString()); }); });
    connect(flushPrintedItem, &QAction::triggered, this, [this] {
        openChild(
            [&] { return OpenFlushWindow(this, QStringLiteral("Printed"), QStringLiteral("Flush Printed Vouchers")); });
    });
    connect(flushLoadedItem, &QAction::triggered, this, [this] {
        openChild(
            [&] { return OpenFlushWindow(this, QStringLiteral("Loaded"), QStringLiteral("Flush Loaded Vouchers")); });
    });
    connect(deleteStaffItem, &QAction::triggered, this, [this] { openChild([&] { return OpenUsersWindow(this); }); });
    connect(aboutItem, &QAction::triggered, this, [this] {
        // The About box is passed to afterChild like other child windows, so closing it also
        // recounts; ShowModal then shows it.
        auto* box = new AboutBox(this);
        afterChild(box);
        ShowModal(box);
    });

    // Each web item joins the supplier web address from Settings with a fixed path. If the shell
    // cannot open the result, the error callback shows the full address.
    const auto web = [this](QAction* a, const char* path) {
        const QString p = QString::fromLatin1(path);
        connect(a, &QAction::triggered, this, [this, p] {
            const QString address = Settings::SupplierWebAddress() + p;
            OpenInShell(address, [this, address] { couldNotOpen(CouldNotOpenAddressText(address)); });
        });
    };
    web(pgp32Item, "/PGP/PGP32.exe");
    web(pgp64Item, "/PGP/PGP64.exe");
    web(pgpBothItem, "/PGP/SecuredPGPInstaller.exe");
    web(purchaseBulkPinsItem, "/bulkpins");
    connect(userManualItem, &QAction::triggered, this, [this] {
        // The manual is looked for beside the program; CouldNotOpenManualText picks its message by
        // whether the file exists.
        const QString manual = BesideProgram(QStringLiteral("ZAVPellarineManual.pdf"));
        OpenInShell(manual, [this, manual] { couldNotOpen(CouldNotOpenManualText(manual)); });
    });
    connect(customizedVersionItem, &QAction::triggered, this, [this] { customizedSoftware(); });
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
    // Only the position was set, so adjustSize makes the notice exactly as wide as its text.
    Label1->adjustSize();

    const auto frame = [&](const char* name, const char* caption) {
        auto* f = new QGroupBox(QString::fromLatin1(caption), client);
        f->setObjectName(QString::fromLatin1(name));
        f->setFont(Face("Trebuchet MS", 11.25, true));
        f->resize(TwipsToPixels(kFrameWidthTwips), TwipsToPixels(1095));
        return f;
    };
    // frmprinted is captioned and filled with the unprinted counts, and frmunprinted with the
    // printed ones, as the column loop below places them.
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
    // Labels are centred horizontally at the top of their twip rectangle; their colour is the
    // network's counter colour passed through ReadableOn against the sampled frame ground.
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
    // A column's rectangles are the same in both frames, so a network's two counts sit at the same
    // horizontal place in each frame.
    for (const CounterColumn& c : kCounterColumns) {
        const Network& n = *FindNetwork(QString::fromLatin1(c.code));
        const QFont numberFont = counterFont();
        const QFont captionFont = Face("Trebuchet MS", c.captionPoints, true);
        const quint32 hue = n.counterColour;
        // this->*member stores the new label in the MainWindow field that the table names.
        this->*c.unprinted = label(frmprinted, c.unprintedName, QStringLiteral("0"),
                                   TwipsRect(c.left, 240, c.numberWidth, 495), numberFont, hue);
        this->*c.unprintedCaption = label(frmprinted, c.unprintedCaptionName, n.counterCaption,
                                          TwipsRect(c.left, 720, c.captionWidth, 615), captionFont, hue);
        this->*c.printed = label(frmunprinted, c.printedName, QStringLiteral("0"),
                                 TwipsRect(c.left, 240, c.numberWidth, 495), numberFont, hue);
        this->*c.printedCaption = label(frmunprinted, c.printedCaptionName, n.counterCaption,
                                        TwipsRect(c.left, 720, c.captionWidth, 615), captionFont, hue);
        // Captions are shrunk to their width once, here; the numbers are sized each time they
        // change, in ShowCounts.
        ShrinkToFit(this->*c.unprintedCaption);
        ShrinkToFit(this->*c.printedCaption);
    }
    AlignToFrameLine(frmprinted);
    AlignToFrameLine(frmunprinted);
}

void MainWindow::createToolbar()
{
    // The factory is looked up by class id; if nothing is registered, or the object is not an
    // OvToolBarFactory, qobject_cast yields null.
    auto* factory = qobject_cast<OvToolBarFactory*>(CreateObjectByClassId(QString::fromLatin1(toolbar::kClassId)));
    if (!factory) return;  // without the library the window has its menus alone
    OvToolBar1 = factory->CreateOvToolBar(MainToolbarProperties(), centralWidget());
    if (!OvToolBar1) return;
    OvToolBar1->setObjectName(QStringLiteral("OvToolBar1"));
    // The toolbar spans the client width at the top, 480 twips high; resizeToolbar keeps its width
    // in step with later resizes.
    OvToolBar1->setGeometry(0, 0, centralWidget()->width(), TwipsToPixels(480));
    // The connection is made by signature strings, so a signature mismatch is only reported as a
    // warning at run time and no click arrives.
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
    // At 15 twips per pixel, rowLeft is about width - 914 and minLeft about 352. A 1366-pixel
    // client therefore gives about 452, beside the logo, while 1024 gives about 110, under it.
    const int rowLeft = width - margin - 2 * frameWidth - gap;
    // A narrow screen (1024 pixels, or 150 % scaling) has no room beside the
    // logo: the frames go under it, side by side while they fit, else one
    // above the other, so no counter is ever off the screen.
    const bool besideLogo = rowLeft >= minLeft;
    const int top = besideLogo ? TwipsToPixels(500) : Picture1->geometry().bottom() + gap;
    // rowLeft + margin >= 0 means the pair fits once the margin is given up; left is clamped at 0
    // so the pair starts at the edge rather than off it.
    if (rowLeft + margin >= 0) {
        const int left = std::max(0, rowLeft);
        frmunprinted->move(left, top);
        frmprinted->move(left + frameWidth + gap, top);
    } else {
        // Stacked case: one frame width plus the margin is kept from the right edge, and
        // frmprinted goes below frmunprinted.
        const int left = std::max(0, width - margin - frameWidth);
        frmunprinted->move(left, top);
        frmprinted->move(left, top + frmunprinted->height() + gap);
    }
    // The note always sits under frmprinted, whichever layout was chosen, with its height taken
    // from its wrapped text at the frame width.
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
    // The frames are placed and the login is recentred only after the base class has applied the
    // new size.
    placeFrames();
    centreLogin();
}

void MainWindow::centreLogin()
{
    // Nothing is done when there is no login or it is hidden.
    if (!login_ || !login_->isVisible()) return;
    const QRect over = frameGeometry();
    const QSize size = login_->frameGeometry().size();
    // Centres the login's frame over the main window's frame in screen coordinates; a 1366-wide
    // window and a 360-wide login put its left edge 503 pixels in.
    login_->move(over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
}

void MainWindow::Form_Activate()
{
    // A child closing while the window is being destroyed calls back here; destroying_ turns that
    // call into a no-op.
    if (destroying_) return;
    // activations_ counts refreshes so that openChild can tell whether one happened while its
    // opener ran.
    ++activations_;
    refreshCounters();
    adminMenu->menuAction()->setEnabled(IsAdminDesig(LoggedInDesig));
    updateAvailability();
}

void MainWindow::refreshCounters()
{
    try {
        // A database failure clears the counts, so every counter shows 0 rather than stale
        // numbers.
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
            // The room is the label's content width less 4 pixels, so the ink keeps a margin on
            // both sides.
            const int room = l->contentsRect().width() - 4;
            QFont f = counterFont();
            // Starting at 18 points, each pass drops 0.25 point, so a number that first fits at 16
            // points takes 8 passes. The loop stops at 6 points even if the number is still too
            // wide.
            while (f.pointSizeF() > 6 && QFontMetrics(f).boundingRect(text).width() > room)
                f.setPointSizeF(f.pointSizeF() - 0.25);
            l->setFont(f);
            l->setText(text);
        };
        // The unprinted label shows the unused count and the printed label shows the printed
        // count; the getters upper-case the network code.
        show(this->*c.unprinted, GetUnVouchers(net, stored::kUnused));
        show(this->*c.printed, GetVouchers(net, stored::kPrinted));
    }
    QStringList held;
    for (const QString& net : CountedNetworks()) {
        const auto it = counts_.find(net);
        // Only networks with a positive held count are listed, each as its counter caption and
        // number, joined by commas.
        if (it != counts_.end() && it->second.held > 0)
            held << QStringLiteral("%1 %2").arg(NetworkCounterCaption(net)).arg(it->second.held);
    }
    heldNote->setText(held.isEmpty() ? QString()
                                     : QStringLiteral("Held by print runs not yet settled: %1. Counted neither as "
                                                      "printed nor as unprinted until they are settled.")
                                           .arg(held.join(QStringLiteral(", "))));
    heldNote->setVisible(!held.isEmpty());
    // The note's height may have changed with its text, so the frames and the note are laid out
    // again.
    placeFrames();
}

qint64 MainWindow::GetUnVouchers(const QString& network, const QString& status) const
{
    // Only the unused status has a count here; any other status, or a network missing from
    // counts_, gives 0.
    if (status != stored::kUnused) return 0;
    // Keys are upper-case codes, so a network name in any case still finds its entry.
    const auto it = counts_.find(network.toUpper());
    return it == counts_.end() ? 0 : it->second.unused;
}

qint64 MainWindow::GetVouchers(const QString& network, const QString& status) const
{
    // Only the printed status has a count here; any other status, or an unknown network, gives 0.
    if (status != stored::kPrinted) return 0;
    const auto it = counts_.find(network.toUpper());
    return it == counts_.end() ? 0 : it->second.printed;
}

void MainWindow::updateAvailability()
{
    // Each item is enabled only while its opener in Openers() is set.
    const MainWindowOpeners& o = Openers();
    importPinFileItem->setEnabled(bool(o.loading));
    importMtn17Item->setEnabled(bool(o.loading17));
    listOfIndexItem->setEnabled(bool(o.batchList));
    // An administrator only gets the refusal, which needs no window.
    changePasswordItem->setEnabled(bool(o.staff) || IsAdminDesig(LoggedInDesig));
    for (QAction* a : {printAirtelItem, printEtisalatItem, printGloItem, printMtnItem, printMtnnItem,
                       printStarcommsItem, printVisafoneItem})
        a->setEnabled(bool(o.print));
    for (QAction* a : {reprintAirtelItem, reprintEtisalatItem, reprintGloItem, reprintMtnItem, reprintMtnnItem,
                       reprintStarcommsItem, reprintVisafoneItem})
        a->setEnabled(bool(o.reprint));
    companySettingsItem->setEnabled(bool(o.company));
    newStaffItem->setEnabled(bool(o.staff));
    flushPrintedItem->setEnabled(bool(o.flush));
    flushLoadedItem->setEnabled(bool(o.flush));
    deleteStaffItem->setEnabled(bool(o.users));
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
    // A refresh already made while the opener ran, for example by a window that closed inside it,
    // is not repeated.
    const quint64 before = activations_;
    // A returned window recounts when it closes; a null result means nothing stays open, so a
    // recount happens now unless one has already run.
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
    // A missing or non-numeric Button_Index ends the handling here.
    if (!index.isValid() || !ok) return;
    ToolbarClick(i);
}

void MainWindow::popupMenu(QMenu* menu, int xTwips)
{
    // The menu pops up at the given horizontal offset, 500 twips down in the client area, just
    // below the 480-twip toolbar.
    menu->popup(centralWidget()->mapToGlobal(QPoint(TwipsToPixels(xTwips), TwipsToPixels(500))));
}

void MainWindow::ToolbarClick(int index)
{
    // Only odd indexes act, because even buttons are separators in MainToolbarProperties. Button 5
    // opens the admin menu only for an admin designation and otherwise does nothing.
    switch (index) {
    case 1:
        popupMenu(fileMenu, 0);
        break;
    case 3:
        popupMenu(printMenu, 1700);
        break;
    case 5:
        if (IsAdminDesig(LoggedInDesig)) popupMenu(adminMenu, 3400);
        break;
    case 7:
        popupMenu(helpMenu, 5100);
        break;
    case 9:
        popupMenu(moreMenu, 6900);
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
    // Administrators are always refused, even when the staff opener exists.
    if (IsAdminDesig(LoggedInDesig)) {
        Msg(QStringLiteral("Operation Denied! Administrator's password cannot be changed."), MsgIcon::Critical,
            QStringLiteral("Admin Password"), MsgButtons::Ok, this);
        return;
    }
    // A non-administrator without a staff opener gets nothing, and updateAvailability has already
    // disabled the item in that case.
    if (!Openers().staff) return;
    // Opens the staff window on the logged-in user's own name.
    openChild([&] { return OpenStaffWindow(this, LoggedInUser); });
}

LoginWindow* MainWindow::ShowLogin()
{
    auto* login = new LoginWindow(this);
    // login_ is kept so that centreLogin can move the login when the main window resizes.
    login_ = login;
    // The callback runs when the login closes. Open print runs are settled only if someone logged
    // in and the window is not being destroyed; the window then refreshes.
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
    // The shared user and designation are cleared first, so the admin menu and the settling step
    // stay off until the next successful login sets them again.
    LoggedInUser.clear();
    LoggedInDesig.clear();
    adminMenu->menuAction()->setEnabled(false);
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
    // There are two texts: one for a missing file and one for a file that exists but could not be
    // opened. Lines break with CR LF.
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
    // Shows only the host name when the supplier address parses to one; if QUrl finds no host, the
    // address is shown whole.
    const QString host = QUrl(Settings::SupplierWebAddress()).host();
    const QString text =
        QStringLiteral("Order a copy of Larkvane that carries your own company details and contacts.") +
        QStringLiteral("\r\n\r\n") + QStringLiteral("Phone: ") + Settings::SupplierPhone() + QStringLiteral("\r\n") +
        QStringLiteral("E-mail: ") + Settings::SupplierEmail() + QStringLiteral("\r\n") + QStringLiteral("Website: ") +
        (host.isEmpty() ? Settings::SupplierWebAddress() : host);
    Msg(text, MsgIcon::Information, QStringLiteral("Customized Software"), MsgButtons::Ok, this);
}

LoginWindow* ShowMainWindowAndLogin()
{
    QPointer<MainWindow>& w = mainWindow();
    // The window is created once and reused while it exists; showMaximized, Form_Activate and a
    // new login run on every call.
    if (!w) w = new MainWindow();
    w->showMaximized();
    w->Form_Activate();
    return w->ShowLogin();
}

// Returns null before the first ShowMainWindowAndLogin, or after the window has been deleted.
MainWindow* TheMainWindow() { return mainWindow(); }

}  // namespace lv
