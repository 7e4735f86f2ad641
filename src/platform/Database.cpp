/*
 * Wraps one SQLCipher connection. It opens or creates the encrypted file, caches prepared
 * statements per SQL text, reads queries into ResultSets, and runs bound Statements for repeated
 * inserts. Values pass between QVariant and the engine through AsStored, so parameters and fed
 * values are stored the same way. A read-only virtual table, registered on every connection, lets
 * one statement read many rows handed in from C++: runFed points feed_ at a RowFeed for a single
 * run, and the table's cursors read from it. Errors are thrown as DbError with the engine's code,
 * which refusesStatementOnly sorts into refusals of one statement and failures of the connection.
 */
#include "platform/Database.h"

#include "platform/SystemText.h"

#include <openssl/crypto.h>
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace lv {

namespace {

QString engineMessage(sqlite3* db, int rc)
{
    // Without a handle, only the code's generic text is available.
    if (db) return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

QVariant readColumn(sqlite3_stmt* stmt, int i)
{
    // Each value keeps the engine's storage class. Text and blobs are copied out with their byte
    // length, and NULL becomes an invalid QVariant.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

}  // namespace

bool DbError::refusesStatementOnly() const
{
    // Extended result codes carry the primary code in the low byte, so SQLITE_IOERR_WRITE counts
    // as SQLITE_IOERR. The listed codes concern the file, locks, memory or the connection. Any
    // other code, a constraint failure for instance, refuses only the statement that raised it.
    switch (code_ & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
        return false;
    default:
        return true;
    }
}

bool DbError::diskFull() const { return (code_ & 0xFF) == SQLITE_FULL; }
bool DbError::busy() const { return (code_ & 0xFF) == SQLITE_BUSY || (code_ & 0xFF) == SQLITE_LOCKED; }
bool DbError::readOnly() const { return (code_ & 0xFF) == SQLITE_READONLY; }

ResultSet::ResultSet(QStringList columns, std::vector<std::vector<QVariant>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows))
{
}

int ResultSet::columnIndex(const QString& name) const
{
    // Names match without regard to case, and the first match wins, so a later column with the
    // same name is never reached.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const QVariant& ResultSet::value(int row, const QString& name) const
{
    const int c = columnIndex(name);
    // An unknown column or a row out of range throws instead of giving a default.
    if (c < 0) throw DbError(QStringLiteral("Item cannot be found in the collection: %1").arg(name));
    if (row < 0 || row >= size())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return rows_[row][c];
}

QString ResultSet::text(int row, const QString& name) const
{
    const QVariant& v = value(row, name);
    // NULL reads as an empty QString here (and as 0 in integer), so only isNull tells NULL apart
    // from empty.
    return v.isNull() ? QString() : v.toString();
}

qint64 ResultSet::integer(int row, const QString& name) const
{
    const QVariant& v = value(row, name);
    return v.isNull() ? 0 : v.toLongLong();
}

bool ResultSet::isNull(int row, const QString& name) const { return value(row, name).isNull(); }

// The table kFedRows: the rows of the feed of the statement running now on
// its connection, read in order. A statement run any other way reads none.
struct FedRowsTable {
    struct Table {
        sqlite3_vtab base{};
        Database* db = nullptr;
    };
    struct Cursor {
        sqlite3_vtab_cursor base{};
        const RowFeed* feed = nullptr;
        qint64 row = 0, rows = 0;
    };

    // Declares kFedColumns columns named c0, c1 and so on; with 3 columns the schema is CREATE
    // TABLE x(c0, c1, c2). aux is the Database given when the module was registered.
    static int connect(sqlite3* handle, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
    {
        QByteArray columns = "CREATE TABLE x(c0";
        for (int i = 1; i < kFedColumns; ++i) columns += ", c" + QByteArray::number(i);
        columns += ')';
        const int rc = sqlite3_declare_vtab(handle, columns.constData());
        if (rc != SQLITE_OK) return rc;
        auto* table = new Table;
        table->db = static_cast<Database*>(aux);
        *out = &table->base;
        return SQLITE_OK;
    }
    static int disconnect(sqlite3_vtab* table)
    {
        delete reinterpret_cast<Table*>(table);
        return SQLITE_OK;
    }
    static int bestIndex(sqlite3_vtab*, sqlite3_index_info* info)
    {
        // No constraint is claimed, so every scan reads the whole feed in order and the engine
        // checks any WHERE terms itself.
        info->estimatedCost = 1e6;
        return SQLITE_OK;
    }
    static int open(sqlite3_vtab* table, sqlite3_vtab_cursor** out)
    {
        auto* cursor = new Cursor;
        // The cursor takes the feed that is current when it opens; runFed sets it before stepping.
        // With no feed, filter finds no rows.
        cursor->feed = reinterpret_cast<Table*>(table)->db->feed_;
        *out = &cursor->base;
        return SQLITE_OK;
    }
    static int close(sqlite3_vtab_cursor* cursor)
    {
        delete reinterpret_cast<Cursor*>(cursor);
        return SQLITE_OK;
    }
    static int filter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**)
    {
        auto* cursor = reinterpret_cast<Cursor*>(c);
        cursor->row = 0;
        // The row count is taken once, at the start of each scan.
        cursor->rows = cursor->feed ? cursor->feed->rowCount() : 0;
        return SQLITE_OK;
    }
    static int next(sqlite3_vtab_cursor* c)
    {
        ++reinterpret_cast<Cursor*>(c)->row;
        return SQLITE_OK;
    }
    static int eof(sqlite3_vtab_cursor* c)
    {
        const auto* cursor = reinterpret_cast<Cursor*>(c);
        return cursor->row >= cursor->rows;
    }
    static int column(sqlite3_vtab_cursor* c, sqlite3_context* context, int i)
    {
        const auto* cursor = reinterpret_cast<Cursor*>(c);
        // NULL is set first, so a column the feed leaves unset reads as NULL; any setter called on
        // value replaces it.
        sqlite3_result_null(context);
        FedValue value(context);
        cursor->feed->value(cursor->row, i, value);
        return SQLITE_OK;
    }
    static int rowid(sqlite3_vtab_cursor* c, sqlite3_int64* out)
    {
        *out = reinterpret_cast<Cursor*>(c)->row;
        return SQLITE_OK;
    }

    // Read-only, and only ever named, never made: xCreate is left out.
    static const sqlite3_module* module()
    {
        // Built once and kept for the program's life, since every connection's registration points
        // to it.
        static const sqlite3_module m = [] {
            sqlite3_module x{};
            x.xConnect = connect;
            x.xBestIndex = bestIndex;
            x.xDisconnect = disconnect;
            x.xOpen = open;
            x.xClose = close;
            x.xFilter = filter;
            x.xNext = next;
            x.xEof = eof;
            x.xColumn = column;
            x.xRowid = rowid;
            return x;
        }();
        return &m;
    }
};

void FedValue::setInteger(qint64 value) { sqlite3_result_int64(static_cast<sqlite3_context*>(context_), value); }

void FedValue::setText(QByteArrayView utf8)
{
    // SQLITE_STATIC: the bytes are not copied, so the feed's storage must stay unchanged while the
    // statement runs.
    sqlite3_result_text(static_cast<sqlite3_context*>(context_), utf8.data(), static_cast<int>(utf8.size()),
                        SQLITE_STATIC);
}

void FedValue::setBlob(QByteArrayView bytes)
{
    sqlite3_result_blob(static_cast<sqlite3_context*>(context_), bytes.data(), static_cast<int>(bytes.size()),
                        SQLITE_STATIC);
}

// The Database passes itself as the module's aux data; connect stores it so that cursors can reach
// feed_.
Database::Database(sqlite3* handle, QString path) : db_(handle), path_(std::move(path))
{
    // Fails only for want of memory; a statement naming the table then fails.
    sqlite3_create_module(db_, kFedRows, FedRowsTable::module(), this);
}

Database::~Database()
{
    // Cached statements are finalized first; close_v2 would otherwise keep the connection alive
    // until they were.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

static std::shared_ptr<Database> openKeyed(const QString& path, const QString& key, int flags,
                                           std::shared_ptr<Database> (*wrap)(sqlite3*, const QString&))
{
    // The engine's memory statistics take a lock around every allocation, a
    // few dozen for each row a load writes, and nothing here reads them. This
    // can only be set before the engine's first use; later it is refused and
    // changes nothing.
    static const bool noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)noMemoryStatistics;
    sqlite3* raw = nullptr;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    // A connection is only ever used by one thread at a time (a load borrows
    // it whole), so the engine's lock around every call is left off.
    int rc = sqlite3_open_v2(file.constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still return a handle. That handle holds the message and must be closed.
    if (rc != SQLITE_OK) {
        const QString msg = engineMessage(raw, rc);
        sqlite3_close_v2(raw);
        throw DbError(msg, rc);
    }
    // From here the Database owns raw, so any later throw closes it through the destructor.
    auto db = wrap(raw, path);
    // Another copy of the program may hold the file for a moment.
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A build linked against plain SQLite would read and write the file in the clear.
    if (db->cipherVersion().isEmpty())
        throw DbError(QStringLiteral("The database engine has no encryption support (SQLCipher is not linked)."));
    // sqlite3_key only sets the key; the key is first checked by a later read.
    const QByteArray k = key.toUtf8();
    rc = sqlite3_key(raw, k.constData(), k.size());
    if (rc != SQLITE_OK) throw DbError(engineMessage(raw, rc), rc);
    // Larger pages: each page is encrypted and authenticated on its own, so
    // fewer, larger pages make loading a file of PINs much cheaper.
    db->execScript(QStringLiteral("PRAGMA cipher_page_size = 4096;"));
    return db;
}

std::shared_ptr<Database> Database::Open(const QString& path, const QString& key)
{
    // The engine would take an empty file for a new database and write to it.
    const QFileInfo info(path);
    // An empty file is refused with the engine's NOTADB text and code instead of being turned into
    // a new database.
    if (info.exists() && info.isFile() && info.size() == 0)
        throw DbError(QStringLiteral("%1 (the file is empty): %2")
                          .arg(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)), QDir::toNativeSeparators(path)),
                      SQLITE_NOTADB);
    auto db = openKeyed(path, key, SQLITE_OPEN_READWRITE,
                        [](sqlite3* h, const QString& p) { return std::shared_ptr<Database>(new Database(h, p)); });
    // Probe: the first read decrypts page 1, so a wrong key or a foreign file fails now.
    db->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    db->execScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));
    return db;
}

