/*
 * Tests the main window. It covers the menu tree and toolbar, the administrator gate that follows
 * each login, locking and shutting down, and the stock counters and when they are recounted. It
 * also covers the settling of print runs left open, the links opened on the desktop, and the
 * layout and contrast of what the window draws. SetUp shows the window and activates it, and
 * loginAs changes the shared LoggedInUser and LoggedInDesig and activates it again so the gate is
 * applied anew. Feature windows are supplied through Openers(), so a test can see what each menu
 * item hands them.
 */
#include "ShellFixture.h"
#include "support/Pixels.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/MainWindowOpeners.h"
#include "session/Shared.h"
#include "app/AboutBox.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/print/PrintSystem.h"
#include "printing/PendingRuns.h"
#include "support/VoucherRows.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace lv;
using namespace lv::test;

namespace {

class MainWindowTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        main = new MainWindow();
        main->show();
        // Activated once after showing, so the counters and the gate reflect the fixture's data
        // before any test acts.
        main->Form_Activate();
    }
    void loginAs(const QString& user, const QString& desig)
    {
        LoggedInUser = user;
        LoggedInDesig = desig;
        main->Form_Activate();
    }
    // Reads the Admin title in the menu bar, which is what the gate switches, not the items inside
    // the menu.
    bool adminTitleEnabled() const { return main->adminMenu->menuAction()->isEnabled(); }
    // Returns the first of the five top menus that is visible, or null when none is, which tells
    // which menu a toolbar index popped.
    QMenu* openPopup() const
    {
        for (QMenu* m : {main->fileMenu, main->printMenu, main->adminMenu, main->helpMenu, main->moreMenu})
            if (m->isVisible()) return m;
        return nullptr;
    }
    void closePopups() const
    {
        // Hides all five so the next click starts with no menu open.
        for (QMenu* m : {main->fileMenu, main->printMenu, main->adminMenu, main->helpMenu, main->moreMenu}) m->hide();
    }
    // A stand-in for a feature's window: records what it was handed.
    QWidget* fakeWindow(const QString& name)
    {
        // Made with no parent and shown at once. The test owns it and must delete it, and closing
        // it is what the main window reacts to.
        auto* w = new QWidget();
        w->setObjectName(name);
        w->show();
        return w;
    }

    MainWindow* main = nullptr;
};

struct MenuItem {
    const char* name;
    const char* caption;
    // Holds the object name of the holding menu, not its caption, so a submenu such as "pvc"
    // counts as a menu too.
    const char* in;  // the menu that holds it
    bool shown;
};

