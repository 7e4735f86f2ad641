/*
 * Asks the operator for a source folder on first run, passes it with the program folder to
 * CopySupportFiles, and turns each CopyOutcome into either a message or acceptance. The
 * constructor builds fixed-size widgets placed in twips and wires the three buttons; Form_Load
 * then centres the dialog and keeps it on top. Only a Copied outcome sets copied_, accepts the
 * dialog and restarts the splash's Timer4. Until copied_ is set, Esc does nothing and the close
 * button goes through the same Yes/No question as Cancel.
 */
#include "app/FirstRunWindow.h"

#include "app/Startup.h"
#include "app/SupportFiles.h"
#include "ui/WindowSupport.h"
#include "app/SplashScreen.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Interaction.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace lv {

namespace {

const QString kCaption = QStringLiteral("Initializing System :: QVX");
const QString kPackage = QStringLiteral("VornaSoft Package");

}  // namespace

FirstRunWindow::FirstRunWindow(SplashScreen* splash)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      splash_(splash)
{
    setObjectName(QStringLiteral("frminit"));
    setWindowTitle(kCaption);
    // The dialog deletes itself once closed, so no caller may keep a plain pointer to it past that
    // point.
    setAttribute(Qt::WA_DeleteOnClose);
    WhiteBackground(this);
    setFixedSize(TwipsToPixels(5445), TwipsToPixels(1395));

    Label2 = new QLabel(QStringLiteral("Select or Enter the folder directory"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(TwipsRect(120, 120, 4695, 255));
    Label2->setFont(Face("Tahoma", 9, false));
    text1 = new QLineEdit(this);
    text1->setObjectName(QStringLiteral("text1"));
    text1->setGeometry(TwipsRect(120, 360, 4815, 285));
    QFont sans(QStringLiteral("MS Sans Serif"));
    sans.setPointSizeF(8.25);
    sans.setBold(true);
    text1->setFont(sans);

    cmdLoadPicture =
        NamedButton(this, "cmdLoadPicture", ". . .", TwipsRect(4965, 360, 375, 295), Face("Tahoma", 8.25, true));
    cmdOK = NamedButton(this, "cmdOK", "&OK", TwipsRect(3240, 960, 975, 375), Face("Tahoma", 9, false));
    cmdCancel = NamedButton(this, "cmdCancel", "&Cancel", TwipsRect(4320, 960, 975, 375), Face("Tahoma", 9, false));
    // The browse button is element 0 of its control array, so its click passes 0;
    // cmdLoadPicture_Click ignores every other index.
    connect(cmdLoadPicture, &KvButton::Click, this, [this] { cmdLoadPicture_Click(0); });
    connect(cmdOK, &KvButton::Click, this, &FirstRunWindow::OkClicked);
    connect(cmdCancel, &KvButton::Click, this, &FirstRunWindow::CancelClicked);
}

void FirstRunWindow::Form_Load()
{
    CentreOnScreen(this);
    ShowOnTop(this, true);
}

void FirstRunWindow::cmdLoadPicture_Click(int index)
{
    if (index != 0) return;
    const QString folder = Ui().BrowseFolder(QStringLiteral("Look in:-"), this);
    // A cancelled browse returns an empty string, and the path already typed is kept.
    if (!folder.isEmpty()) text1->setText(folder);
}

void FirstRunWindow::OkClicked()
{
    // Each failing outcome shows its message, keeps the dialog open and puts focus back in the
    // path field so the operator can try again.
    switch (CopySupportFiles(text1->text(), ProgramFolder())) {
    case CopyOutcome::EmptySource:
        Msg(QStringLiteral("Directory field can not be empty."), MsgIcon::Information, kPackage, MsgButtons::Ok, this);
        text1->setFocus();
        return;
    case CopyOutcome::SameFolder:
        Msg(QStringLiteral("Application cannot copy from root directory. Select another directory"),
            MsgIcon::Information, kPackage, MsgButtons::Ok, this);
        text1->setFocus();
        return;
    case CopyOutcome::Failed:
        Msg(QStringLiteral("Invalid directory specified. Some files may not be copied."), MsgIcon::Critical,
            QStringLiteral("Hallvorn"), MsgButtons::Ok, this);
        text1->setFocus();
        return;
    case CopyOutcome::Copied:
        break;
    }
    // copied_ is set before accept() so that closeEvent lets any close that follows through
    // instead of asking to terminate.
    copied_ = true;
    accept();
    // splash_ is a QPointer, so it is null if the splash has been deleted meanwhile, and the timer
    // restart is then skipped.
    if (splash_) splash_->Timer4->start();
}

void FirstRunWindow::CancelClicked()
{
    if (Msg(QStringLiteral("This will terminate System Initialization Process. Proceed anyway?"), MsgIcon::Question,
            kCaption, MsgButtons::YesNo, this) == MsgResult::Yes)
        Ui().EndProgram(0);
}

void FirstRunWindow::reject()
{
    // Esc is no way out of the first run; the close button asks as Cancel does.
}

void FirstRunWindow::closeEvent(QCloseEvent* e)
{
    if (copied_) {
        e->accept();
        return;
    }
    // The close is refused first; CancelClicked ends the program only on Yes, otherwise the dialog
    // stays open.
    e->ignore();
    CancelClicked();
}

}  // namespace lv
