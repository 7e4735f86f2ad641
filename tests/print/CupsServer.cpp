/*
 * Runs a private cupsd in a temporary folder and talks to it through libcups over its local
 * socket. The constructor writes the configuration, starts the process, then polls with a
 * get-printers request until cupsd answers, and records any failure in error_. Each query and
 * admin call opens its own short-lived Http connection. Two instances can exist per process, both
 * created on first use: the default test server and one standing for another computer; a gtest
 * global environment destroys both after the last test.
 */
#include "CupsServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace lv::test {

namespace {

bool WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    // False when the file cannot be opened or fewer bytes than the UTF-8 text were written.
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// The group of the user running the tests administers the server.
QString SystemGroup()
{
    const group* g = ::getgrgid(::getgid());
    // Falls back to "root" when the group id has no entry.
    return g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("root");
}

QByteArray PrinterUri(const QString& printer) { return "ipp://localhost/printers/" + printer.toUtf8(); }

// A connection of its own to the server at `socket`.
struct Http {
    // The socket path is passed as the host name; blocking connect, one try, 5000 ms timeout.
    explicit Http(const QString& socket)
        : http(httpConnect2(QFile::encodeName(socket).constData(), ippPort(), nullptr, AF_UNSPEC,
                            HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr))
    {
    }
    ~Http()
    {
        // httpConnect2 gives null when it cannot connect; that is not closed.
        if (http) httpClose(http);
    }
    http_t* http;
};

}  // namespace

CupsServer::CupsServer(bool thisComputers) : dir_(std::make_unique<QTemporaryDir>())
{
    const QString cupsd =
        QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    // A non-empty error_ makes running() false; the constructor stops here.
    if (cupsd.isEmpty()) {
        error_ = QStringLiteral("cupsd is not installed (scripts/deps installs cups-daemon)");
        return;
    }
    const QString root = dir_->path();
    // These folders are the ones cups-files.conf points cupsd at.
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"}) QDir(root).mkpath(QString::fromLatin1(sub));
    const QString socket = root + QStringLiteral("/cups.sock");
    socket_ = socket;
    WriteText(root + QStringLiteral("/cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                             "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\nFileDevice Yes\nSystemGroup %2\n")
                  .arg(root, SystemGroup()));
    // Our own server: everyone may do everything, and nothing is thrown away.
    WriteText(root + QStringLiteral("/cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\nPreserveJobFiles Yes\n"
                             "PreserveJobHistory Yes\nMaxJobs 0\nDefaultPolicy open\n"
                             "<Policy open>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n"
                             "<Location />\nOrder allow,deny\nAllow all\n</Location>\n")
                  .arg(socket));
    // An empty printers.conf: the server starts with no queues.
    WriteText(root + QStringLiteral("/printers.conf"), QString());
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so this QProcess owns it and the destructor can stop it;
    // -c and -s name the two files written above.
    cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                         QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    if (!cupsd_.waitForStarted(5000)) {
        error_ = QStringLiteral("cupsd did not start: ") + cupsd_.errorString();
        return;
    }
    // Only this computer's server redirects libcups: the variable reaches child processes,
    // cupsSetServer this process's own default.
    if (thisComputers) {
        qputenv("CUPS_SERVER", socket.toLocal8Bit());
        cupsSetServer(socket.toLocal8Bit().constData());
    }
    // Polls for up to 10 s, every 20 ms.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (QFile::exists(socket)) {
            const Http http(socket_);
            ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
            ippDelete(cupsDoRequest(http.http, request, "/"));
            // Not-found also counts: with no queues yet, get-printers can answer it, yet cupsd is
            // up.
            if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return;
        }
        // A cupsd that exited will never answer; stop waiting.
        if (cupsd_.state() == QProcess::NotRunning) break;
        QThread::msleep(20);
    }
    QFile log(root + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    // cupsd's merged output and its error log go into the message.
    error_ = QStringLiteral("cupsd did not answer: ") + QString::fromLocal8Bit(cupsd_.readAll() + log.readAll());
}

CupsServer::~CupsServer()
{
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        // Terminates first; kills only if it has not ended within 5 s.
        if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
        cupsd_.waitForFinished(1000);
    }
}

bool CupsServer::adminRequest(int operation, const QString& printer, const QString& reason, const QByteArray& deviceUri,
                              const QString& ppdPath)
{
    ipp_t* request = ippNewRequest(ipp_op_t(operation));
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(printer).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (!reason.isEmpty())
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr,
                     reason.toUtf8().constData());
    // Only add/modify passes a device URI; the queue is also made to accept jobs and start idle,
    // so a new queue takes jobs at once.
    if (!deviceUri.isEmpty()) {
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.constData());
        ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    }
    const Http http(socket_);
    // With a PPD path, cupsDoFileRequest sends that file along with the request.
    ippDelete(ppdPath.isEmpty()
                  ? cupsDoRequest(http.http, request, "/admin/")
                  : cupsDoFileRequest(http.http, request, "/admin/", QFile::encodeName(ppdPath).constData()));
    // Statuses up to successful-ok-conflicting are the successful ones.
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