TEST_F(MainWindowTest, MenuTreeAsDesigned)
{
    // Items marked false stay in the tree with their names and captions but are hidden.
    const MenuItem items[] = {
        {"impx", "Import Pins", "fl", false},
        {"imp", "Import PIN File", "fl", true},
        {"isdmt", "Import PIN File (17 Digits MTN)", "fl", false},
        {"cpw", "Change Password", "fl", true},
        {"li", "List of Index", "fl", true},
        {"xt", "Exit Application", "fl", true},
        {"lcapp", "Lock Application", "xt", true},
        {"sapp", "Shutdown Application", "xt", true},
        {"pvc", "Print Vouchers", "prnt", true},
        {"airtel", "Airtel", "pvc", true},
        {"eti", "9Mobile", "pvc", true},
        {"glo", "Glo", "pvc", true},
        {"mtn", "MTN", "pvc", true},
        {"mtnn", "MTN 10 Digits", "pvc", true},
        {"star", "Starcomms", "pvc", false},
        {"visa", "Visafone", "pvc", false},
        {"rprnt", "Re-print Vouchers", "prnt", true},
        {"air1", "Airtel", "rprnt", true},
        {"eti1", "9Mobile", "rprnt", true},
        {"glo1", "Glo", "rprnt", true},
        {"mtn1", "MTN", "rprnt", true},
        {"mtnn1", "MTN 10 Digits", "rprnt", true},
        {"star1", "Starcomms", "rprnt", false},
        {"v1", "Visafone", "rprnt", false},
        {"sup", "Setup", "adm", true},
        {"cdet", "Company Settings", "sup", true},
        {"nu", "New Staff", "sup", true},
        {"fpin", "Flush PINs", "adm", true},
        {"ppin", "Printed PINs", "fpin", true},
        {"ldp", "Loaded PINs", "fpin", true},
        {"delU", "Delete Staff", "adm", true},
        {"qvx", "About Larkvane", "hlp", true},
        {"dpgp", "Download PGP Software", "mor", true},
        {"pgtt", "32-bit PGP Software (38 MB)", "dpgp", true},
        {"pgpsf", "64-bit PGP Software (49 MB)", "dpgp", true},
        {"pgpcomb", "32-bit/64-bit PGP Software (84 MB)", "dpgp", true},
        {"pbp", "Purchase Bulk Pins", "mor", true},
        {"uman", "User Manual/Guide", "mor", true},
        {"cust", "Get a Customized Version", "mor", true},
    };
    for (const MenuItem& it : items) {
        // The holder is looked up anywhere under the window, but the item only among that menu's
        // own actions, so an item placed in the wrong submenu fails.
        auto* menu = main->findChild<QMenu*>(QString::fromLatin1(it.in));
        ASSERT_NE(menu, nullptr) << it.in;
        QAction* found = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(it.name)) found = a;
        ASSERT_NE(found, nullptr) << it.name;
        EXPECT_EQ(found->text(), QString::fromLatin1(it.caption)) << it.name;
        EXPECT_EQ(found->isVisible(), it.shown) << it.name;
    }
    QStringList titles;
    for (QAction* a : main->menuBar()->actions()) titles << a->text();
    // The trailing blanks on the first three titles are part of the expected captions.
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("&File    "), QStringLiteral("&Print Options    "),
                           QStringLiteral("&Admin Options    "), QStringLiteral("&Help"), QStringLiteral("More")}));
    // Separators keep their names and places too.
    const std::pair<const char*, bool> separators[] = {{"xcx", true}, {"vbv", false}, {"sds", false},
                                                       {"m1", false}, {"pgsp", true}, {"pgttsp", true}};
    for (const auto& [name, shown] : separators) {
        auto* a = main->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isSeparator()) << name;
        EXPECT_EQ(a->isVisible(), shown) << name;
    }
}

TEST_F(MainWindowTest, AdministratorGateOnMenuAndToolbarFollowsEveryLogin)
{
    // Case is ignored but blanks are not: " Admin" is refused like "User" and the empty
    // designation.
    const std::pair<const char*, bool> designations[] = {{"Admin", true}, {"admin", true}, {"ADMIN", true},
                                                         {"User", false}, {"", false},     {" Admin", false}};
    for (const auto& [desig, admin] : designations) {
        loginAs(QStringLiteral("someone"), QString::fromLatin1(desig));
        EXPECT_EQ(adminTitleEnabled(), admin) << desig;
        // Toolbar index 5 pops the Admin menu, and it should open only where the gate is open.
        main->ToolbarClick(5);
        EXPECT_EQ(main->adminMenu->isVisible(), admin) << desig;
        closePopups();
    }
}

