#pragma once
// A print server of the test's own: cupsd started in a temporary folder with
// its own configuration and socket, once for the whole test program. Its
// queues are raw queues that print nowhere; every job's document is kept in
// the spool so a test can read back exactly what a job carried.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace lv::test {

class CupsServer {
public:
    // Starts cupsd and, unless it stands for another computer's, points
    // libcups (CUPS_SERVER) at it; `error()` says why not.
    explicit CupsServer(bool thisComputers = true);
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool running() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    // Where it listens: the name libcups takes for it.
    QString socket() const { return socket_; }

    // Queue administration as lpadmin, cupsdisable and cupsreject would do it.
    bool addQueue(const QString& name);
    // A queue driven by a PPD file (its paper sizes and hardware margins).
    bool addQueue(const QString& name, const QString& ppdPath);
    bool removeQueue(const QString& name);
    bool stop(const QString& name, const QString& reason);
    bool start(const QString& name);
    bool reject(const QString& name, const QString& reason);
    bool accept(const QString& name);

    // Stops the server where it stands (SIGSTOP), as a print system that hangs,
    // and lets it go on again (SIGCONT).
    void pause();
    void resume();

    // The document a job carried, as the server keeps it.
    QString jobDocument(int jobId) const;
    // A job's attributes as the server holds them: name -> values joined by ",".
    QMap<QString, QString> jobAttributes(int jobId) const;
    // Every job the server knows, held or done.
    QList<int> jobs() const;
    // The jobs of one queue.
    QList<int> jobsOn(const QString& queue) const;
    // The documents of the jobs of `queue` whose cards came out or are coming
    // out (printing, printed, or waiting to print): not those held, never let
    // print, nor those cancelled or given up.
    QStringList printedDocuments(const QString& queue) const;

private:
    bool adminRequest(int operation, const QString& printer, const QString& reason = QString(),
                      const QByteArray& deviceUri = QByteArray(), const QString& ppdPath = QString());

    std::unique_ptr<QTemporaryDir> dir_;
    QProcess cupsd_;
    QString error_;
    QString socket_;
};

// The one server of the test program, started when first asked for.
CupsServer& TestPrintServer();
// A queue named after the running test, set up on that server (each test its
// own: the server lives as long as the program); empty when it cannot be.
QString QueueOfThisTest();
// The print server of another computer, started when first asked for: this
// program's libcups is not pointed at it.
CupsServer& OtherComputersPrintServer();

}  // namespace lv::test
