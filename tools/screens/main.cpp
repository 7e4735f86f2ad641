// larkvane-screens: draws the pictures of docs/ from the program itself.
//   docs/screens/  every window, opened offscreen on a demo database
//   docs/cards/    the first page of each paper type, from demo PIN files
// Run by scripts/screenshots. With --check it writes nothing and names every
// picture in docs/ that differs from what the program draws now, or that it
// no longer draws (a test runs it so).
#include "DemoStock.h"
#include "ShippedDatabase.h"

#include "admin/AdminWindows.h"
#include "app/Agreement.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/MainWindowOpeners.h"
#include "app/AgreementWindow.h"
#include "app/FirstRunWindow.h"
#include "app/AboutBox.h"
#include "app/SplashScreen.h"
#include "extract/Extraction.h"
#include "extract/ExtractorWindow.h"
#include "platform/DateText.h"
#include "platform/ProgramFolder.h"
#include "platform/QtInteraction.h"
#include "platform/Settings.h"
#include "platform/report/Fonts.h"
#include "platform/report/PageRenderer.h"
#include "printing/OutputWindow.h"
#include "printing/PaperTypes.h"
#include "printing/PrintRun.h"
#include "printing/PrintSelection.h"
#include "printing/RunPreview.h"
#include "printing/VoucherMarking.h"
#include "session/Shared.h"
#include "ui/WindowSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QFontDatabase>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace lv::screens {

