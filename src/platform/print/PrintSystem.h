#pragma once
// The print system (CUPS, through libcups): its queues, their state, and a run
// handed over as one PDF job whose acceptance the program knows. No widgets.
//
// Every question to the print system is bounded: one that has had no answer
// within kAskSeconds of its start gives up and says so, where libcups alone would wait for
// minutes on a print system that hangs. A question may be asked from any
// thread; each thread keeps its own setting of which print system to ask.
#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace lv::print {

inline constexpr int kAskSeconds = 3;
// Handing a job over may fall silent for longer (a large document) before
// it is given up on.
inline constexpr int kSubmitSeconds = 15;

// A queue as the print system describes it now.
struct QueueState {
    bool found = false;      // the queue is set up
    bool accepting = false;  // it takes new jobs
    bool stopped = false;    // it holds its jobs until it is started again
    QString message;         // the print system's reason ("paper jam"); may be empty
    QString error;           // set when the print system could not be asked at all
};

// The names of the queues, sorted; empty when there are none or the print
// system cannot be asked. `silence` is set when it could not be asked (it
// cannot be reached, or it hangs): its queues are not known.
QStringList Printers(QString* silence = nullptr);
// The queue the print system offers first; empty when it names none.
QString DefaultPrinter();
// Never throws: a queue that cannot be asked about comes back with `error`.
QueueState StateOf(const QString& printer);

// The least margins the printer needs on `paper`, in twips; zero where the
// printer tells none (a queue without a driver). Nothing when the print
// system could not be asked (`why` says why).
std::optional<QMarginsF> PrinterMargins(const QString& printer, const QPageSize& paper, QString* why = nullptr);

// The print system's name of a paper ("iso_a4_210x297mm").
QByteArray MediaName(const QPageSize& paper);

using JobOptions = QList<QPair<QByteArray, QByteArray>>;
// What every job carries, whatever the queue's own defaults say: one copy of
// every page, one page a sheet, not scaled or turned, on `paper`.
JobOptions RunJobOptions(const QPageSize& paper);

struct JobOutcome {
    int jobId = 0;   // above 0 when the print system took the job
    QString reason;  // when it did not: the print system's words
    // No answer came once the job was on its way (silent for kSubmitSeconds,
    // or the connection broke): the job may exist all the same.
    bool unanswered = false;
    bool accepted() const { return jobId > 0; }
};

// How a job starts once the print system holds it.
enum class JobStart {
    AtOnce,   // it prints as soon as the printer is free
    WhenLet,  // it waits, held, until ReleaseJob lets it print (or CancelJob ends it)
};

// Submits the PDF file as one job with RunJobOptions, named `title`, in one
// Print-Job request: the print system makes the job only once it holds the
// whole document, so a job of that name exists exactly when the document
// reached it, whether or not the answer (the job id) came back. Given up on
// once the print system has been silent for kSubmitSeconds.
JobOutcome SubmitPdf(const QString& printer, const QString& pdfPath, const QString& title, const QPageSize& paper,
                     JobStart start = JobStart::AtOnce);

// What the print system said to a request about one job.
struct JobAnswer {
    bool done = false;  // it did what was asked
    QString why;        // when not done: the print system's words, or why it could not be asked
};
// Lets a held job print. Bounded as every question.
JobAnswer ReleaseJob(int jobId);
// Ends a job that is still held, so nothing of it ever prints; a job that
// is no longer held (let print, or ended) is left as it is (done false,
// `why` says so).
JobAnswer CancelHeldJob(int jobId);

// What became of a job, as the print system tells it.
enum class JobState {
    Waiting,    // pending
    Held,       // held until released
    Printing,   // processing, or stopped at the printer
    Done,       // completed
    Cancelled,  // cancelled by someone
    Aborted,    // given up by the print system
};
struct FoundJob {
    int id = 0;
    JobState state = JobState::Waiting;
};

// The jobs the print system knows by the name `title`, on any queue, waiting,
// held, printing, done or cancelled. `asked` is false (with `error`) when the
// print system could not be asked: then nothing is known either way.
struct JobSearch {
    bool asked = false;
    QList<int> jobIds;
    QList<FoundJob> jobs;  // the same jobs, with their states
    QString error;
};
JobSearch FindJobs(const QString& title);
// The same for several names in one question: one search a name, in the
// order given, all asked or none.
QList<JobSearch> FindJobs(const QStringList& titles);

// Which print system this thread asks: the server libcups names for it
// (CUPS_SERVER, or one set for the thread). A worker thread is pointed at the
// caller's with UsePrintSystem.
QByteArray PrintSystemInUse();
void UsePrintSystem(const QByteArray& server);

// Until end() (or its end), libcups on this thread reaches no print system,
// so a QPrinter made meanwhile asks it nothing: Qt's own print support asks
// on libcups' unbounded connection, and a preview's sheet needs no printer.
class PrintSystemHidden {
public:
    PrintSystemHidden();
    ~PrintSystemHidden() { end(); }
    PrintSystemHidden(const PrintSystemHidden&) = delete;
    PrintSystemHidden& operator=(const PrintSystemHidden&) = delete;
    void end();

private:
    QByteArray server_;
    bool hidden_ = true;
};

}  // namespace lv::print
