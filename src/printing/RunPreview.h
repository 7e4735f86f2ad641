#pragma once
// The preview of a run: pages drawn when shown, page navigation, zoom, Print
// and Export to PDF. A run leaves it whole and once: Print sends every page
// as one job to the print system, Export publishes one whole file. The
// caller's hand-off writes the run down before it leaves and records it the
// moment the job is accepted or the file has its name.
#include "platform/Interaction.h"
#include "platform/print/PrintSystem.h"
#include "platform/report/PageRenderer.h"
#include "printing/RunDispatch.h"
#include "printing/RunExitRecord.h"

#include <QDialog>
#include <QPageSize>
#include <QPrinter>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QSpinBox;
class QToolBar;

namespace lv::printing {

class RunPreview : public QDialog {
    Q_OBJECT
public:
    // The run must outlive the window. The hand-off is asked before the run
    // leaves and told once when it has left (RunExitRecord).
    explicit RunPreview(const report::ReportRun& run, QWidget* parent = nullptr, RunExitRecord handoff = {});

    int pageCount() const { return renderer_.pageCount(); }
    int currentPage() const { return current_; }  // 0-based
    void showPage(int page);

    // The Print command once the printer and paper are chosen: names a queue
    // that is gone, refuses jobs or is stopped (asking whether to print
    // anyway), refuses a pre-printed run the printer cannot print at its own
    // positions, has the run written down, then submits the whole run as one
    // PDF job under the name the hand-off gave. Counts as printed only when
    // the print system answered with a job id, or, when it fell silent, once
    // it names the job when asked again; a job it cannot name stays written
    // down, to be settled later. The pages are written under a progress
    // window whose Cancel sends nothing and writes nothing down.
    bool printOn(const PrintChoice& choice);
    // Writes the run as PDF on the paper last chosen: into a private file
    // beside `path`, written down, synced, then renamed to `path`. Counts as
    // exported once the file has its name. A pre-printed run that does not
    // fit that sheet at its own positions writes nothing. The pages are
    // written under a progress window; Cancel leaves no file under either
    // name and the run as it was before.
    bool exportPdf(const QString& path);
    // The print system's id of the job that carried the run; 0 when none.
    int jobId() const { return dispatch_.jobId(); }
    QPageSize paper() const { return paper_; }

    PreviewOutcome outcome() const;

    // Asks for the PDF file; a test may answer instead of the file dialog.
    std::function<QString()> chooseExportFile;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Opens on 90 % of the free part of its parent's screen, in its middle.
    void fitToScreen();
    void print();
    void exportToFile();
    void setPaper(const QPageSize& paper);
    RunDispatch::Sent exportTo(const QString& path);
    // The print system gave no answer: the run stays written down, to be
    // settled later, and leaves no more from here.
    void unknown();
    void runLeft(PreviewOutcome how, int jobId);
    void tell(const QString& text, MsgIcon icon = MsgIcon::Critical);
    void paintCurrent(QPrinter* printer);
    bool fitsSheet() const;
    void updateControls();

    const report::ReportRun& run_;
    report::PageRenderer renderer_;
    // The run's way out of the program: to the print system or into a file.
    RunDispatch dispatch_;
    QPageSize paper_;  // the paper last chosen (A4, the usual paper here, at first)
    print::PrintSystemHidden sheetQuiet_;  // while the sheet is made (ends in the constructor)
    QPrinter sheet_;   // the preview's page
    QToolBar* bar_ = nullptr;
    int fullBarWidth_ = 0;  // the toolbar with every command in words
    QAction* print_ = nullptr;
    QAction* export_ = nullptr;
    QPrintPreviewWidget* preview_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageOf_ = nullptr;
    QLabel* sent_ = nullptr;  // where the run went, once it left
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    int current_ = 0;
    bool printed_ = false;
    bool exported_ = false;
    bool unsettled_ = false;
    // Writing a run lets events through: a second Print or Export meanwhile
    // is ignored.
    bool busy_ = false;
    QString lastPrinter_;  // where the last Print went
    QString lastExport_;   // the file the last export went into
};

// The preview window, as the program shows it.
class RunPreviewWindow : public RunPreviews {
public:
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override;
};

// Shows a run in the preview, modally: through the installed Interaction when
// it answers previews itself (a test's), else in the preview window.
PreviewOutcome PreviewRun(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent);

}  // namespace lv::printing