std::shared_ptr<Database> Database::Create(const QString& path, const QString& key)
{
    // Create never opens an existing file, so an existing database is neither rekeyed nor
    // overwritten.
    if (QFileInfo::exists(path)) throw DbError(QStringLiteral("The file already exists: %1").arg(path));
    // The file holds PINs and password hashes: readable by its owner only
    // from the moment it exists (the engine's journals take its mode).
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes creation fail, instead of taking over a file that appeared after the check
    // above. The descriptor's only use is to fix the file's mode.
    if (fd < 0) throw DbError(QStringLiteral("%1: %2").arg(path, SystemText(errno)));
    ::close(fd);
    try {
        return openKeyed(path, key, SQLITE_OPEN_READWRITE,
                         [](sqlite3* h, const QString& p) { return std::shared_ptr<Database>(new Database(h, p)); });
    } catch (...) {
        // Any failure once the empty file exists (no SQLCipher, a refused key) removes the file,
        // so a retry is not stopped by the existence check.
        QFile::remove(path);
        throw;
    }
}

QString Database::cipherVersion()
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA cipher_version", -1, &stmt, nullptr) != SQLITE_OK) return {};
    QString v;
    if (sqlite3_step(stmt) == SQLITE_ROW) v = readColumn(stmt, 0).toString();
    sqlite3_finalize(stmt);
    return v;
}