TEST_F(MainWindowTest, LockClearsTheUserAndTheGateFollowsTheNextLogin)
{
    loginAs(QStringLiteral("ZAV"), QStringLiteral("Admin"));
    ASSERT_TRUE(adminTitleEnabled());
    // Locking clears both shared values, closes the gate and shows a fresh login with empty boxes.
    main->lockItem->trigger();
    EXPECT_TRUE(LoggedInUser.isEmpty());
    EXPECT_TRUE(LoggedInDesig.isEmpty());
    EXPECT_FALSE(adminTitleEnabled());
    auto* login = shown<LoginWindow>("Form1");
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->TUser->text().isEmpty());
    EXPECT_TRUE(login->TPass->text().isEmpty());

    login->TUser->setText(QStringLiteral("Ko-Vren"));
    login->TPass->setText(kKoVrenPassword);
    login->LoginAttempt();
    EXPECT_EQ(LoggedInUser, QStringLiteral("Ko-Vren"));
    // A plain user's login keeps the gate closed.
    EXPECT_FALSE(adminTitleEnabled());

    main->ToolbarClick(11);  // the toolbar's Lock
    login = shown<LoginWindow>("Form1");
    ASSERT_NE(login, nullptr);
    login->TUser->setText(QStringLiteral("zav"));
    login->TPass->setText(kZavPassword);
    login->LoginAttempt();
    // The admin name typed in lower case still opens the gate.
    EXPECT_TRUE(adminTitleEnabled());
}

// Runs a copy of the program left open are settled once someone logs in,
// who can be told and asked: one whose file is there and is the run's is
// recorded, and said; one the print system cannot be asked about is asked,
// and while the operator says later its vouchers are held, counted as held,
// neither printed nor unprinted.
TEST_F(MainWindowTest, LoggingInSettlesRunsLeftOpenAndCountsWhatIsHeld)
{
    // One batch of ten vouchers numbered 1 to 10.
    WriteVoucherBatch(db(), NumberedBatch(QStringLiteral("MTN"), QStringLiteral("B1"), 1, 10, QStringLiteral("PIN-")));
    // Builds the keys from "from" to "to", both ends included.
    const auto keys = [](qint64 from, qint64 to) {
        std::vector<printing::VoucherKey> v;
        for (qint64 n = from; n <= to; ++n) v.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
        return v;
    };
    // The first run went to a file: target is the name it takes and staging is a part file beside
    // it.
    RunExit exported;
    exported.how = PreviewOutcome::Exported;
    exported.target = file(QStringLiteral("cards.pdf"));
    exported.staging = file(QStringLiteral(".larkvane-AbCdEf.part"));
    const printing::WrittenRun run =
        printing::WriteDownRun(db(), printing::RunKind::Print, AsShown(db(), keys(1, 4)), QStringLiteral("Ko-Vren"),
                               QStringLiteral("run #1"), exported);
    const QByteArray pdf = "%PDF- four cards";
    // Recording the file's size and SHA-256 hash, then writing the same bytes to the target, lets
    // the check at login find the file is the run's own.
    printing::NoteRunFile(db(), run.id, pdf.size(), QCryptographicHash::hash(pdf, QCryptographicHash::Sha256));
    writeFile(QStringLiteral("cards.pdf"), pdf);  // it took the chosen name; then the program died
    // The second run went to a printer by name and left no file, so settling it needs the print
    // system.
    RunExit printed;
    printed.target = QStringLiteral("Shop");
    printing::WriteDownRun(db(), printing::RunKind::Print, AsShown(db(), keys(5, 6)), QStringLiteral("Ko-Vren"),
                           QStringLiteral("run #2"), printed);
    main->Form_Activate();
    EXPECT_EQ(main->Label2->text(), QStringLiteral("4"));  // MTN unprinted: 10, less 6 held
    EXPECT_TRUE(main->heldNote->isVisible());
    EXPECT_TRUE(main->heldNote->text().contains(QStringLiteral("MTN 6")));

    // A socket path that does not exist, so asking the print system about the second run fails.
    const QByteArray noPrintSystem = QFile::encodeName(file(QStringLiteral("no-cups.sock")));
    print::UsePrintSystem(noPrintSystem);
    LoginWindow* login = main->ShowLogin();
    // Cancel answers the question about the second run, leaving its two vouchers held.
    ui.AnswerNext(MsgResult::Cancel);
    login->TUser->setText(QStringLiteral("ZAV"));
    login->TPass->setText(kZavPassword);
    login->LoginAttempt();
    // Restored so later tests reach the default print system.
    print::UsePrintSystem({});

    // The question about the held run comes first, then the notice that the first run was
    // recorded. Counts after: 4 printed, 10 - 4 - 2 = 4 unprinted, 2 held.
    ASSERT_EQ(ui.shown.size(), 2u) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(
        ui.shown[0].text.contains(QStringLiteral("MTN batch B1, vouchers 5 to 6 (2 cards), printed by Ko-Vren")))
        << ui.shown[0].text.toStdString();
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("The print system could not be asked about it")));
    EXPECT_EQ(ui.shown[1].icon, MsgIcon::Information);
    EXPECT_TRUE(ui.shown[1].text.contains(
        QStringLiteral("Recorded as printed: MTN batch B1, vouchers 1 to 4 (4 cards), printed by Ko-Vren")))
        << ui.shown[1].text.toStdString();
    // Every count agrees: 4 printed, 2 held, 4 left.
    EXPECT_EQ(main->Label25->text(), QStringLiteral("4"));
    EXPECT_EQ(main->Label2->text(), QStringLiteral("4"));
    EXPECT_EQ(main->heldNote->text(), QStringLiteral("Held by print runs not yet settled: MTN 2. Counted neither as "
                                                     "printed nor as unprinted until they are settled."));
}

