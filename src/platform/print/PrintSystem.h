#pragma once
// The print system (CUPS, through libcups): its queues, their state, and a run
// handed over as one PDF job whose acceptance the program knows. No widgets.
#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QPair>
#include <QString>
#include <QStringList>

namespace lv::print {

// A queue as the print system describes it now.
struct QueueState {
    bool found = false;      // the queue is set up
    bool accepting = false;  // it takes new jobs
    bool stopped = false;    // it holds its jobs until it is started again
    QString message;         // the print system's reason ("paper jam"); may be empty
    QString error;           // set when the print system could not be asked at all
};

// The names of the queues, sorted; empty when there are none or the print
// system cannot be reached.
QStringList Printers();
// The queue the print system offers first; empty when it names none.
QString DefaultPrinter();
// Never throws: a queue that cannot be asked about comes back with `error`.
QueueState StateOf(const QString& printer);

// The least margins the printer needs on `paper`, in twips; zero where the
// printer tells none (a queue without a driver).
QMarginsF PrinterMargins(const QString& printer, const QPageSize& paper);

// The print system's name of a paper ("iso_a4_210x297mm").
QByteArray MediaName(const QPageSize& paper);

using JobOptions = QList<QPair<QByteArray, QByteArray>>;
// What every job carries, whatever the queue's own defaults say: one copy of
// every page, one page a sheet, not scaled or turned, on `paper`.
JobOptions RunJobOptions(const QPageSize& paper);

struct JobOutcome {
    int jobId = 0;   // above 0 when the print system took the job
    QString reason;  // when it did not: the print system's words
    bool accepted() const { return jobId > 0; }
};

// Submits the PDF file as one job with RunJobOptions, named `title`, in one
// Print-Job request: the print system makes the job only once it holds the
// whole document, so a job of that name exists exactly when the document
// reached it, whether or not the answer (the job id) came back.
JobOutcome SubmitPdf(const QString& printer, const QString& pdfPath, const QString& title, const QPageSize& paper);

// The jobs the print system knows by the name `title`, on any queue, waiting,
// held, printing, done or cancelled. `asked` is false (with `error`) when the
// print system could not be asked: then nothing is known either way.
struct JobSearch {
    bool asked = false;
    QList<int> jobIds;
    QString error;
};
JobSearch FindJobs(const QString& title);

}  // namespace lv::print
