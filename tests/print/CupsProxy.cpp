/*
 * Relays bytes between each program that connects here and its own fresh connection to the real
 * print server, keeping them in that connection's Pair buffers while requests or answers are held.
 * Each readyRead and each change to a hold runs pass, which drains both sockets into the buffers
 * and forwards what is not held. The Pairs stay in pairs_ until dropAll aborts and frees every
 * socket.
 */
#include "CupsProxy.h"

namespace lv::test {

CupsProxy::CupsProxy(const QString& path, const QString& serverPath) : path_(path), serverPath_(serverPath)
{
    // Clears a socket file left at `path` by an earlier run, so listen does not fail on it.
    QLocalServer::removeServer(path);
    server_.listen(path);
    connect(&server_, &QLocalServer::newConnection, this, &CupsProxy::accept);
}

CupsProxy::~CupsProxy() { dropAll(); }

void CupsProxy::accept()
{
    while (QLocalSocket* program = server_.nextPendingConnection()) {
        auto pair = std::make_shared<Pair>();
        pair->program = program;
        // Numbers run from 1 in the order programs connect; holdFrom_ is compared against them.
        pair->number = ++connections_;
        pair->server = new QLocalSocket(this);
        pair->server->connectToServer(serverPath_);
        // Blocks up to 5 s, so the server side is usually connected by the first pass.
        pair->server->waitForConnected(5000);
        // The lambdas capture this raw pointer; pairs_ keeps the Pair alive, and dropAll
        // disconnects them before the Pair goes.
        Pair* p = pair.get();
        connect(program, &QLocalSocket::readyRead, this, [this, p] { pass(*p); });
        connect(pair->server, &QLocalSocket::readyRead, this, [this, p] { pass(*p); });
        // A side that goes closes the other once what may pass has passed.
        connect(program, &QLocalSocket::disconnected, pair->server, [p] {
            // Nothing held: close gracefully. Something held: abort, so the held request never
            // reaches the server.
            if (p->requests.isEmpty())
                p->server->disconnectFromServer();
            else
                p->server->abort();
        });
        connect(pair->server, &QLocalSocket::disconnected, program, [p] {
            if (p->answers.isEmpty()) p->program->disconnectFromServer();
        });
        pairs_ << pair;
        // Picks up bytes the program sent before the signals were connected.
        pass(*p);
    }
}

void CupsProxy::pass(Pair& p)
{
    p.requests += p.program->readAll();
    p.answers += p.server->readAll();
    // Example: with connections_ at 3, holdRequestsOfConnection(1) sets holdFrom_ to 4, so pairs
    // 4, 5, ... hold and pairs 1 to 3 still pass.
    const bool held = holdRequests_ || (holdFrom_ > 0 && p.number >= holdFrom_);
    if (!held && !p.requests.isEmpty() && p.server->state() == QLocalSocket::ConnectedState) {
        p.server->write(p.requests);
        p.requests.clear();
    }
    if (!holdAnswers_ && !p.answers.isEmpty() && p.program->state() == QLocalSocket::ConnectedState) {
        p.program->write(p.answers);
        p.answers.clear();
    }
}

void CupsProxy::holdRequestsOfConnection(int n) { holdFrom_ = connections_ + n; }

void CupsProxy::holdRequests(bool hold)
{
    holdRequests_ = hold;
    if (!hold) holdFrom_ = 0;
    // Forwards at once what was buffered while held.
    for (const auto& p : pairs_) pass(*p);
}

void CupsProxy::holdAnswers(bool hold)
{
    holdAnswers_ = hold;
    for (const auto& p : pairs_) pass(*p);
}

qint64 CupsProxy::heldRequestBytes() const
{
    qint64 n = 0;
    // Also counts bytes not yet read off the socket, which pass only takes in on readyRead.
    for (const auto& p : pairs_) n += p->requests.size() + p->program->bytesAvailable();
    return n;
}

qint64 CupsProxy::heldAnswerBytes() const
{
    qint64 n = 0;
    for (const auto& p : pairs_) n += p->answers.size() + p->server->bytesAvailable();
    return n;
}

void CupsProxy::dropAll()
{
    for (const auto& p : pairs_) {
        p->requests.clear();
        p->answers.clear();
        // Disconnects first, so no disconnected or readyRead handler runs on a Pair being dropped.
        QObject::disconnect(p->program, nullptr, nullptr, nullptr);
        QObject::disconnect(p->server, nullptr, nullptr, nullptr);
        p->server->abort();
        p->program->abort();
        p->program->deleteLater();
        p->server->deleteLater();
    }
    pairs_.clear();
}

}  // namespace lv::test