TEST_F(MainWindowTest, ToolbarButtonsPopTheirMenusAndTheRestDoNothing)
{
    loginAs(QStringLiteral("ZAV"), QStringLiteral("Admin"));
    // The odd indices 1 to 9 pop the five menus in menu-bar order.
    const std::pair<int, QMenu*> pops[] = {
        {1, main->fileMenu}, {3, main->printMenu}, {5, main->adminMenu}, {7, main->helpMenu}, {9, main->moreMenu}};
    for (const auto& [index, menu] : pops) {
        main->ToolbarClick(index);
        EXPECT_EQ(openPopup(), menu) << index;
        closePopups();
    }
    // 11 and 13 are left out because they lock and shut down. Every other index, including -1 and
    // those past the end, does nothing: no menu, message or login.
    for (int index : {-1, 0, 2, 4, 6, 8, 10, 12, 14, 15}) {
        main->ToolbarClick(index);
        EXPECT_EQ(openPopup(), nullptr) << index;
        EXPECT_TRUE(ui.shown.empty()) << index;
        EXPECT_EQ(shown<LoginWindow>("Form1"), nullptr) << index;
    }
}

TEST_F(MainWindowTest, ShutdownAsksAndOnlyYesEnds)
{
    ui.AnswerNext(MsgResult::No);
    // Toolbar index 13 asks the shutdown question; No leaves the program running, and the menu
    // item with Yes ends it.
    main->ToolbarClick(13);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Are you sure you want to exit the system?"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Exit"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Question);
    EXPECT_FALSE(ui.ended);
    ui.AnswerNext(MsgResult::Yes);
    main->shutdownItem->trigger();
    EXPECT_TRUE(ui.ended);
}

TEST_F(MainWindowTest, ClosingAsksAndNoKeepsTheWindow)
{
    ui.AnswerNext(MsgResult::No);
    // No keeps the window visible, so the close is refused rather than carried out.
    main->close();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Are you sure you want to terminate the Application?"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Hallvorn"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(ui.ended);
    ui.AnswerNext(MsgResult::Yes);
    main->close();
    EXPECT_TRUE(ui.ended);
}

