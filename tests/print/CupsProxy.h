#pragma once
// A socket of the test's own between a program and the print server: it
// passes everything through until told to hold the program's requests, or
// the server's answers, back. A program killed while its request is held
// never reached the print system; one killed while the answer is held never
// learnt that it did.
#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <memory>

namespace lv::test {

class CupsProxy : public QObject {
    Q_OBJECT
public:
    // Listens at `path` and passes connections on to the server at `serverPath`.
    CupsProxy(const QString& path, const QString& serverPath);
    ~CupsProxy() override;

    bool listening() const { return server_.isListening(); }
    QString path() const { return path_; }

    void holdRequests(bool hold);
    void holdAnswers(bool hold);
    // Holds the requests of the `n`-th connection made from now on (1: the
    // next), and of every later one, until holdRequests(false).
    void holdRequestsOfConnection(int n);
    // Bytes held back so far in each direction.
    qint64 heldRequestBytes() const;
    qint64 heldAnswerBytes() const;
    // Drops whatever is held and every connection, as a dead program's would go.
    void dropAll();

private:
    struct Pair {
        QLocalSocket* program = nullptr;
        QLocalSocket* server = nullptr;
        QByteArray requests;  // held from the program
        QByteArray answers;   // held from the server
        int number = 0;       // in the order the program connected
    };
    void accept();
    void pass(Pair& p);

    QString path_;
    QString serverPath_;
    QLocalServer server_;
    QList<std::shared_ptr<Pair>> pairs_;
    bool holdRequests_ = false;
    bool holdAnswers_ = false;
    int connections_ = 0;
    int holdFrom_ = 0;  // 0: none held by its number
};

}  // namespace lv::test
