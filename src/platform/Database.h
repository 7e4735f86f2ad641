#pragma once
// The database layer: one SQLCipher file, keyed, read-write, never created here.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lv {

// Carries the engine's own description, which the windows show as it stands.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& description, int code = 0)
        : std::runtime_error(description.toStdString()), code_(code)
    {
    }
    QString description() const { return QString::fromStdString(what()); }
    int code() const { return code_; }
    // The engine refused this one statement (a constraint, a trigger, a value
    // of the wrong kind) and the work around it may go on. Any other failure
    // (disk full, I/O error, lock, interrupt, damaged file) is the database's
    // own trouble and ends the work.
    bool refusesStatementOnly() const;
    bool diskFull() const;
    bool busy() const;
    bool readOnly() const;

private:
    int code_;
};

using Params = std::vector<QVariant>;

class Database;
class RowFeed;

// A statement prepared once and run many times, as a load runs its inserts:
// no text to look up per run and no values wrapped or converted by the layer.
// Every parameter is bound before each run; run() clears them again. The
// handle stays valid as long as its Database.
class Statement {
public:
    void bindNull(int index);
    void bind(int index, qint64 value);
    // UTF-8 text bound without a copy: the bytes must stay unchanged until run() returns.
    void bindText(int index, const QByteArray& utf8);
    // Bytes bound as a BLOB without a copy, as bindText binds text.
    void bindBlob(int index, QByteArrayView bytes);
    // Any value, copied by the engine, stored as a query's parameter is (see
    // Database::query): for the odd value off the hot path.
    void bindValue(int index, const QVariant& value);
    // Runs it; returns the number of rows it changed. Throws DbError with the
    // engine's text; the statement is reset and its values cleared either way.
    int run();
    // The same, but the bound values stay for the next run: a caller that
    // writes many rows binds what they share once. The texts bound must then
    // stay where they are until clearValues(); each run reads their bytes
    // anew, so a text changed in place between runs, at the same length,
    // needs no new binding (see BoundText).
    int runKeepingValues();
    // Runs a query as runKeepingValues() runs a change: true when it gives a row.
    bool givesRowKeepingValues();
    // Runs a statement that reads the feed's rows from kFedRows; returns the
    // number of rows it changed. Bound values stay, as runKeepingValues().
    int runFed(const RowFeed& feed);
    void clearValues();

private:
    friend class Database;
    Statement(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
    void check(int rc) const;

    Database* db_;
    sqlite3_stmt* stmt_;
};

// Rows handed from memory to one statement, which reads them as the table
// kFedRows with the columns c0, c1, ... (kFedColumns of them), e.g.
// "INSERT INTO t (a, b) SELECT c0, c1 FROM lv_fed_rows". One statement writing
// many rows keeps its place in each table and index between them; a
// statement per row finds it anew every time.
inline constexpr const char* kFedRows = "lv_fed_rows";
inline constexpr int kFedColumns = 64;

// One value of a fed row, as the statement reads it.
class FedValue {
public:
    void setInteger(qint64 value);
    // Not copied: the bytes must stay unchanged until the run returns.
    void setText(QByteArrayView utf8);
    void setBlob(QByteArrayView bytes);
    // Copied, stored as a query's parameter is (see Database::query).
    void setValue(const QVariant& value);

private:
    friend struct FedRowsTable;
    explicit FedValue(void* context) : context_(context) {}
    void* context_;
};

class RowFeed {
public:
    virtual ~RowFeed() = default;
    virtual qint64 rowCount() const = 0;
    // The value of column `column` (from 0) of row `row` (from 0); a column
    // left unset reads NULL.
    virtual void value(qint64 row, int column, FedValue& out) const = 0;
};

// A text parameter of a statement run row after row (runKeepingValues) that
// is filled in place for each row: bound again only when its buffer has moved
// or its length changed, a binding costing far more than the bytes it
// binds.
class BoundText {
public:
    void bind(Statement& s, int index, const QByteArray& utf8)
    {
        if (utf8.constData() == data_ && utf8.size() == size_) return;
        s.bindText(index, utf8);
        data_ = utf8.constData();
        size_ = utf8.size();
    }
    // The parameter was bound otherwise, cleared, or the statement is new.
    void forget()
    {
        data_ = nullptr;
        size_ = -1;
    }

private:
    const char* data_ = nullptr;
    qsizetype size_ = -1;
};

// Writes `text` as UTF-8 into `out`, reusing the storage `out` already has,
// so values bound row after row cost no allocation. A statement bound to
// `out` reads the new text while `out` keeps its storage and length (see
// BoundText); otherwise it must be bound to it again.
void AssignUtf8(QByteArray& out, QStringView text);
// The same for `prefix` followed by the decimal digits of `number`.
void AssignNumbered(QByteArray& out, QByteArrayView prefix, qint64 number);
// The same for `out` already holding `prefix` and the digits of `previous`
// (0: anything else): counted up in place when `number` is a little larger.
void AdvanceNumbered(QByteArray& out, QByteArrayView prefix, qint64 previous, qint64 number);
// The same for a copy of `bytes`; `out` shares nothing afterwards.
void AssignBytes(QByteArray& out, QByteArrayView bytes);

// A worker thread of the pool that used a connection gives back the cipher
// library's share of the thread before the pool keeps it idle. An idle pool
// thread ends only as the program ends, and the library's clean-up at a
// thread's end then runs beside the program's own, damaging the heap.
class EngineThreadUse {
public:
    EngineThreadUse() = default;
    ~EngineThreadUse();
    EngineThreadUse(const EngineThreadUse&) = delete;
    EngineThreadUse& operator=(const EngineThreadUse&) = delete;
};

// A result read whole into memory; the statement behind it is already reset.
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(QStringList columns, std::vector<std::vector<QVariant>> rows);