TEST_F(MainWindowTest, ItemsOfWindowsNotThereAreDisabled)
{
    // The items that open feature windows are disabled here, while those handled by the main
    // window or the desktop stay enabled. The next test installs Openers and finds the first group
    // enabled.
    loginAs(QStringLiteral("Ko-Vren"), QStringLiteral("User"));
    for (QAction* a : {main->importPinFileItem, main->listOfIndexItem, main->changePasswordItem, main->printAirtelItem,
                       main->printMtnnItem, main->reprintAirtelItem, main->reprintMtnnItem, main->companySettingsItem,
                       main->newStaffItem, main->flushPrintedItem, main->flushLoadedItem, main->deleteStaffItem})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {main->lockItem, main->shutdownItem, main->aboutItem, main->pgp32Item, main->purchaseBulkPinsItem,
                       main->userManualItem, main->customizedVersionItem})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MainWindowTest, EachItemHandsItsValueAndTheCountersFollowTheClose)
{
    QStringList handed;
    QPointer<QWidget> child;
    // Each opener records what it was handed and returns a fresh window. child is a QPointer, so
    // it goes null if that window is deleted.
    Openers().print = [&](QWidget*, const QString& network) {
        handed << QStringLiteral("print ") + network;
        return child = fakeWindow(QStringLiteral("Form3"));
    };
    Openers().reprint = [&](QWidget*, const QString& network) {
        handed << QStringLiteral("reprint ") + network;
        return child = fakeWindow(QStringLiteral("RPrint"));
    };
    Openers().flush = [&](QWidget*, const QString& mode, const QString& heading) {
        handed << mode + QStringLiteral(" / ") + heading;
        return child = fakeWindow(QStringLiteral("FrmDel"));
    };
    // Activated again after the openers are set; the assert in the loop expects every item
    // enabled.
    main->Form_Activate();
    const std::pair<QAction*, const char*> items[] = {
        {main->printAirtelItem, "print AIRTEL"},
        {main->printEtisalatItem, "print ETISALAT"},
        {main->printGloItem, "print GLO"},
        {main->printMtnItem, "print MTN"},
        {main->printMtnnItem, "print MTNN"},
        {main->reprintAirtelItem, "reprint AIRTEL"},
        {main->reprintEtisalatItem, "reprint ETISALAT"},
        {main->reprintGloItem, "reprint GLO"},
        {main->reprintMtnItem, "reprint MTN"},
        {main->reprintMtnnItem, "reprint MTNN"},
        {main->flushPrintedItem, "Printed / Flush Printed Vouchers"},
        {main->flushLoadedItem, "Loaded / Flush Loaded Vouchers"},
    };
    // Counts the GLO vouchers inserted so far. On the first pass two are inserted and Label12
    // still shows 0 until the child closes, then 2; each pass adds two.
    int vouchers = 0;
    for (const auto& [action, expected] : items) {
        handed.clear();
        ASSERT_TRUE(action->isEnabled()) << expected;
        action->trigger();
        EXPECT_EQ(handed, QStringList{QString::fromLatin1(expected)});
        // Stock changes while the child is open; the close brings the recount.
        InsertBatch(db(), QStringLiteral("GLO"), QStringLiteral("G%1").arg(vouchers), QStringLiteral("Latest"), 2, 0);
        vouchers += 2;
        EXPECT_EQ(main->Label12->text(), QString::number(vouchers - 2));
        ASSERT_TRUE(child);
        child->close();
        EXPECT_EQ(main->Label12->text(), QString::number(vouchers)) << expected;
        // The window has no parent, so it is deleted here; the QPointer then clears by itself.
        delete child.data();
    }
}

TEST_F(MainWindowTest, AChildThatRanToItsEndRecountsAtOnce)
{
    // Returning null stands for a child that finished before the call returned, and the count
    // follows straight away.
    Openers().loading = [&](QWidget*) -> QWidget* {
        InsertBatch(db(), QStringLiteral("MTN"), QStringLiteral("M1"), QStringLiteral("Latest"), 5, 0);
        return nullptr;
    };
    main->Form_Activate();
    main->importPinFileItem->trigger();
    EXPECT_EQ(main->Label2->text(), QStringLiteral("5"));
}