void Database::fail(int rc) const { throw DbError(engineMessage(db_, rc), rc); }

sqlite3_stmt* Database::prepared(const QString& sql)
{
    // Statements are keyed by the exact SQL text, so texts that differ only in spacing are
    // prepared separately. Every statement stays prepared until the Database is destroyed.
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), text.size(), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // Text with no statement in it, such as an empty string or only comments, prepares to a null
    // handle.
    if (!stmt) throw DbError(QStringLiteral("Empty statement"));
    cache_.emplace(sql, stmt);
    return stmt;
}

namespace {

// One value as the engine stores it: whole numbers as integers, other numbers
// as reals, bytes as a blob, anything else as UTF-8 text.
struct StoredValue {
    enum Kind { Null, Integer, Real, Blob, Text } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

StoredValue AsStored(const QVariant& v)
{
    // Null and invalid variants store NULL, and Bool stores 0 or 1. QString, dates and every other
    // type fall to text through toString.
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
        return {StoredValue::Integer, v.toLongLong(), 0, {}};
    case QMetaType::Double:
    case QMetaType::Float:
        return {StoredValue::Real, 0, v.toDouble(), {}};
    case QMetaType::QByteArray:
        return {StoredValue::Blob, 0, 0, v.toByteArray()};
    default:
        return {StoredValue::Text, 0, 0, v.toString().toUtf8()};
    }
}

// The engine copies the value.
int BindVariant(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    const StoredValue s = AsStored(v);
    switch (s.kind) {
    case StoredValue::Null:
        return sqlite3_bind_null(stmt, index);
    case StoredValue::Integer:
        return sqlite3_bind_int64(stmt, index, s.integer);
    case StoredValue::Real:
        return sqlite3_bind_double(stmt, index, s.real);
    case StoredValue::Blob:
        return sqlite3_bind_blob(stmt, index, s.bytes.constData(), static_cast<int>(s.bytes.size()), SQLITE_TRANSIENT);
    case StoredValue::Text:
        return sqlite3_bind_text(stmt, index, s.bytes.constData(), static_cast<int>(s.bytes.size()), SQLITE_TRANSIENT);
    }
    // Reached only if kind holds none of its enumerators.
    return SQLITE_MISUSE;
}

}  // namespace

