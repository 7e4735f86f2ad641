#include "platform/print/PrintSystem.h"

#include <QFile>
#include <QSizeF>
#include <QUrl>
#include <cups/cups.h>
#include <algorithm>
#include <cerrno>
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

// A connection of its own to the print system for one question, which gives
// up once the print system has been silent for kAskSeconds (libcups' own
// connection waits for minutes on a print system that hangs).
class Asking {
public:
    explicit Asking(int seconds = kAskSeconds)
        : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kAskSeconds * 1000,
                             nullptr)),
          seconds_(seconds)
    {
        if (http_) httpSetTimeout(http_, seconds, GiveUp, nullptr);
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
        if (!http_) return QStringLiteral("the print system cannot be reached");
        const QString said = LastError();
        if (said.isEmpty() || said == QString::fromLocal8Bit(std::strerror(0)) || httpError(http_) == ETIMEDOUT)
            return QStringLiteral("it did not answer within %1 seconds").arg(seconds_);
        return said;
    }

private:
    // Asked by libcups each time the print system has been silent for the
    // timeout: 0 gives up.
    static int GiveUp(http_t*, void*) { return 0; }

    http_t* http_;
    int seconds_;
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
        if (silence && asking) *silence = asking.failure();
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

QMarginsF PrinterMargins(const QString& printer, const QPageSize& paper)
{
    const Asking asking;
    if (!asking) return {};
    cups_dest_t* dest = cupsGetNamedDest(asking.get(), printer.toUtf8().constData(), nullptr);
    if (!dest) return {};
    QMarginsF margins;
    if (cups_dinfo_t* info = cupsCopyDestInfo(asking.get(), dest)) {
        cups_size_t size;
        if (cupsGetDestMediaByName(asking.get(), dest, info, MediaName(paper).constData(), CUPS_MEDIA_FLAGS_DEFAULT,
                                   &size))
            margins = QMarginsF(size.left, size.top, size.right, size.bottom) * kTwipsPerHundredthMm;
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return margins;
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

JobOutcome SubmitPdf(const QString& printer, const QString& pdfPath, const QString& title, const QPageSize& paper)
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
    const Asking asking(kSubmitSeconds);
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

}  // namespace lv::print