// A modal child that ran to its end closed over the main window: one
// recount, so a lost database is reported once.
TEST_F(MainWindowTest, AChildThatClosedRecountsOnce)
{
    // The modal child closes over the main window after the database has been closed and its file
    // deleted, so the recount fails. Exactly one failure message proves the close and the return
    // did not both recount.
    Openers().loading = [&](QWidget* parent) -> QWidget* {
        QDialog child(parent);
        child.show();
        DbConnection->close();
        ForgetDatabaseEngines();
        EXPECT_TRUE(QFile::remove(file(QStringLiteral("Velmar.accdb"))));
        child.done(QDialog::Accepted);
        return nullptr;
    };
    main->Form_Activate();
    ui.shown.clear();
    main->importPinFileItem->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Startup exception!")));
}

TEST_F(MainWindowTest, CounterCaptionsAndTheNoticeAreShownWhole)
{
    // Each caption's text must fit its label's content width.
    for (QLabel* caption : {main->Label5, main->Label7, main->Label9, main->Label11, main->Label13, main->Label3,
                            main->Label22, main->Label20, main->Label18, main->Label16, main->Label14, main->Label24})
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->contentsRect().width())
            << caption->text().toStdString();
    // The notice must end inside Picture1's width.
    EXPECT_LE(main->Label1->geometry().right(), main->Picture1->width());
}

// Measured on the rendered notice: its solid strokes against the ground they
// stand on, to the usual 4.5:1 for ordinary text.
TEST_F(MainWindowTest, TheOwnershipNoticeReadsOnItsBackground)
{
    // Mapped into the central widget and grabbed from there, so the picture takes in the
    // background behind the label.
    const QRect notice(main->Label1->mapTo(main->centralWidget(), QPoint()), main->Label1->size());
    const QImage img = main->centralWidget()->grab(notice).toImage();
    // The commonest colour is taken as the ground, and StrongestInk picks the ink against it.
    const QRgb ground = CommonestColour(img, img.rect());
    const QRgb ink = StrongestInk(img, img.rect(), ground);
    EXPECT_GE(ContrastRatio(ink, ground), 4.5) << std::hex << ink << " on " << ground;
}

TEST_F(MainWindowTest, TheLoginStaysCentredWhileTheMainWindowTakesItsSize)
{
    main->setGeometry(10, 10, 600, 400);
    // The login is shown while the main window is small. After the resize its centre must lie
    // within 2 pixels of the main window's centre, so it follows the resize.
    QWidget* login = main->ShowLogin();
    main->setGeometry(0, 0, 1366, 740);
    const QPoint centre = login->frameGeometry().center();
    EXPECT_NEAR(centre.x(), main->frameGeometry().center().x(), 2);
    EXPECT_NEAR(centre.y(), main->frameGeometry().center().y(), 2);
    login->close();
}

// A loading window's Refresh leaves a fresh, modeless window over the main
// window; what it loads is counted once it closes.
TEST_F(MainWindowTest, AWindowOpenedInAChildsPlaceRecountsWhenItCloses)
{
    main->Form_Activate();
    // A dialog parented to the main window but not opened through Openers still brings a recount
    // when it closes; until then Label2 keeps 0.
    auto* fresh = new QDialog(main);
    fresh->show();
    InsertBatch(db(), QStringLiteral("MTN"), QStringLiteral("M1"), QStringLiteral("Latest"), 3, 0);
    EXPECT_EQ(main->Label2->text(), QStringLiteral("0"));
    fresh->close();
    EXPECT_EQ(main->Label2->text(), QStringLiteral("3"));
    delete fresh;
}

TEST_F(MainWindowTest, ChangePasswordRefusesAdministratorsAndPresetsTheUser)
{
    QStringList presets;
    Openers().staff = [&](QWidget*, const QString& preset) -> QWidget* {
        presets << preset;
        return nullptr;
    };
    // "admin" in lower case is still refused, and no staff window is opened.
    loginAs(QStringLiteral("ZAV"), QStringLiteral("admin"));
    main->changePasswordItem->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Operation Denied! Administrator's password cannot be changed."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Admin Password"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(presets.isEmpty());

    loginAs(QStringLiteral("Ko-Vren"), QStringLiteral("User"));
    main->changePasswordItem->trigger();
    // Change Password presets the logged-in user's name, while New Staff passes an empty one.
    main->newStaffItem->trigger();
    EXPECT_EQ(presets, (QStringList{QStringLiteral("Ko-Vren"), QString()}));
}