    int size() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const QStringList& columns() const { return columns_; }

    // Field lookup ignores letter case; -1 when there is no such field.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    // Throws DbError for an unknown field, as the engine would.
    const QVariant& value(int row, const QString& name) const;
    const QVariant& value(int row, int column) const { return rows_.at(row).at(column); }
    QString text(int row, const QString& name) const;    // null reads ""
    qint64 integer(int row, const QString& name) const;  // null reads 0
    bool isNull(int row, const QString& name) const;

    const std::vector<QVariant>& row(int r) const { return rows_.at(r); }

private:
    QStringList columns_;
    std::vector<std::vector<QVariant>> rows_;
};

inline constexpr int kBusyTimeoutMs = 5000;

// One thread at a time uses a Database: the engine does not lock around its
// calls (a load on a worker borrows the engine whole, Session::lend).
class Database {
public:
    // Opens an existing file read-write (a missing file is an error, never a new
    // file), applies the key and probes it, so a wrong key fails here. An empty
    // file is a damaged database, not a new one: refused before the engine
    // touches it. A database locked by another connection is waited for a few
    // seconds (kBusyTimeoutMs) before a statement fails.
    static std::shared_ptr<Database> Open(const QString& path, const QString& key);
    // Makes a new keyed file; only the database-making command uses this.
    static std::shared_ptr<Database> Create(const QString& path, const QString& key);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    ResultSet query(const QString& sql, const Params& params = {});
    // The statement of this text, prepared once per connection. Throws DbError.
    Statement prepare(const QString& sql);
    // Runs a statement; returns the number of rows it changed.
    int exec(const QString& sql, const Params& params = {});
    // Runs a script of several statements without parameters (schema making).
    void execScript(const QString& sql);
    qint64 lastInsertRowId() const;

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    const QString& path() const { return path_; }
    // How long a statement waits for another connection's lock before it
    // fails (kBusyTimeoutMs from Open).
    void setBusyTimeout(int ms);
    // In place of that wait: called each time a statement finds the file
    // locked, with the calls so far for that statement; true to try again.
    // Lets a caller see a wait begin.
    void setBusyHandler(std::function<bool(int calls)> handler);

    // The SQLCipher version the engine reports; empty when plain SQLite answers.
    QString cipherVersion();

private:
    friend class Statement;
    friend struct FedRowsTable;
    Database(sqlite3* handle, QString path);
    sqlite3_stmt* prepared(const QString& sql);
    void bindAll(sqlite3_stmt* stmt, const Params& params);
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_ = nullptr;
    QString path_;
    // Prepared statements are kept for reuse: loops run the same text thousands of times.
    std::unordered_map<QString, sqlite3_stmt*> cache_;
    std::function<bool(int)> busyHandler_;
    // The rows kFedRows gives while a statement runs fed (runFed).
    const RowFeed* feed_ = nullptr;
};

// Groups work that belongs together; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace lv
