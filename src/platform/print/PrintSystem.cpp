#include "platform/print/PrintSystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSizeF>
#include <QUrl>
#include <cups/cups.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace lv::print {

namespace {

constexpr double kTwipsPerHundredthMm = 1440.0 / 2540.0;

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

QString LastError() { return QString::fromUtf8(cupsLastErrorString()); }

// How a question's bound counts.
enum class Bound {
    Whole,    // from the start of the question: its answer comes within the bound
    Silence,  // the print system is silent for that long at a stretch (a large document may take longer)
};

// A connection of its own to the print system for one question, which gives
// up once the bound is reached (libcups' own connection waits for minutes on
// a print system that hangs).
class Asking {
public:
    explicit Asking(int seconds = kAskSeconds, Bound bound = Bound::Whole) : seconds_(seconds)
    {
        clock_.start();
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, seconds * 1000, nullptr);
        if (!http_) {
            // libcups' words for a local socket that is not there are "Host is down".
            const QString server = QString::fromLocal8Bit(cupsServer());
            if (server.startsWith(QLatin1Char('/')) && !QFileInfo::exists(server))
                unreachable_ = QStringLiteral("no print server runs: its socket %1 is not there").arg(server);
            else
                unreachable_ = LastError();
            return;
        }
        // For a whole question libcups asks again each time it has waited a
        // moment, and the bound counts from the start, so it holds whatever
        // libcups waits on (the connection, the request, the answer).
        if (bound == Bound::Whole)
            httpSetTimeout(http_, kPollSeconds, GiveUpInTime, this);
        else
            httpSetTimeout(http_, seconds, GiveUpNow, this);
    }
    ~Asking()
    {
        if (http_) httpClose(http_);
    }
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

    explicit operator bool() const { return http_ != nullptr; }
    http_t* get() const { return http_; }
    // The request's answer, or null (cupsLastError() says why).
    ipp_t* ask(ipp_t* request, const char* resource = "/") const
    {
        if (!http_) {
            ippDelete(request);
            return nullptr;
        }
        return cupsDoRequest(http_, request, resource);
    }
    // Why a question went unanswered. A question given up on leaves libcups
    // with no words of its own (or "Success").
    QString failure() const
    {
        if (!http_) return QStringLiteral("the print system cannot be reached (%1)").arg(unreachable_);
        const QString said = LastError();
        if (gaveUp_ || said.isEmpty() || said == QString::fromLocal8Bit(std::strerror(0)) ||
            httpError(http_) == ETIMEDOUT)
            return QStringLiteral("it did not answer within %1 seconds").arg(seconds_);
        return said;
    }

private:
    static constexpr double kPollSeconds = 0.25;

    // Asked by libcups each time the print system has been silent for the
    // timeout set: 0 gives up.
    static int GiveUpNow(http_t*, void* self)
    {
        static_cast<Asking*>(self)->gaveUp_ = true;
        return 0;
    }
    static int GiveUpInTime(http_t*, void* self)
    {
        auto* asking = static_cast<Asking*>(self);
        if (!asking->clock_.hasExpired(qint64(asking->seconds_) * 1000)) return 1;
        asking->gaveUp_ = true;
        return 0;
    }

    int seconds_;
    QElapsedTimer clock_;
    http_t* http_ = nullptr;
    QString unreachable_;
    bool gaveUp_ = false;
};

QByteArray PrinterUri(const QString& printer)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.toUtf8().constData());
    return QByteArray(uri);
}

// A job's name as the print system tells it when asked about that job alone.
std::optional<QString> JobName(const Asking& asking, int job)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    const Ipp response(asking.ask(request));
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return std::nullopt;
    ipp_attribute_t* name = ippFindAttribute(response.get(), "job-name", IPP_TAG_NAME);
    if (!name) return std::nullopt;
    return QString::fromUtf8(ippGetString(name, 0, nullptr));
}

