// What each window does when its session has no engine: the database file
// cannot be opened, so the opener shows why and hands out nothing. Each
// window then stops its step quietly, or goes on and shows what a closed
// connection answers; none shows the stock as empty.
#include "admin/FlushWindow.h"
#include "admin/UsersWindow.h"
#include "admin/ReferenceListWindow.h"
#include "admin/NewStaffWindow.h"
#include "admin/CompanySettingsWindow.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "printing/PrintWindow.h"
#include "reprint/ReprintWindow.h"
#include "support/ProgramFixture.h"
#include "controls/kvbutton/KvButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace lv;

namespace {

// What the opener shows when the database cannot be opened, in the "title|first line" form that
// shown() produces.
const QString kStartup = QStringLiteral("Connection|Startup exception!");
// What a window shows when it goes on against a closed connection; in the expected lists it
// follows that window's own title.
const QString kClosed = QStringLiteral("Operation is not allowed when the object is closed.");

class MissingEngineTest : public lv::test::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The test uses a session of its own and leaves the shared connection unopened; the
        // fixture's TearDown then checks that it stayed closed and that no user is logged in.
        useOwnSessions();
    }
    // A session whose database file is not there.
    Session missing() const
    {
        auto connection = std::make_shared<lv::test::OwnConnection>();
        // This path points into a subfolder that is never created, so opening fails. The connect
        // step then shows the startup exception and hands out no engine.
        connection->path = file(QStringLiteral("gone/Velmar.accdb"));
        return lv::test::OwnSession(connection, QStringLiteral("ZAV"), QStringLiteral("Admin"));
    }
    // Each message shown as "title|first line".
    QStringList shown() const
    {
        QStringList out;
        // Only the text before the first CRLF is kept, so the later lines of a message do not
        // enter the comparison.
        for (const auto& m : ui.shown) out << m.title + QLatin1Char('|') + m.text.section(QStringLiteral("\r\n"), 0, 0);
        return out;
    }
};

// One window action per test case. name becomes the gtest case name, and expected lists the
// messages in the order they must be shown.
struct Step {
    const char* name;
    // Opens the window on `s` and takes the step.
    std::function<void(const Session& s, lv::test::ScriptedInteraction& ui, const QString& folder)> take;
    QStringList expected;
};

// Both loading windows use this. It writes a one-line pins file into the test folder and fills in
// the path, the chosen option and the batch. It then clicks load and waits for the load, so the
// messages the load shows are recorded before the test compares them.
void loadingStep(LoadingWindowBase& w, QRadioButton* option, const QString& folder)
{
    const QString path = folder + QStringLiteral("/pins.txt");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("7777777777777771,SN000000000001,0000100,00000,31/12/2027\r\n");
    f.close();
    w.Text1->setText(path);
    option->setChecked(true);
    w.Text2->setText(QStringLiteral("B1"));
    Q_EMIT w.kvbutton1->Click();
    w.waitForLoad();
}

// Only the title part of the message; kClosed is appended to it where a step expects the
// closed-connection text.
const QString kLarkvane = QStringLiteral("Larkvane|");