void FedValue::setValue(const QVariant& v)
{
    auto* context = static_cast<sqlite3_context*>(context_);
    const StoredValue s = AsStored(v);
    switch (s.kind) {
    case StoredValue::Null:
        return sqlite3_result_null(context);
    case StoredValue::Integer:
        return sqlite3_result_int64(context, s.integer);
    case StoredValue::Real:
        return sqlite3_result_double(context, s.real);
    case StoredValue::Blob:
        return sqlite3_result_blob(context, s.bytes.constData(), static_cast<int>(s.bytes.size()), SQLITE_TRANSIENT);
    case StoredValue::Text:
        return sqlite3_result_text(context, s.bytes.constData(), static_cast<int>(s.bytes.size()), SQLITE_TRANSIENT);
    }
}

void Database::bindAll(sqlite3_stmt* stmt, const Params& params)
{
    // A shortfall or a surplus of values throws before anything is bound.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size())) {
        throw DbError(QStringLiteral("No value given for one or more required parameters (%1 expected, %2 given).")
                          .arg(expected)
                          .arg(params.size()));
    }
    for (int i = 0; i < expected; ++i) {
        const int rc = BindVariant(stmt, i + 1, params[i]);
        if (rc != SQLITE_OK) fail(rc);
    }
}

namespace {
// Leaves the statement reset and unbound whatever happens, so it holds no lock.
struct StmtReset {
    sqlite3_stmt* s;
    ~StmtReset()
    {
        // Resetting releases the statement's locks, and clearing the bindings drops any pointers
        // to caller buffers bound with SQLITE_STATIC.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};
}  // namespace

// The Statement uses the cached handle, so two Statements made from the same SQL text step one and
// the same statement.
Statement Database::prepare(const QString& sql) { return Statement(*this, prepared(sql)); }

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK) db_->fail(rc);
}