TEST_F(MainWindowTest, WebLinksManualAndTheCustomizedVersion)
{
    // Written into the program folder, this file supplies the address and contacts. The trailing
    // slash on the address does not double in the links.
    writeFile(QStringLiteral("larkvane.ini"),
              "[General]\nSupplierWebAddress=https://shop.example.ng/\n"
              "SupplierPhone=0800 123\nSupplierEmail=ask@shop.example.ng\n");
    // Opening the PGP submenu downloads nothing.
    main->moreMenu->popup(QPoint(0, 0));
    main->pgpMenu->popup(QPoint(0, 0));
    // Showing the download submenu must open nothing by itself; only its items open links.
    Q_EMIT main->pgpMenu->aboutToShow();
    EXPECT_TRUE(ui.opened.isEmpty());
    closePopups();
    main->pgpMenu->hide();

    for (QAction* a :
         {main->pgp32Item, main->pgp64Item, main->pgpBothItem, main->purchaseBulkPinsItem, main->userManualItem})
        a->trigger();
    // The links come in the order of the triggers above, with the manual opened as a path in the
    // program folder.
    EXPECT_EQ(ui.opened, (QStringList{QStringLiteral("https://shop.example.ng/PGP/PGP32.exe"),
                                      QStringLiteral("https://shop.example.ng/PGP/PGP64.exe"),
                                      QStringLiteral("https://shop.example.ng/PGP/SecuredPGPInstaller.exe"),
                                      QStringLiteral("https://shop.example.ng/bulkpins"),
                                      file(QStringLiteral("ZAVPellarineManual.pdf"))}));
    main->customizedVersionItem->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().title, QStringLiteral("Customized Software"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    // The website is given without its scheme or trailing slash.
    EXPECT_TRUE(ui.last().text.endsWith(
        QStringLiteral("\r\n\r\nPhone: 0800 123\r\nE-mail: ask@shop.example.ng\r\nWebsite: shop.example.ng")))
        << ui.last().text.toStdString();
}

// Where the desktop cannot open the manual or a page, the operator is told
// where it is; a manual missing from the folder is said to be missing.
TEST_F(MainWindowTest, WhatTheDesktopCannotOpenIsShownWhereToFindIt)
{
    // This address has no trailing slash, yet the links still come out with one between the parts.
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nSupplierWebAddress=https://shop.example.ng\n");
    const QString manual = writeFile(QStringLiteral("ZAVPellarineManual.pdf"), "%PDF-1.4\n");
    ui.openingFails = true;
    // Each trigger must give exactly one Critical message titled like the main window, split into
    // its lines on CRLF.
    const auto shownFor = [&](QAction* item) {
        ui.shown.clear();
        item->trigger();
        EXPECT_EQ(ui.shown.size(), 1u) << item->text().toStdString();
        if (ui.shown.empty()) return QStringList();
        EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
        EXPECT_EQ(ui.last().title, main->windowTitle());
        return ui.last().text.split(QStringLiteral("\r\n"));
    };
    QStringList lines = shownFor(main->userManualItem);
    EXPECT_TRUE(lines.contains(manual)) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.join(QLatin1Char(' ')).contains(QStringLiteral("PDF reader")));
    lines = shownFor(main->purchaseBulkPinsItem);
    EXPECT_TRUE(lines.contains(QStringLiteral("https://shop.example.ng/bulkpins")))
        << lines.join(QLatin1Char('|')).toStdString();
    lines = shownFor(main->pgp32Item);
    EXPECT_TRUE(lines.contains(QStringLiteral("https://shop.example.ng/PGP/PGP32.exe")));

    // With the manual gone, the first line calls it missing and its path is still given.
    QFile::remove(manual);
    lines = shownFor(main->userManualItem);
    EXPECT_TRUE(lines.contains(manual));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("missing"))) << lines.first().toStdString();

    // Opened: nothing to say.
    ui.openingFails = false;
    ui.shown.clear();
    main->purchaseBulkPinsItem->trigger();
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MainWindowTest, BothCounterFramesAreWholeOnA1366By768Screen)
{
    // 1366 by 768 less 40 pixels.
    main->resize(1366, 768 - 40);
    const QRect client = main->centralWidget()->rect();
    // The variables follow the frames' titles, not their object names: frmprinted is titled
    // UNPRINTED.
    const QRect unprinted = main->frmprinted->geometry();
    const QRect printed = main->frmunprinted->geometry();
    EXPECT_TRUE(client.contains(unprinted)) << unprinted.x() << "," << unprinted.right();
    EXPECT_TRUE(client.contains(printed));
    EXPECT_FALSE(unprinted.intersects(printed));
    EXPECT_FALSE(printed.intersects(main->Picture1->geometry()));
    EXPECT_LT(printed.left(), unprinted.left());  // printed stock on the left, as designed
    EXPECT_EQ(main->frmprinted->title(), QStringLiteral("UNPRINTED VOUCHERS"));
    EXPECT_EQ(main->frmunprinted->title(), QStringLiteral("PRINTED VOUCHERS"));
}