namespace {

QString gOut;  // the docs folder
// With --screen NAME: only the windows an operator meets first, drawn on the
// screen the platform gives (its size and scale), into screens/NAME/.
QString gScreen;
int gFailures = 0;
// With --check: compare with the pictures in docs/ instead of writing them.
bool gCheck = false;
QStringList gDrawn;  // relative paths of the pictures drawn

void note(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

// Lets the window do the work it starts on showing (counts, layout).
void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Whether the picture in docs/ is `image`, pixel for pixel.
bool matchesKept(const QImage& image, const QString& relative)
{
    const QImage kept(gOut + QLatin1Char('/') + relative);
    return !image.isNull() && !kept.isNull() &&
           kept.convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32);
}

void save(const QImage& image, const QString& relative)
{
    const QString path = gOut + QLatin1Char('/') + relative;
    if (gCheck) {
        gDrawn << relative;
        if (!matchesKept(image, relative)) {
            note(QStringLiteral("stale: %1 (run scripts/screenshots)").arg(relative));
            ++gFailures;
        }
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.isNull() || !image.save(path)) {
        note(QStringLiteral("could not write %1").arg(path));
        ++gFailures;
        return;
    }
    note(QStringLiteral("wrote %1").arg(relative));
}

void saveWindow(QWidget* w, const QString& name)
{
    if (!w) {
        note(QStringLiteral("no window for %1").arg(name));
        ++gFailures;
        return;
    }
    const QString folder = gScreen.isEmpty() ? QStringLiteral("screens") : QStringLiteral("screens/") + gScreen;
    const QString relative = QStringLiteral("%1/%2.png").arg(folder, name);
    save(w->grab().toImage(), relative);
}

// Fonts keep the glyphs they drew, and the font cache lets go of fonts left
// unused on a timer: whether the preview's small card texts were drawn with a
// font used before, or with a fresh one, depended on how long the run had
// taken (a busy machine changed their shading). Loading and removing a font
// empties the cache, so the preview starts from fresh fonts on every run.
void freshFonts()
{
    QDirIterator fonts(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    const int id = fonts.hasNext() ? QFontDatabase::addApplicationFont(fonts.next()) : -1;
    if (id < 0) note(QStringLiteral("no font to load: the preview may draw with fonts used before"));
    QFontDatabase::removeApplicationFont(id);
}

// The preview at `size`, its page drawn for that size: once the window has
// its size the pages are drawn again, and the picture is taken after the
// preview's own signal that they are, never after a time.
void drawPreviewAt(QWidget* w, const QSize& size)
{
    auto* pages = w->findChild<QPrintPreviewWidget*>(QStringLiteral("preview"));
    if (!pages) return;
    w->resize(size);
    // The platform hands the window its new size as an event.
    while (w->size() != size) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    bool drawn = false;
    const QMetaObject::Connection said =
        QObject::connect(pages, &QPrintPreviewWidget::previewChanged, [&drawn] { drawn = true; });
    pages->updatePreview();
    while (!drawn) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(said);
    // Painted whole now, not when the platform's repaint timer comes round:
    // that paint, whole or in part, would fill the cache instead.
    w->repaint();
}

// The program's questions answered without a screen: messages are written
// out and answered No/Cancel, so no window waits for a hand.
class Answers : public QtInteraction {
public:
    MsgResult Message(const QString& text, MsgIcon, MsgButtons buttons, const QString& title, QWidget*) override
    {
        note(QStringLiteral("  [%1] %2").arg(title, text));
        switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgResult::No;
        case MsgButtons::Ok:
            return MsgResult::Ok;
        default:
            return MsgResult::Cancel;
        }
    }
    QString OpenFile(const QString&, const QString&, QWidget*, const QString&) override { return {}; }
    QString BrowseFolder(const QString&, QWidget*) override { return {}; }
    void OpenInShell(const QString&, std::function<void()>) override {}
    void EndProgram(int) override {}
};

// Opens a window the way the main window does (a blocking modal call) and
// grabs it once it has shown and done its first work; then closes it.
void captureModal(const QString& name, const std::function<void()>& open,
                  const std::function<void(QWidget*)>& prepare = {})
{
    bool grabbed = false;
    // Owned here, so a window that never opened leaves no shot for the next one.
    QTimer shot;
    shot.setSingleShot(true);
    QObject::connect(&shot, &QTimer::timeout, [&] {
        QPointer<QWidget> w = QApplication::activeModalWidget();
        settle();
        if (w && prepare) {
            prepare(w);
            settle(100);
        }
        saveWindow(w, name);
        grabbed = true;
        if (!w) return;
        if (auto* d = qobject_cast<QDialog*>(w.data()))
            d->done(QDialog::Rejected);
        else
            w->close();
    });
    shot.start(0);
    open();
    if (!grabbed) {
        note(QStringLiteral("%1 did not open").arg(name));
        ++gFailures;
    }
}

template <class W>
void captureShown(W* w, const QString& name)
{
    w->show();
    settle();
    saveWindow(w, name);
    w->hide();
    w->deleteLater();
}

QString fileName(const QString& words)
{
    QString name = words.toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    name.remove(QRegularExpression(QStringLiteral("^-|-$")));
    return name;
}

// A menu of the main window drawn open over the window's picture.
void captureMenu(MainWindow* main, QMenu* menu, const QString& name)
{
    QMenuBar* bar = main->menuBar();
    const QRect item = bar->actionGeometry(menu->menuAction());
    menu->popup(bar->mapToGlobal(item.bottomLeft()));
    settle(150);
    QImage picture = main->grab().toImage();
    QPainter p(&picture);
    p.drawImage(menu->mapToGlobal(QPoint(0, 0)) - main->mapToGlobal(QPoint(0, 0)), menu->grab().toImage());
    p.end();
    // Each submenu too, open beside its item.
    for (QAction* a : menu->actions()) {
        if (!a->menu() || !a->isVisible()) continue;
        QMenu* sub = a->menu();
        sub->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
        settle(150);
        QImage withSub = picture;
        QPainter q(&withSub);
        q.drawImage(sub->mapToGlobal(QPoint(0, 0)) - main->mapToGlobal(QPoint(0, 0)), sub->grab().toImage());
        q.end();
        sub->hide();
        save(withSub, QStringLiteral("screens/%1-%2.png").arg(name, fileName(a->text().remove(QLatin1Char('&')))));
    }
    menu->hide();
    save(picture, QStringLiteral("screens/%1.png").arg(name));
}

// The printing window's Print command with PRINT ALL ticked, as the window
// fills it for the network's stock.
printing::PrintCommand printAll(Database& db, const QString& paper, const QString& network)
{
    printing::PrintCommand command;
    command.paperType = paper;
    command.printAll = true;
    const printing::PrintStock stock = printing::CountPrintStock(db, network);
    command.fromText = QString::number(stock.lastPrinted() + 1);
    command.toText = QString::number(stock.allLoaded);
    command.quantityLeftText = QString::number(stock.unprinted);
    return command;
}

// The first page of a print run of every unprinted voucher of the network.
void captureCards(Database& db, const QString& paper, const QString& network, const QString& name)
{
    const printing::PreparedRun prepared = printing::PreparePrintRun(db, printAll(db, paper, network), network);
    if (prepared.refusal) {
        note(QStringLiteral("%1: %2").arg(name, prepared.refusal->text));
        ++gFailures;
        return;
    }
    save(report::PageRenderer(prepared.run).pageImage(0, 110), QStringLiteral("cards/%1.png").arg(name));
}

void copySupportFiles(const QString& from, const QString& to)
{
    for (const QString& f :
         {QStringLiteral("fc.avi"), QStringLiteral("libQuennToolbar.so"), QStringLiteral("ZAVPellarineManual.pdf")})
        QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
    const QDir logos(from + QStringLiteral("/tools"));
    QDir().mkpath(to + QStringLiteral("/tools"));
    for (const QString& f : logos.entryList(QDir::Files))
        QFile::copy(logos.filePath(f), to + QStringLiteral("/tools/") + f);
}

// The windows of the start, the main window and the windows the operator
// uses most, each where and as large as it opens on this screen.
int captureOnScreen(Database& db)
{
    WatchProgramWindows();
    captureShown(new AgreementWindow(), QStringLiteral("agreement"));
    RecordAgreement(*DbConnection);
    auto* start = new SplashScreen();
    start->Timer4->stop();
    start->Form_Load();
    captureShown(start, QStringLiteral("splash"));
    captureShown(new LoginWindow(), QStringLiteral("login"));

    LoggedInUser = QStringLiteral("ZAV");
    LoggedInDesig = QStringLiteral("Admin");
    const printing::PreparedRun printed = printing::PreparePrintRun(
        db, printAll(db, QStringLiteral("Plain Paper (10/page)"), QStringLiteral("AIRTEL")), QStringLiteral("AIRTEL"));
    printing::MarkVouchersPrinted(db, printing::RunVouchers(printed.run.rows), QStringLiteral("ZAV"));

    auto* main = new MainWindow();
    main->showMaximized();
    main->Form_Activate();
    settle(500);
    note(QStringLiteral("  main window %1x%2 on %3x%4")
             .arg(main->frameGeometry().width())
             .arg(main->frameGeometry().height())
             .arg(main->screen()->availableGeometry().width())
             .arg(main->screen()->availableGeometry().height()));
    saveWindow(main, QStringLiteral("main-window"));
    captureModal(QStringLiteral("loading"), [&] { OpenLoadingWindow(main); });
    const auto choosePaper = [](QWidget* w) {
        if (auto* paper = w->findChild<QComboBox*>(QStringLiteral("Combo2"))) paper->setCurrentIndex(0);
    };
    captureModal(
        QStringLiteral("printing"), [&] { OpenPrintWindow(main, QStringLiteral("MTN")); }, choosePaper);
    captureModal(
        QStringLiteral("re-printing"), [&] { OpenReprintWindow(main, QStringLiteral("AIRTEL")); }, choosePaper);
    captureModal(QStringLiteral("company-settings"), [&] { OpenCompanyWindow(main); });
    main->hide();
    main->deleteLater();
    DbConnection->close();
    return gFailures == 0 ? 0 : 1;
}

// With --check: every picture in the folders this run draws into that it
// did not draw is left over from a window or paper that is gone.
void noteLeftOver()
{
    const QStringList folders = gScreen.isEmpty() ? QStringList{QStringLiteral("screens"), QStringLiteral("cards")}
                                                  : QStringList{QStringLiteral("screens/") + gScreen};
    for (const QString& folder : folders)
        for (const QString& name : QDir(gOut + QLatin1Char('/') + folder).entryList({QStringLiteral("*.png")}))
            if (!gDrawn.contains(folder + QLatin1Char('/') + name)) {
                note(QStringLiteral("stale: %1/%2 is no longer drawn (run scripts/screenshots)").arg(folder, name));
                ++gFailures;
            }
}

int run()
{
    QTemporaryDir folder;
    copySupportFiles(QCoreApplication::applicationDirPath(), folder.path());
    SetProgramFolder(folder.path());
    ShippedRows rows;
    rows.zavPassword = QStringLiteral("zavdemo1");
    rows.koVrenPassword = QStringLiteral("kovren1");
    rows.companyName = QStringLiteral("Demo Airtime Ventures");
    rows.companyLocation = QStringLiteral("Ikeja, Lagos");
    CreateShippedDatabase(BesideProgram(QStringLiteral("Velmar.accdb")), QString::fromLatin1(kDefaultDatabasePassword),
                          rows);
    DbConnection->open();
    Database& db = DbConnection->db();

    // Every network's stock fills the largest page of any paper type.
    const QString pins = folder.path() + QStringLiteral("/pins");
    QDir().mkpath(pins);
    for (const QString& network : DemoNetworks()) {
        const qint64 stored = LoadDemoBatch(db, pins, network, network + QStringLiteral("-2612A"), 52, 1);
        if (stored != 52)
            throw std::runtime_error(
                QStringLiteral("%1 demo stock: %2 of 52 vouchers stored").arg(network).arg(stored).toStdString());
    }

    if (!gScreen.isEmpty()) return captureOnScreen(db);

    // Cards: each paper type, the networks in turn; the 10-a-page card, which
    // carries every network text, also for the networks whose logo the
    // others do not show.
    const QList<QPair<QString, QString>> cards = {
        {QStringLiteral("Plain Paper (10/page)"), QStringLiteral("MTN")},
        {QStringLiteral("Plain Paper (20/page)"), QStringLiteral("AIRTEL")},
        {QStringLiteral("Plain Paper (33/page)"), QStringLiteral("ETISALAT")},
        {QStringLiteral("Plain Paper (40/page)"), QStringLiteral("VISAFONE")},
        {QStringLiteral("Plain Paper (52/page)"), QStringLiteral("GLO")},
        {QStringLiteral("Customized Paper (10/page)"), QStringLiteral("MTNN")},
        {QStringLiteral("Customized Paper (20/page)"), QStringLiteral("STARCOMMS")},
        {QStringLiteral("Customized Paper (40/page)"), QStringLiteral("MTN")}};
    for (const auto& [paper, network] : cards) captureCards(db, paper, network, fileName(paper));
    for (const QString& network : {QStringLiteral("VISAFONE"), QStringLiteral("STARCOMMS")})
        captureCards(db, QStringLiteral("Plain Paper (10/page)"), network,
                     fileName(QStringLiteral("Plain Paper (10/page) ") + network));

    // The windows. Before the agreement is accepted: the agreement itself.
    captureShown(new AgreementWindow(), QStringLiteral("agreement"));
    RecordAgreement(*DbConnection);

    auto* start = new SplashScreen();
    start->Timer4->stop();
    start->P->setValue(40);
    captureShown(start, QStringLiteral("splash"));
    captureShown(new LoginWindow(), QStringLiteral("login"));
    // The first-run window, which the splash opens when fc.avi or tools/ is missing.
    auto* owner = new SplashScreen();
    owner->Timer4->stop();
    captureShown(new FirstRunWindow(owner), QStringLiteral("first-run"));
    owner->deleteLater();

    LoggedInUser = QStringLiteral("ZAV");
    LoggedInDesig = QStringLiteral("Admin");
    // Some stock printed, so the counters and the re-printing window have some.
    {
        const printing::PreparedRun printed = printing::PreparePrintRun(
            db, printAll(db, QStringLiteral("Plain Paper (10/page)"), QStringLiteral("AIRTEL")),
            QStringLiteral("AIRTEL"));
        printing::MarkVouchersPrinted(db, printing::RunVouchers(printed.run.rows), QStringLiteral("ZAV"));
    }

    auto* main = new MainWindow();
    main->resize(1366, 705);  // maximised on a 1366 x 768 screen
    main->show();
    main->Form_Activate();
    settle(500);
    saveWindow(main, QStringLiteral("main-window"));
    QMenuBar* bar = main->menuBar();
    for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible())
            captureMenu(main, a->menu(), QStringLiteral("main-window-menu-") + fileName(a->text().remove('&')));