void Statement::bindNull(int index) { check(sqlite3_bind_null(stmt_, index)); }

void Statement::bind(int index, qint64 value) { check(sqlite3_bind_int64(stmt_, index, value)); }

void Statement::bindText(int index, const QByteArray& utf8)
{
    // SQLITE_STATIC: utf8's storage is used in place. It must stay alive and unchanged until the
    // value is rebound, cleared, or run() has finished.
    check(sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC));
}

void Statement::bindBlob(int index, QByteArrayView bytes)
{
    check(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC));
}

void Statement::bindValue(int index, const QVariant& value) { check(BindVariant(stmt_, index, value)); }

// run clears the bindings afterwards. runKeepingValues leaves them for the next run, which then
// needs to rebind only the values that change.
int Statement::run()
{
    StmtReset guard{stmt_};
    return runKeepingValues();
}

int Statement::runKeepingValues()
{
    // Reset whatever happens, so the statement holds no lock.
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() { sqlite3_reset(s); }
    } reset{stmt_};
    for (;;) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) break;
        // Any rows the statement gives are stepped past; only the change count is returned.
        if (rc != SQLITE_ROW) db_->fail(rc);
    }
    return sqlite3_changes(db_->db_);
}

bool Statement::givesRowKeepingValues()
{
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() { sqlite3_reset(s); }
    } reset{stmt_};
    // Steps once and reports whether a first row exists; the reset throws away the rest.
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) db_->fail(rc);
    return rc == SQLITE_ROW;
}

int Statement::runFed(const RowFeed& feed)
{
    // The previous feed is restored on every exit, a throw included, so a cursor opened later
    // cannot read a feed that has gone out of scope.
    struct Fed {
        Database* db;
        const RowFeed* kept;
        ~Fed() { db->feed_ = kept; }
    } fed{db_, db_->feed_};
    db_->feed_ = &feed;
    return runKeepingValues();
}

void Statement::clearValues() { sqlite3_clear_bindings(stmt_); }

void AssignUtf8(QByteArray& out, QStringView text)
{
    // ASCII fast path: one byte is copied per code unit. The first code unit at or above 0x80
    // starts over with a full toUtf8.
    out.resize(text.size());  // keeps the storage when it is large enough and not shared
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80) {
            out = text.toUtf8();
            return;
        }
        d[i] = static_cast<char>(u);
    }
}

void AssignBytes(QByteArray& out, QByteArrayView bytes)
{
    out.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), out.data());
}

void AssignNumbered(QByteArray& out, QByteArrayView prefix, qint64 number)
{
    // 24 characters hold any qint64 in decimal; the longest, with its sign, is 20.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    const qsizetype n = end - digits;
    out.resize(prefix.size() + n);
    char* d = out.data();
    std::copy(prefix.begin(), prefix.end(), d);
    std::copy(digits, end, d + prefix.size());
}