JobState StateOfJob(int state)
{
    switch (state) {
    case IPP_JSTATE_HELD:
        return JobState::Held;
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
        return JobState::Printing;
    case IPP_JSTATE_COMPLETED:
        return JobState::Done;
    case IPP_JSTATE_CANCELED:
        return JobState::Cancelled;
    case IPP_JSTATE_ABORTED:
        return JobState::Aborted;
    default:
        return JobState::Waiting;
    }
}

}  // namespace

QStringList Printers(QString* silence)
{
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const wanted[] = {"printer-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    const Asking asking;
    const Ipp response(asking.ask(request));
    QStringList names;
    if (!response) {
        // Unreachable or silent, its queues are not known: never "none".
        if (silence) *silence = asking.failure();
        return names;
    }
    for (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(response.get(), "printer-name", IPP_TAG_NAME))
        names << QString::fromUtf8(ippGetString(a, 0, nullptr));
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString DefaultPrinter()
{
    const Asking asking;
    if (!asking) return {};
    const char* name = cupsGetDefault2(asking.get());
    return name ? QString::fromUtf8(name) : QString();
}

QueueState StateOf(const QString& printer)
{
    QueueState state;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(printer).constData());
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    const Asking asking;
    const Ipp response(asking.ask(request));
    const ipp_status_t status = cupsLastError();
    if (asking && status == IPP_STATUS_ERROR_NOT_FOUND) return state;
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        state.error = asking.failure();
        return state;
    }
    state.found = true;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
        state.message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
    return state;
}

QByteArray MediaName(const QPageSize& paper)
{
    switch (paper.id()) {
    case QPageSize::A4:
        return "iso_a4_210x297mm";
    case QPageSize::Letter:
        return "na_letter_8.5x11in";
    case QPageSize::Legal:
        return "na_legal_8.5x14in";
    case QPageSize::A5:
        return "iso_a5_148x210mm";
    default:
        break;
    }
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    return QStringLiteral("custom_%1x%2mm_%1x%2mm").arg(qRound(mm.width())).arg(qRound(mm.height())).toLatin1();
}

namespace {

// A size in hundredths of a millimetre matches `paper` within a millimetre.
bool SameSize(int width, int height, const QPageSize& paper)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    return std::abs(width - mm.width() * 100) <= 100 && std::abs(height - mm.height() * 100) <= 100;
}

int IntegerIn(ipp_t* collection, const char* name)
{
    ipp_attribute_t* a = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return a ? ippGetInteger(a, 0) : 0;
}

// The smallest of an attribute's values; 0 without one.
int LeastOf(ipp_t* response, const char* name)
{
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_INTEGER);
    if (!a || ippGetCount(a) == 0) return 0;
    int least = ippGetInteger(a, 0);
    for (int i = 1; i < ippGetCount(a); ++i) least = std::min(least, ippGetInteger(a, i));
    return std::max(0, least);
}

}  // namespace

std::optional<QMarginsF> PrinterMargins(const QString& printer, const QPageSize& paper, QString* why)
{
    // Asked on a bounded connection of our own: libcups' own ways to ask
    // (its destinations) open connections of their own that wait for minutes.
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(printer).constData());
    static const char* const wanted[] = {"media-col-database", "media-left-margin-supported",
                                         "media-top-margin-supported", "media-right-margin-supported",
                                         "media-bottom-margin-supported"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    const Asking asking;
    const Ipp response(asking.ask(request));
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        if (why) *why = asking.failure();
        return std::nullopt;
    }
    // The paper as the printer lists it, with the margins it keeps on it; of
    // several (borderless and not), the widest, which it needs by default.
    std::optional<QMarginsF> found;
    if (ipp_attribute_t* media = ippFindAttribute(response.get(), "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
        for (int i = 0; i < ippGetCount(media); ++i) {
            ipp_t* col = ippGetCollection(media, i);
            ipp_attribute_t* sizeAttr = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
            ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
            if (!size || !SameSize(IntegerIn(size, "x-dimension"), IntegerIn(size, "y-dimension"), paper)) continue;
            const QMarginsF margins(IntegerIn(col, "media-left-margin"), IntegerIn(col, "media-top-margin"),
                                    IntegerIn(col, "media-right-margin"), IntegerIn(col, "media-bottom-margin"));
            const auto sum = [](const QMarginsF& m) { return m.left() + m.top() + m.right() + m.bottom(); };
            if (!found || sum(margins) > sum(*found)) found = margins;
        }
    }
    if (!found)
        found = QMarginsF(LeastOf(response.get(), "media-left-margin-supported"),
                          LeastOf(response.get(), "media-top-margin-supported"),
                          LeastOf(response.get(), "media-right-margin-supported"),
                          LeastOf(response.get(), "media-bottom-margin-supported"));
    return *found * kTwipsPerHundredthMm;
}