    captureShown(new AboutBox(main), QStringLiteral("about"));
    captureModal(QStringLiteral("loading"), [&] { OpenLoadingWindow(main); });
    captureModal(QStringLiteral("loading-17-digits"), [&] { OpenLoading17Window(main); });
    // The printing windows with a paper type chosen, as the operator starts.
    const auto choosePaper = [](QWidget* w) {
        if (auto* paper = w->findChild<QComboBox*>(QStringLiteral("Combo2"))) paper->setCurrentIndex(0);
    };
    captureModal(
        QStringLiteral("printing"), [&] { OpenPrintWindow(main, QStringLiteral("MTN")); }, choosePaper);
    captureModal(
        QStringLiteral("re-printing"), [&] { OpenReprintWindow(main, QStringLiteral("AIRTEL")); }, choosePaper);
    {
        const printing::PreparedRun prepared = printing::PreparePrintRun(
            db, printAll(db, QStringLiteral("Plain Paper (10/page)"), QStringLiteral("MTN")), QStringLiteral("MTN"));
        captureModal(QStringLiteral("output"), [&] {
            OutputWindow out(prepared.run, prepared.printMode, db, LoggedInUser, main);
            out.exec();
        });
        captureModal(QStringLiteral("print-dialog"), [&] {
            (void)Ui().ChoosePrinter({QStringLiteral("ShopLaser"), QPageSize(QPageSize::A4)},
                                     {QStringLiteral("ShopLaser"), QStringLiteral("BackOffice")}, main);
        });
        captureModal(
            QStringLiteral("preview"),
            [&] {
                freshFonts();
                printing::PreviewRun(prepared.run, {}, main);
            },
            [](QWidget* w) { drawPreviewAt(w, QSize(1000, 700)); });
    }
    // The flush window shows the clock when it opens: the picture shows the
    // demo's load day, so that it changes only when the window does.
    const auto demoDay = [](QWidget* w) {
        if (auto* line = w->findChild<QLabel*>(QStringLiteral("Label8")))
            line->setText(QLocale().toString(QDate(2026, 12, 14), QLocale::LongFormat) + QStringLiteral(" - ") +
                          LoadTimeText(QTime(9, 20, 0)));
    };
    captureModal(
        QStringLiteral("flush-printed"),
        [&] { OpenFlushWindow(main, QStringLiteral("Printed"), QStringLiteral("Flush Printed Vouchers")); }, demoDay);
    captureModal(
        QStringLiteral("flush-loaded"),
        [&] { OpenFlushWindow(main, QStringLiteral("Loaded"), QStringLiteral("Flush Loaded Vouchers")); }, demoDay);
    captureModal(QStringLiteral("staff-new"), [&] { OpenStaffWindow(main, QString()); });
    // An administrator's password is not changed here: Ko-Vren changes his own.
    LoggedInUser = QStringLiteral("Ko-Vren");
    LoggedInDesig = QStringLiteral("User");
    captureModal(QStringLiteral("staff-change-password"), [&] { OpenStaffWindow(main, LoggedInUser); });
    LoggedInUser = QStringLiteral("ZAV");
    LoggedInDesig = QStringLiteral("Admin");
    captureModal(QStringLiteral("staff-delete"), [&] { OpenUsersWindow(main); });
    captureModal(QStringLiteral("company-settings"), [&] { OpenCompanyWindow(main); });
    captureModal(QStringLiteral("batch-list"), [&] { OpenBatchListWindow(main); });

