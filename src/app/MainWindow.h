#pragma once
#include "app/StockCounters.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;

namespace lv {

class LoginWindow;

// The main window: menus, the toolbar (when its library is there), the stock
// counters. It lives for the whole run.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Recounts the counters and sets the administrator gate and the items
    // whose windows exist. Runs on first show and after each modal child
    // closes, not on every focus change.
    void Form_Activate();

    // The counts of the last refresh: unprinted for status "Unused" only,
    // printed for status "Printed" only, 0 otherwise.
    qint64 GetUnVouchers(const QString& network, const QString& status) const;
    qint64 GetVouchers(const QString& network, const QString& status) const;
    // Puts `counts` in the twelve counter labels, each number whole: its font
    // shrinks until it fits its label, whose size never changes.
    void ShowCounts(const StockCounts& counts);

    // What a click on toolbar button `index` does.
    void ToolbarClick(int index);
    void LockApplication();
    void ShutdownApplication();
    void ChangePassword();

    // Shows the login modally over this window; recounts when it closes.
    LoginWindow* ShowLogin();

    // The menu bar.
    QMenu *fileMenu, *exitMenu, *printMenu, *printVouchersMenu, *reprintVouchersMenu, *adminMenu, *setupMenu,
        *flushMenu, *helpMenu, *moreMenu, *pgpMenu;
    QAction *importPinsItem, *importPinFileItem, *fileSeparator1, *importMtn17Item, *fileSeparator2,
        *changePasswordItem, *fileSeparator3, *listOfIndexItem, *fileSeparator4, *lockItem, *exitSeparator,
        *shutdownItem;
    QAction *printAirtelItem, *printSeparator1, *printEtisalatItem, *printSeparator2, *printGloItem, *printSeparator3,
        *printMtnItem, *printSeparator4, *printMtnnItem, *printStarcommsItem, *printSeparator5, *printVisafoneItem;
    QAction *reprintAirtelItem, *reprintSeparator1, *reprintEtisalatItem, *reprintSeparator2, *reprintGloItem,
        *reprintSeparator3, *reprintMtnItem, *reprintSeparator4, *reprintMtnnItem, *reprintStarcommsItem,
        *reprintSeparator5, *reprintVisafoneItem;
    QAction *companySettingsItem, *setupSeparator, *newStaffItem, *flushPrintedItem, *flushSeparator, *flushLoadedItem,
        *deleteStaffItem, *aboutItem;
    QAction *pgp32Item, *pgpSeparator1, *pgp64Item, *pgpSeparator2, *pgpBothItem, *moreSeparator1,
        *purchaseBulkPinsItem, *moreSeparator2, *userManualItem, *moreSeparator3, *customizedVersionItem;

    // Null when the toolbar library is not beside the program.
    QWidget* OvToolBar1 = nullptr;
    QWidget* Picture1;
    QLabel* Label1;
    QGroupBox* frmprinted;    // "UNPRINTED VOUCHERS"
    QGroupBox* frmunprinted;  // "PRINTED VOUCHERS"
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11, *Label12,
        *Label13;
    QLabel *Label14, *Label15, *Label16, *Label17, *Label18, *Label19, *Label20, *Label21, *Label22, *Label23, *Label24,
        *Label25;
    // Under the unprinted counters, while print runs not yet settled hold vouchers.
    QLabel* heldNote;

public Q_SLOTS:
    // The toolbar's Click event; the index is read back from Button_Index.
    void OvToolBar1_Click(int index);

protected:
    void childEvent(QChildEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Keeps the login centred over this window while it still takes its size.
    void centreLogin();
    void buildMenus();
    void buildCounters();
    void createToolbar();
    void placeFrames();
    void resizeToolbar();
    void refreshCounters();
    void updateAvailability();
    // Recounts once `child` (shown modally) closes; a window is watched once.
    void afterChild(QWidget* child);
    // Runs an opener: recounts once its window closes, or at once when it ran
    // to its end without a window closing over this one (which recounted).
    void openChild(const std::function<QWidget*()>& open);
    void customizedSoftware();
    // Tells the operator what could not be opened and where it is.
    void couldNotOpen(const QString& text);
    void popupMenu(QMenu* menu, int xTwips);

    StockCounts counts_;
    bool destroying_ = false;
    quint64 activations_ = 0;  // Form_Activate runs so far
    QPointer<QWidget> login_;
};

// The main window of the run, made on first use; shown maximised and
// activated, with the login over it. Returns the login window.
LoginWindow* ShowMainWindowAndLogin();
// What the operator is told when the manual (its full path) or a web address
// could not be opened: where to find it.
QString CouldNotOpenManualText(const QString& manual);
QString CouldNotOpenAddressText(const QString& address);

// The main window when it exists.
MainWindow* TheMainWindow();

}  // namespace lv