JobOptions RunJobOptions(const QPageSize& paper)
{
    // Each of these would change what comes out of the printer (a PIN twice,
    // pages left out, cards shrunk) while the whole run is recorded once.
    return {
        {"copies", "1"},
        {"number-up", "1"},
        {"page-set", "all"},
        {"orientation-requested", "3"},  // as laid out: the pages carry their own orientation
        {"print-scaling", "none"},
        {"fit-to-page", "false"},
        {"media", MediaName(paper)},
        {"document-format", "application/pdf"},
    };
}

JobOutcome SubmitPdf(const QString& printer, const QString& pdfPath, const QString& title, const QPageSize& paper,
                     JobStart start)
{
    JobOutcome outcome;
    if (!QFile::exists(pdfPath)) {
        outcome.reason = QStringLiteral("the cards could not be made ready for it");
        return outcome;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : RunJobOptions(paper))
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    if (start == JobStart::WhenLet) count = cupsAddOption("job-hold-until", "indefinite", count, &options);
    // Print-Job, not Create-Job and Send-Document: a job made by the first
    // half alone would carry the run's name without its pages.
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(printer).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    cupsEncodeOptions2(request, count, options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    cupsFreeOptions(count, options);
    const QByteArray resource = "/printers/" + QUrl::toPercentEncoding(printer);
    const Asking asking(kSubmitSeconds, Bound::Silence);
    if (!asking) {
        ippDelete(request);
        outcome.reason = asking.failure();
        return outcome;
    }
    const Ipp response(
        cupsDoFileRequest(asking.get(), request, resource.constData(), QFile::encodeName(pdfPath).constData()));
    // No answer at all, as opposed to an answer that refuses: the print
    // system went silent or the connection broke on the way.
    if (!response && (httpError(asking.get()) != 0 || cupsLastError() == IPP_STATUS_ERROR_INTERNAL)) {
        outcome.unanswered = true;
        outcome.reason = asking.failure();
        return outcome;
    }
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER))
            outcome.jobId = std::max(0, ippGetInteger(a, 0));
    }
    if (outcome.jobId <= 0) {
        outcome.jobId = 0;
        outcome.reason = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND
                             ? QStringLiteral("it is not set up on this computer any more")
                             : LastError();
        if (outcome.reason.isEmpty()) outcome.reason = QStringLiteral("the print system gave no job number");
    }
    return outcome;
}

namespace {

QByteArray JobUri(int jobId) { return "ipp://localhost/jobs/" + QByteArray::number(jobId); }

// One request about one job (`operation` of the job's uri), bounded.
JobAnswer AskAboutJob(ipp_op_t operation, int jobId)
{
    JobAnswer answer;
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, JobUri(jobId).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const Asking asking;
    const Ipp response(asking.ask(request, "/jobs/"));
    const ipp_status_t status = cupsLastError();
    if (response && status <= IPP_STATUS_OK_CONFLICTING) {
        answer.done = true;
        return answer;
    }
    answer.why = response ? LastError() : asking.failure();
    return answer;
}

}  // namespace