bool CupsServer::addQueue(const QString& name)
{
    return adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, QString(), "file:///dev/null");
}
bool CupsServer::addQueue(const QString& name, const QString& ppdPath)
{
    return adminRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, QString(), "file:///dev/null", ppdPath);
}
bool CupsServer::removeQueue(const QString& name) { return adminRequest(IPP_OP_CUPS_DELETE_PRINTER, name); }
bool CupsServer::stop(const QString& name, const QString& reason)
{
    return adminRequest(IPP_OP_PAUSE_PRINTER, name, reason);
}
bool CupsServer::start(const QString& name) { return adminRequest(IPP_OP_RESUME_PRINTER, name); }
bool CupsServer::reject(const QString& name, const QString& reason)
{
    return adminRequest(IPP_OP_CUPS_REJECT_JOBS, name, reason);
}
bool CupsServer::accept(const QString& name) { return adminRequest(IPP_OP_CUPS_ACCEPT_JOBS, name); }

QString CupsServer::jobDocument(int jobId) const
{
    // Example: job 42 gives <dir>/spool/d00042-001, the id padded to five digits.
    return dir_->path() + QStringLiteral("/spool/d%1-001").arg(jobId, 5, 10, QLatin1Char('0'));
}

QMap<QString, QString> CupsServer::jobAttributes(int jobId) const
{
    QMap<QString, QString> out;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 QByteArray("ipp://localhost/jobs/" + QByteArray::number(jobId)).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const Http http(socket_);
    ipp_t* response = cupsDoRequest(http.http, request, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Attributes with no name separate groups; they are skipped.
        if (!ippGetName(a)) continue;
        // Longer values are cut to fit this buffer.
        char value[2048];
        ippAttributeString(a, value, sizeof value);
        out.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
    }
    ippDelete(response);
    return out;
}

QList<int> CupsServer::jobs() const
{
    QList<int> ids;
    cups_job_t* list = nullptr;
    const Http http(socket_);
    // No destination and 0 for my-jobs: every queue and every user; ALL includes finished jobs.
    const int n = cupsGetJobs2(http.http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i) ids << list[i].id;
    cupsFreeJobs(n, list);
    return ids;
}

namespace {

// Live as long as the test program; reset by PrintServerEnvironment::TearDown.
std::unique_ptr<CupsServer> server;
std::unique_ptr<CupsServer> otherComputers;

// Started before the first test and stopped after the last, while the
// application still runs.
class PrintServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { server = std::make_unique<CupsServer>(); }
    void TearDown() override
    {
        // The other computer's server goes first, then this computer's.
        otherComputers.reset();
        server.reset();
    }
};

// Registered during static initialisation, so SetUp starts the server before the first test; gtest
// takes ownership.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PrintServerEnvironment);

}  // namespace

// A stopped cupsd keeps its socket but answers nothing until resume.
void CupsServer::pause() { ::kill(pid_t(cupsd_.processId()), SIGSTOP); }

void CupsServer::resume() { ::kill(pid_t(cupsd_.processId()), SIGCONT); }

CupsServer& TestPrintServer()
{
    // Created here if a test asks before the environment's SetUp did.
    if (!server) server = std::make_unique<CupsServer>();
    return *server;
}

CupsServer& OtherComputersPrintServer()
{
    if (!otherComputers) otherComputers = std::make_unique<CupsServer>(false);
    return *otherComputers;
}

QString QueueOfThisTest()
{
    // Example: a test named "Kill_at_write" gives queue "Killatwrite"; at most 100 characters.
    const QString queue = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                              .remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")))
                              .left(100);
    return TestPrintServer().addQueue(queue) ? queue : QString();
}

QList<int> CupsServer::jobsOn(const QString& queue) const
{
    QList<int> mine;
    for (const int id : jobs())
        if (jobAttributes(id).value(QStringLiteral("job-printer-uri")).endsWith(QLatin1Char('/') + queue)) mine << id;
    return mine;
}

}  // namespace lv::test

namespace lv::test {

QStringList CupsServer::printedDocuments(const QString& queue) const
{
    QStringList documents;
    for (const int id : jobsOn(queue)) {
        const QString state = jobAttributes(id).value(QStringLiteral("job-state"));
        // Excludes pending-held, canceled and aborted jobs.
        if (state == QLatin1String("pending") || state == QLatin1String("processing") ||
            state == QLatin1String("processing-stopped") || state == QLatin1String("completed"))
            documents << jobDocument(id);
    }
    return documents;
}

}  // namespace lv::test