// out must hold prefix followed by the digits of previous; only those digits are rewritten.
void AdvanceNumbered(QByteArray& out, QByteArrayView prefix, qint64 previous, qint64 number)
{
    const qint64 add = number - previous;
    // The whole number is written again when there is no previous number, when the step is not
    // 1..9, or when out has no digits yet.
    if (previous <= 0 || add <= 0 || add > 9 || out.size() <= prefix.size()) {
        AssignNumbered(out, prefix, number);
        return;
    }
    // Rows number their vouchers one or a few apart: only the last digits change.
    char* d = out.data();
    int carry = static_cast<int>(add);
    // With prefix "7-" and out "7-129", going from 129 to 131 adds 2. 9+2 gives digit 1 with carry
    // 1, then 2+1 gives 3, which makes "7-131".
    for (qsizetype i = out.size(); carry && i > prefix.size();) {
        --i;
        const int digit = d[i] - '0' + carry;
        d[i] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    // Advancing "7-99" by 1 leaves "7-00" with carry 1, so "7-100" is written whole.
    if (carry) AssignNumbered(out, prefix, number);  // one digit more
}

ResultSet Database::query(const QString& sql, const Params& params)
{
    sqlite3_stmt* stmt = prepared(sql);
    // The guard resets and unbinds the cached statement on every exit, including a throw from
    // bindAll.
    StmtReset guard{stmt};
    bindAll(stmt, params);
    // The columns are read once the statement has run: a statement kept from
    // before the schema changed (a column added) is prepared again by its
    // first step, and only then names the columns it gives now.
    int n = -1;
    QStringList cols;
    const auto readColumns = [&] {
        n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) cols << QString::fromUtf8(sqlite3_column_name(stmt, i));
    };
    std::vector<std::vector<QVariant>> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (n < 0 && (rc == SQLITE_ROW || rc == SQLITE_DONE)) readColumns();
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(rc);
        std::vector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.push_back(readColumn(stmt, i));
        rows.push_back(std::move(row));
    }
    return ResultSet(std::move(cols), std::move(rows));
}

int Database::exec(const QString& sql, const Params& params)
{
    sqlite3_stmt* stmt = prepared(sql);
    StmtReset guard{stmt};
    bindAll(stmt, params);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(rc);
    }
    // sqlite3_changes counts the rows changed by the most recent insert, update or delete on this
    // connection.
    return sqlite3_changes(db_);
}

void Database::execScript(const QString& sql)
{
    char* err = nullptr;
    // Runs every statement in the text, unlike exec: no parameters and no caching.
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The engine's message for the failing statement is preferred; it must be freed with
        // sqlite3_free.
        const QString msg = err ? QString::fromUtf8(err) : engineMessage(db_, rc);
        sqlite3_free(err);
        throw DbError(msg, rc);
    }
}

void Database::setBusyTimeout(int ms)
{
    // A timeout replaces any busy handler, so the stored function is no longer called.
    busyHandler_ = nullptr;
    sqlite3_busy_timeout(db_, ms);
}

void Database::setBusyHandler(std::function<bool(int calls)> handler)
{
    // An empty handler restores the default timeout.
    if (!handler) return setBusyTimeout(kBusyTimeoutMs);
    busyHandler_ = std::move(handler);
    // The engine counts calls from 0, so the handler receives 1 on the first call. Returning false
    // stops the waiting, and the statement fails with SQLITE_BUSY.
    sqlite3_busy_handler(
        db_, [](void* self, int calls) { return static_cast<Database*>(self)->busyHandler_(calls + 1) ? 1 : 0; }, this);
}

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

// IMMEDIATE takes the write lock at once, so a competing writer is met at begin, not at the first
// insert.
void Database::begin() { execScript(QStringLiteral("BEGIN IMMEDIATE")); }
void Database::commit() { execScript(QStringLiteral("COMMIT")); }
void Database::rollback()
{
    // Rolling back outside a transaction is skipped, so rollback also works after the engine has
    // already ended the transaction.
    if (inTransaction()) execScript(QStringLiteral("ROLLBACK"));
}
// With autocommit off, a transaction is open.
bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

Transaction::Transaction(Database& db) : db_(db) { db_.begin(); }

// Rolls back unless commit succeeded. Errors are swallowed because the destructor can run during
// unwinding.
Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    // done_ is set only after the commit succeeds, so a failed commit is still rolled back when
    // the Transaction is destroyed.
    db_.commit();
    done_ = true;
}

// OPENSSL_thread_stop frees OpenSSL's state for the calling thread, so that state is freed only
// for the thread that destroys this object.
EngineThreadUse::~EngineThreadUse() { OPENSSL_thread_stop(); }

}  // namespace lv
