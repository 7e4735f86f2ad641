#pragma once
// The output window: shows a prepared run in the preview, writes the run down
// before it leaves and, the moment it has been printed or exported, records
// exactly the vouchers it showed (PendingRuns).
#include "controls/kvbutton/KvButton.h"
#include "platform/report/ReportModel.h"
#include "printing/RunRecording.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace lv {

class Database;

class OutputWindow : public QDialog {
    Q_OBJECT
public:
    // `run` is the prepared layout with the rows it prints: the vouchers in
    // its filled slots are exactly those the run records, on `db` as `user`.
    // `printMode` is "Print" (whole stock) or "RPrint" (a range).
    OutputWindow(const report::ReportRun& run, const QString& printMode, Database& db, const QString& user,
                 QWidget* parent = nullptr);

    // The run as handed over; it does not change while the window is open.
    const report::ReportRun ActiveReport;
    const QString PrintMode;

    QGroupBox* Frame1;
    QRadioButton* Option1;  // "Print Preview"
    QRadioButton* Option2;  // "Printer", never enabled
    QRadioButton* Option4;  // "Export", never enabled
    KvButton* kvbutton1;    // "&Proceed"
    QLabel* Label1;         // carries ReprintMark
    KvButton* kvbutton2;    // "&Close"

    // ReprintMark: the re-printing window writes kReprintMark before showing
    // the window; a print run leaves it empty.
    QString ReprintMark() const;
    void setReprintMark(const QString& mark);

    using Outcome = printing::RunOutcome;
    Outcome outcome() const { return outcome_; }
    // Voucher slots marked (print run) or stamped (re-print run).
    int recorded() const { return recorded_; }

public Q_SLOTS:
    void Proceed();
    void CloseWindow();

private:
    Database& db_;
    const QString user_;
    Outcome outcome_ = Outcome::Abandoned;
    int recorded_ = 0;
};

}  // namespace lv