TEST_F(MainWindowTest, AboutBoxHasNoSystemInformationToolAndClosesToARecount)
{
    main->aboutItem->trigger();
    // The About box is found under the main window by its object name "splash".
    auto* box = main->findChild<AboutBox*>(QStringLiteral("splash"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->lblVersion->text(), QStringLiteral("Version 2.0"));
    // The system information button only says it is unavailable and leaves the box open.
    box->cmdSysInfo->Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(ui.last().icon, MsgIcon::None);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    EXPECT_TRUE(box->isVisible());
    // Stock added while the box is open is counted once OK closes it.
    InsertBatch(db(), QStringLiteral("AIRTEL"), QStringLiteral("A1"), QStringLiteral("Latest"), 3, 0);
    box->cmdOK->Click();
    EXPECT_EQ(main->Label10->text(), QStringLiteral("3"));
}

TEST_F(MainWindowTest, AboutBoxShowsEveryLineWholeAndNoEmptyFrame)
{
    main->aboutItem->trigger();
    auto* box = main->findChild<AboutBox*>(QStringLiteral("splash"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->lblCopyright->text(), QStringLiteral("Copyright (c) Hallvorn. All rights reserved."));
    for (QLabel* l : box->findChildren<QLabel*>()) {
        // Empty labels have nothing to measure, and wrapping labels are allowed to break their
        // lines, so both are skipped.
        if (l->text().isEmpty() || l->wordWrap()) continue;
        SCOPED_TRACE(l->text().toStdString());
        // What shows of the label: some run past the box's edge as designed.
        const int shown = std::min(l->contentsRect().width(), l->parentWidget()->width() - l->x());
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), shown);
        QImage drawn(l->size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        l->render(&drawn);
        // The label is drawn on white, and its last visible column must carry no ink, so nothing
        // is cut at the edge. Setting the alpha bits compares only the colour.
        EXPECT_FALSE(InkBounds(drawn, QRect(shown - 1, 0, 1, l->height()),
                               [](QRgb c) { return (c | 0xFF000000u) != qRgb(255, 255, 255); }));
    }
    // Where the warning would stand there are no words, so nothing at all.
    const QImage img = box->grab().toImage();
    // A region given in twips; it must hold no ink at all.
    const QRect warning = TwipsRect(120, 2520, 5055, 855);
    EXPECT_FALSE(InkBounds(img, warning, [](QRgb c) { return (c | 0xFF000000u) != qRgb(255, 255, 255); }));
    box->cmdOK->Click();
}

}  // namespace