    extract::ExtractorPlaces places = extract::DefaultPlaces();
    captureShown(new ExtractorWindow(extract::Stock(places)), QStringLiteral("extractor"));

    main->hide();
    main->deleteLater();
    DbConnection->close();
    return gFailures == 0 ? 0 : 1;
}

}  // namespace

}  // namespace lv::screens

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkvane"));
    // The pictures are the same on every machine, whatever its language.
    QLocale::setDefault(QLocale::c());
    const QStringList args = QApplication::arguments();
    QStringList rest = args.mid(1);
    lv::screens::gCheck = rest.removeAll(QStringLiteral("--check")) > 0;
    const bool screenRun = rest.size() == 3 && rest[1] == QLatin1String("--screen");
    if (rest.size() != 1 && !screenRun) {
        std::fprintf(stderr, "usage: larkvane-screens <docs folder> [--screen NAME] [--check]\n");
        return 2;
    }
    if (screenRun) lv::screens::gScreen = rest[2];
    lv::screens::gOut = QDir(rest[0]).absolutePath();
    lv::report::InstallFontSubstitutes();
    lv::screens::Answers answers;
    lv::SetInteraction(&answers);
    try {
        const int result = lv::screens::run();
        if (lv::screens::gCheck) lv::screens::noteLeftOver();
        return result == 0 && lv::screens::gFailures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkvane-screens: %s\n", e.what());
        return 1;
    }
}
