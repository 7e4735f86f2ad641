#pragma once
// How the main window opens the features' windows (loading, printing,
// re-printing, administration). Each opener shows its window modally and returns it while it is
// still open (the main window recounts once it closes), or nullptr when it
// already ran to its end (a blocking show). An opener that is not set leaves
// its menu items disabled.
#include <QString>
#include <functional>

class QWidget;

namespace lv {

struct MainWindowOpeners {
    // LoadingWindow ("Import PIN File").
    std::function<QWidget*(QWidget* parent)> loading;
    // Mtn17LoadingWindow ("Import PIN File (17 Digits MTN)", a hidden item).
    std::function<QWidget*(QWidget* parent)> loading17;
    // PrintWindow: the network code goes into its hidden label Label9 before it shows.
    std::function<QWidget*(QWidget* parent, const QString& network)> print;
    // ReprintWindow: likewise into its Label9.
    std::function<QWidget*(QWidget* parent, const QString& network)> reprint;
    // FlushWindow: the mode ("Printed"/"Loaded") into Label4, the heading into Label1.
    std::function<QWidget*(QWidget* parent, const QString& mode, const QString& heading)> flush;
    // NewStaffWindow: an empty preset shows it as designed ("New Staff"); otherwise
    // Text1 takes the preset and is disabled ("Change Password").
    std::function<QWidget*(QWidget* parent, const QString& presetUser)> staff;
    // UsersWindow ("Delete Staff").
    std::function<QWidget*(QWidget* parent)> users;
    // CompanySettingsWindow ("Company Settings").
    std::function<QWidget*(QWidget* parent)> company;
    // ReferenceListWindow ("List of Index").
    std::function<QWidget*(QWidget* parent)> batchList;
};

// The program's openers; the main window reads them on every activation.
MainWindowOpeners& Openers();
// The windows of the program itself, as Openers() starts with.
MainWindowOpeners ProgramOpeners();

QWidget* OpenLoadingWindow(QWidget* parent);
QWidget* OpenLoading17Window(QWidget* parent);
QWidget* OpenPrintWindow(QWidget* parent, const QString& network);
QWidget* OpenReprintWindow(QWidget* parent, const QString& network);
QWidget* OpenFlushWindow(QWidget* parent, const QString& mode, const QString& heading);
QWidget* OpenStaffWindow(QWidget* parent, const QString& presetUser);
QWidget* OpenUsersWindow(QWidget* parent);
QWidget* OpenCompanyWindow(QWidget* parent);
QWidget* OpenBatchListWindow(QWidget* parent);

}  // namespace lv