// Most steps expect the startup message. UsersDeleting expects it twice, and Printing expects only
// the printing window's closed-connection text, with nothing from the opener.
const Step kSteps[] = {
    {"UsersListing", [](const Session& s, auto&, const QString&) { admin::UsersWindow(s).Form_Load(); }, {kStartup}},
    {"UsersChoosing",
     [](const Session& s, auto&, const QString&) {
         admin::UsersWindow w(s);
         w.Form_Load();
         // The list is filled by hand so that lv_Click has a chosen user to act on.
         w.lv->setCurrentItem(new QTreeWidgetItem(w.lv, {QStringLiteral("ZAV")}));
         w.lv_Click();
     },
     {kStartup, kLarkvane + kClosed}},
    {"UsersDeleting",
     [](const Session& s, auto&, const QString&) {
         admin::UsersWindow w(s);
         w.Form_Load();
         // Two users are listed and Label2 is set to match, so the delete click has rows to work
         // through. This step expects the startup message twice.
         new QTreeWidgetItem(w.lv, {QStringLiteral("ZAV")});
         new QTreeWidgetItem(w.lv, {QStringLiteral("Ko-Vren")});
         w.Label2->setText(QStringLiteral("2"));
         w.kvbutton1_Click();
     },
     {kStartup, kStartup}},
    {"StaffSaving",
     [](const Session& s, auto&, const QString&) {
         // A name and two matching passwords are filled in, so the click makes a complete save
         // request.
         admin::NewStaffWindow w(s, admin::NewStaffWindow::Use::NewStaff);
         w.Text1->setText(QStringLiteral("Ada"));
         w.t4->setText(QStringLiteral("secret1"));
         w.t5->setText(QStringLiteral("secret1"));
         w.kvbutton1_Click();
     },
     {kStartup}},
    {"ReferenceList",
     [](const Session& s, auto&, const QString&) { admin::ReferenceListWindow(s).Form_Activate(); },
     {kStartup}},
    {"CompanyLoading",
     [](const Session& s, auto&, const QString&) { admin::CompanySettingsWindow(s).Form_Load(); },
     {kStartup}},
    // The missing engine stops Save before the empty name is looked at.
    {"CompanySaving",
     [](const Session& s, auto&, const QString&) { admin::CompanySettingsWindow(s).kvbutton1_Click(); },
     {kStartup}},
    {"FlushActivation",
     [](const Session& s, auto&, const QString&) {
         admin::FlushWindow w(s);
         w.Label4->setText(QStringLiteral("Loaded"));
         // Form_Activate must return false: the window reports that it cannot go on.
         EXPECT_FALSE(w.Form_Activate());
     },
     {kStartup}},
    {"FlushNetworks",
     [](const Session& s, auto&, const QString&) {
         admin::FlushWindow w(s);
         w.Label4->setText(QStringLiteral("Loaded"));
         w.Combo1_GotFocus();
         // With no engine, the combo must stay empty rather than list any network.
         EXPECT_EQ(w.Combo1->count(), 0);
     },
     {kStartup}},
    {"FlushReferences",
     [](const Session& s, auto&, const QString&) {
         admin::FlushWindow w(s);
         w.Label4->setText(QStringLiteral("Loaded"));
         w.Combo2_GotFocus();
         EXPECT_EQ(w.Combo2->count(), 0);
     },
     {kStartup}},
    {"Flushing",
     [](const Session& s, auto&, const QString&) {
         admin::FlushWindow w(s);
         w.Label4->setText(QStringLiteral("Loaded"));
         w.Option1->setChecked(true);
         w.kvbutton1_Click();
     },
     {kStartup}},
    {"ReprintActivation",
     [](const Session& s, auto&, const QString&) {
         ReprintWindow w(s);
         w.Label9->setText(QStringLiteral("MTN"));
         // Activate must return false. Besides the startup message, the window also shows its own
         // no-PINs message, in that order.
         EXPECT_FALSE(w.Activate());
     },
     {kStartup,
      QStringLiteral("Recharge Cards Re-Print Window|No previously printed MTN PINs available for re-printing!")}},
    {"ReprintBatches",
     [](const Session& s, auto&, const QString&) {
         ReprintWindow w(s);
         w.Label9->setText(QStringLiteral("MTN"));
         w.Combo1_GotFocus();
     },
     {kStartup, QStringLiteral("Recharge Cards Re-Print Window|") + kClosed}},
    {"PrintActivation",
     [](const Session& s, auto&, const QString&) {
         PrintWindow w(s);
         w.Label9->setText(QStringLiteral("MTN"));
         w.Activate();
     },
     {kStartup}},
    {"Printing",
     [](const Session& s, auto&, const QString&) {
         PrintWindow w(s);
         w.Label9->setText(QStringLiteral("MTN"));
         // Check1 is ticked before Print runs.
         w.Check1->setChecked(true);
         w.Print();
     },
     {QStringLiteral("Recharge Cards Printing Window|") + kClosed}},
    {"Loading",
     [](const Session& s, auto&, const QString& folder) {
         LoadingWindow w(s);
         // Each loading window passes its own option button to the shared step.
         loadingStep(w, w.OptAir, folder);
     },
     {kStartup, kLarkvane + kClosed}},
    {"SeventeenDigitLoading",
     [](const Session& s, auto&, const QString& folder) {
         Mtn17LoadingWindow w(s);
         loadingStep(w, w.OptMtn, folder);
     },
     {kStartup, kLarkvane + kClosed}},
};

// Runs one test per entry of kSteps, on the fixture's own-session setup.
class MissingEngineSteps : public MissingEngineTest, public ::testing::WithParamInterface<Step> {};

TEST_P(MissingEngineSteps, StopOrShowTheClosedConnectionAsEachWindowDoes)
{
    // missing() gives a connection that has no kept engine, so every open attempt goes back to the
    // missing file and fails again.
    GetParam().take(missing(), ui, folder());
    // The messages are compared in full and in order, so an extra, missing or reordered message
    // fails the step.
    EXPECT_EQ(shown(), GetParam().expected);
}

// Cases are named after Step::name, so each window action shows up as its own test.
INSTANTIATE_TEST_SUITE_P(Windows, MissingEngineSteps, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

}  // namespace
