#pragma once
// The preview of a run: pages drawn when shown, page navigation, zoom, Print
// (the system's print dialog) and Export to PDF. It remembers whether the run
// left the program, so its caller marks only what was printed or exported.
#include "platform/Interaction.h"
#include "platform/report/PageRenderer.h"

#include <QDialog>
#include <QPageSize>
#include <QPrinter>
#include <functional>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QSpinBox;

namespace lv::report {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The run must outlive the window.
    explicit ReportPreview(const ReportRun& run, QWidget* parent = nullptr);

    int pageCount() const { return renderer_.pageCount(); }
    int currentPage() const { return current_; }  // 0-based
    void showPage(int page);

    // Renders the whole run (or the printer's chosen pages) onto a printer
    // set up by the caller; counts as printed when it succeeds.
    bool printTo(QPrinter& printer);
    // Writes the run as PDF; counts as exported when it succeeds.
    bool exportPdf(const QString& path);

    PreviewOutcome outcome() const;

    // Asks for the PDF file; a test may answer instead of the file dialog.
    std::function<QString()> chooseExportFile;

private:
    // Opens on 90 % of the free part of its parent's screen, in its middle.
    void fitToScreen();
    void print();
    void exportToFile();
    void paintCurrent(QPrinter* printer);
    void updateControls();

    const ReportRun& run_;
    PageRenderer renderer_;
    QPrinter sheet_;  // the preview's page: A4, the usual paper here
    QPrintPreviewWidget* preview_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageOf_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    int current_ = 0;
    bool printed_ = false;
    bool exported_ = false;
};

}  // namespace lv::report