JobAnswer ReleaseJob(int jobId) { return AskAboutJob(IPP_OP_RELEASE_JOB, jobId); }

JobAnswer CancelHeldJob(int jobId)
{
    // Asked first: a job let print meanwhile must not be cut off half way.
    JobAnswer answer;
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, JobUri(jobId).constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        static const char* const wanted[] = {"job-state"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
        const Asking asking;
        const Ipp response(asking.ask(request, "/jobs/"));
        const ipp_status_t status = cupsLastError();
        if (response && status == IPP_STATUS_ERROR_NOT_FOUND) {
            answer.why = QStringLiteral("it knows no job %1").arg(jobId);
            return answer;
        }
        if (!response || status > IPP_STATUS_OK_CONFLICTING) {
            answer.why = response ? LastError() : asking.failure();
            return answer;
        }
        ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
        const int now = state ? ippGetInteger(state, 0) : 0;
        if (now != IPP_JSTATE_HELD) {
            answer.why = QStringLiteral("job %1 is no longer held").arg(jobId);
            return answer;
        }
    }
    return AskAboutJob(IPP_OP_CANCEL_JOB, jobId);
}

JobSearch FindJobs(const QString& title) { return FindJobs(QStringList{title}).front(); }

QList<JobSearch> FindJobs(const QStringList& titles)
{
    QList<JobSearch> found(titles.size());
    const auto notAsked = [&](const QString& error) {
        for (JobSearch& search : found) search = JobSearch{false, {}, {}, error};
        return found;
    };
    const auto add = [&](const QString& name, const FoundJob& job) {
        for (qsizetype i = 0; i < titles.size(); ++i)
            if (titles[i] == name) {
                found[i].jobIds << job.id;
                found[i].jobs << job;
            }
    };
    const Asking asking;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    // Our own jobs: the print system may keep other users' job names from us.
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    static const char* const wanted[] = {"job-id", "job-name", "job-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    const Ipp response(asking.ask(request));
    // No jobs at all is an answer too.
    if (!response || (cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND))
        return notAsked(asking.failure());
    // One group of attributes a job, the groups parted by a nameless separator.
    QList<FoundJob> nameless;
    FoundJob job;
    std::optional<QString> name;
    const auto endOfJob = [&] {
        if (job.id > 0 && !name) nameless << job;
        if (job.id > 0 && name) add(*name, job);
        job = FoundJob{};
        name.reset();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char* attribute = ippGetName(a);
        if (!attribute) {
            endOfJob();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        if (qstrcmp(attribute, "job-id") == 0)
            job.id = ippGetInteger(a, 0);
        else if (qstrcmp(attribute, "job-name") == 0)
            name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (qstrcmp(attribute, "job-state") == 0)
            job.state = StateOfJob(ippGetInteger(a, 0));
    }
    endOfJob();
    // A job that has just finished can be listed without its name for a
    // moment: asked on its own it has one, or nothing is known yet.
    for (const FoundJob& unnamed : nameless) {
        const std::optional<QString> named = JobName(asking, unnamed.id);
        if (!named) return notAsked(QStringLiteral("the print system did not name job %1").arg(unnamed.id));
        add(*named, unnamed);
    }
    for (JobSearch& search : found) search.asked = true;
    return found;
}

QByteArray PrintSystemInUse() { return QByteArray(cupsServer()); }

void UsePrintSystem(const QByteArray& server) { cupsSetServer(server.isEmpty() ? nullptr : server.constData()); }

PrintSystemHidden::PrintSystemHidden() : server_(PrintSystemInUse())
{
    // A socket that cannot be: connecting fails at once.
    cupsSetServer("/dev/null/no-print-system");
}

void PrintSystemHidden::end()
{
    if (!hidden_) return;
    hidden_ = false;
    UsePrintSystem(server_);
}

}  // namespace lv::print
