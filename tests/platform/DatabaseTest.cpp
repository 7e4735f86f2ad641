/*
 * Database wraps an SQLCipher engine: Create makes a new keyed file and Open reads an existing one
 * with its key. exec and query take bound parameters, and ResultSet looks columns up without
 * regard to case. Statement supports binding, in-place text through BoundText, and runs fed from a
 * RowFeed via kFedRows. Transaction and the numbered-text helpers are tested here too. Each
 * fixture test works on files in its own temporary directory.
 */
#include "platform/Database.h"

#include "support/ProgramFixture.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace lv;

namespace {

// The directory is removed with the fixture, so no test sees another's files.
class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("t.db")) const { return dir.path() + QLatin1Char('/') + name; }
    // Creates t.db and its table t, whose Name column is case-free through COLLATE NOCASE.
    std::shared_ptr<Database> fresh()
    {
        auto db = Database::Create(path(), QStringLiteral("k3y"));
        db->execScript(QStringLiteral("CREATE TABLE t (Name TEXT COLLATE NOCASE, n INTEGER);"));
        return db;
    }
};

TEST_F(DatabaseTest, MissingFileIsAnErrorAndNothingIsCreated)
{
    // Opening a missing path must throw instead of creating an empty database.
    EXPECT_THROW(Database::Open(path(QStringLiteral("none.db")), QStringLiteral("k")), DbError);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.db"))));
}

TEST_F(DatabaseTest, WrongKeyFailsAtOpenWithTheEngineText)
{
    // Dropping the returned pointer closes the new database, so the file can be read and reopened.
    fresh().reset();
    const QByteArray before = [&] {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    try {
        Database::Open(path(), QStringLiteral("wrong"));
        FAIL() << "opened with a wrong key";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A failed open with the wrong key must leave the file byte for byte as it was.
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(DatabaseTest, PlainSqliteAndForeignFilesAreRefused)
{
    // A plain SQLite file: made without a key.
    sqlite3* raw = nullptr;
    // The raw sqlite3 API creates a file without a key, so Open must refuse a file that is not
    // enciphered.
    ASSERT_EQ(sqlite3_open(path(QStringLiteral("plain.db")).toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "CREATE TABLE x(a); INSERT INTO x VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    EXPECT_THROW(Database::Open(path(QStringLiteral("plain.db")), QStringLiteral("k")), DbError);

    QFile junk(path(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 5000 bytes of 'x' are not a database at all.
    junk.write(QByteArray(5000, 'x'));
    junk.close();
    EXPECT_THROW(Database::Open(path(QStringLiteral("junk.db")), QStringLiteral("k")), DbError);
}

TEST_F(DatabaseTest, RoundTripsWithBoundParametersAndCaseFreeFieldNames)
{
    auto db = fresh();
    // The text is bound as a parameter, so its quotes and semicolons are stored as data.
    const QString tricky = QStringLiteral("O'Brien \"quoted\"; DROP TABLE t; --");
    db->exec(QStringLiteral("INSERT INTO t (Name, n) VALUES (?, ?)"), {tricky, 7});
    const ResultSet rs =
        db->query(QStringLiteral("SELECT Name AS UserName, n FROM t WHERE name = ?"), {tricky.toUpper()});
    ASSERT_EQ(rs.size(), 1);
    // Column names are looked up without regard to case, aliases included.
    EXPECT_EQ(rs.text(0, QStringLiteral("USERNAME")), tricky);
    EXPECT_EQ(rs.integer(0, QStringLiteral("N")), 7);
    // Asking for a column the result lacks throws instead of giving an empty value.
    EXPECT_THROW(rs.value(0, QStringLiteral("missing")), DbError);
}

// A query kept from before a column was added (as an older database gains
// one at its first write) gives the new column with its value, with rows or without.
TEST_F(DatabaseTest, AQueryKeptFromBeforeAColumnWasAddedGivesIt)
{
    auto db = fresh();
    const QString all = QStringLiteral("SELECT * FROM t");
    // The same SELECT * text is queried again after each ALTER; the columns it reports must follow
    // the table.
    EXPECT_EQ(db->query(all).columns(), (QStringList{QStringLiteral("Name"), QStringLiteral("n")}));
    db->exec(QStringLiteral("ALTER TABLE t ADD COLUMN lease INTEGER NOT NULL DEFAULT 0"));
    EXPECT_EQ(db->query(all).columns().size(), 3);
    db->exec(QStringLiteral("INSERT INTO t (Name, n, lease) VALUES ('a', 1, -1)"));
    db->exec(QStringLiteral("ALTER TABLE t ADD COLUMN computer TEXT"));
    db->exec(QStringLiteral("UPDATE t SET computer = 'till-1'"));
    const ResultSet rs = db->query(all);
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.integer(0, QStringLiteral("lease")), -1);
    EXPECT_EQ(rs.text(0, QStringLiteral("computer")), QStringLiteral("till-1"));
}

// The rows of a feed, each given by a function of its row and column.
class FunctionFeed : public RowFeed {
public:
    // The feed calls the given function for every row and column it is asked for.
    FunctionFeed(qint64 rows, std::function<void(qint64, int, FedValue&)> value)
        : rows_(rows), value_(std::move(value))
    {
    }
    qint64 rowCount() const override { return rows_; }
    void value(qint64 row, int column, FedValue& out) const override { value_(row, column, out); }

private:
    qint64 rows_;
    std::function<void(qint64, int, FedValue&)> value_;
};

// A value is stored as the same type whether it is a query's parameter,
// bound to a prepared statement or fed.
TEST_F(DatabaseTest, EveryWayOfBindingStoresAValueAsTheSameType)
{
    auto db = fresh();
    db->execScript(QStringLiteral("CREATE TABLE v (x);"));
    // Each value pairs with the type SQLite's typeof should report; a bool is stored as an integer
    // and a date as text.
    const std::pair<QVariant, const char*> cases[] = {
        {QVariant(), "null"},
        {QVariant(7), "integer"},
        {QVariant(true), "integer"},
        {QVariant(2.5), "real"},
        {QVariant(QByteArray("\x01\x02")), "blob"},
        {QVariant(QStringLiteral("abc")), "text"},
        {QVariant(QDate(2026, 12, 15)), "text"},
    };
    // Both statements are prepared once, before the loop, and reused for every value.
    Statement insert = db->prepare(QStringLiteral("INSERT INTO v (x) VALUES (?)"));
    // The fed statement reads column c0 of the rows a feed supplies through kFedRows.
    Statement fed = db->prepare(QStringLiteral("INSERT INTO v (x) SELECT c0 FROM %1").arg(QLatin1String(kFedRows)));
    // Each case stores the value three ways: as an exec parameter, bound to a prepared statement,
    // and fed.
    for (const auto& [value, type] : cases) {
        db->exec(QStringLiteral("DELETE FROM v"));
        db->exec(QStringLiteral("INSERT INTO v (x) VALUES (?)"), {value});
        insert.bindValue(1, value);
        insert.run();
        const QVariant given = value;  // a structured binding is not captured by every compiler
        EXPECT_EQ(fed.runFed(FunctionFeed(1, [&given](qint64, int, FedValue& out) { out.setValue(given); })), 1);
        const ResultSet rs = db->query(QStringLiteral("SELECT typeof(x) AS t, quote(x) AS q FROM v"));
        // All three rows must show the same typeof and the same quote() text as the first.
        ASSERT_EQ(rs.size(), 3) << type;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rs.text(i, QStringLiteral("t")), QLatin1String(type)) << i;
            EXPECT_EQ(rs.text(i, QStringLiteral("q")), rs.text(0, QStringLiteral("q"))) << type << i;
        }
    }
}

// A fed statement reads the feed's rows in order, each column as given (one
// left unset reads NULL); run any other way, or once the run is over, it
// reads none.
TEST_F(DatabaseTest, AFedStatementReadsItsFeedsRowsAndNoOthers)
{
    auto db = fresh();
    db->execScript(QStringLiteral("CREATE TABLE w (a, b, c);"));
    // The last feed column is never set, so column c reads NULL.
    const QString sql = QStringLiteral("INSERT INTO w (a, b, c) SELECT c0, c1, c%1 FROM %2")
                            .arg(kFedColumns - 1)
                            .arg(QLatin1String(kFedRows));
    Statement fed = db->prepare(sql);
    const QByteArray names[] = {"PIN-1", "PIN-22", "PIN-333"};
    const FunctionFeed feed(3, [&](qint64 row, int column, FedValue& out) {
        if (column == 0) out.setInteger(row * 10);
        if (column == 1) out.setText(names[row]);
    });
    // Three feed rows give three inserted rows.
    EXPECT_EQ(fed.runFed(feed), 3);
    // An empty feed inserts nothing.
    EXPECT_EQ(fed.runFed(FunctionFeed(0, [](qint64, int, FedValue&) {})), 0);
    // Run as plain SQL outside runFed, the same statement sees no feed rows and inserts none.
    EXPECT_EQ(db->exec(sql), 0);
    const ResultSet rs = db->query(QStringLiteral("SELECT a, b, c FROM w ORDER BY rowid"));
    ASSERT_EQ(rs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rs.integer(i, QStringLiteral("a")), i * 10);
        EXPECT_EQ(rs.text(i, QStringLiteral("b")), QString::fromLatin1(names[i]));
        EXPECT_TRUE(rs.isNull(i, QStringLiteral("c")));
    }
}

// A text filled in place row after row is stored as each row left it: the
// same length is read anew, a longer one (a new buffer) and a shorter one
// are bound again, and so is a statement whose values were cleared.
TEST_F(DatabaseTest, ATextFilledInPlaceIsStoredAsEachRowLeftIt)
{
    auto db = fresh();
    Statement insert = db->prepare(QStringLiteral("INSERT INTO t (Name, n) VALUES (?, ?)"));
    // BoundText keeps one bound text that is refilled in place row after row.
    BoundText name;
    QByteArray text;
    // The rows cover a text of the same length, one equal to the last, one longer and one shorter.
    const char* rows[] = {"PIN-0001", "PIN-0002", "PIN-0002", "PIN-12345678901234567890", "P"};
    for (int i = 0; i < 5; ++i) {
        AssignBytes(text, rows[i]);
        name.bind(insert, 1, text);
        insert.bind(2, i);
        // Row 2 clears the statement's values and forgets the binding, so it must bind again from
        // scratch.
        if (i == 2) {
            insert.clearValues();
            name.forget();
            name.bind(insert, 1, text);
            insert.bind(2, i);
        }
        // runKeepingValues leaves the bindings in place for the next row.
        insert.runKeepingValues();
    }
    const ResultSet rs = db->query(QStringLiteral("SELECT Name FROM t ORDER BY n"));
    ASSERT_EQ(rs.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rs.text(i, QStringLiteral("Name")), QLatin1String(rows[i])) << i;
}

// Counting a reference up in place gives the same text as writing it anew,
// carries and an added digit included.
TEST(NumberedTextTest, CountingUpInPlaceMatchesWritingAnew)
{
    // The pairs include a carry (9 to 11), added digits (99 to 101, 99998 to 100000), no change (7
    // to 7) and a step down (9 to 4).
    const std::pair<qint64, qint64> cases[] = {{1, 3},      {8, 10},    {9, 11},  {98, 100},  {99, 101},
                                               {999, 1000}, {5, 9},     {12, 30}, {0, 5},     {7, 7},
                                               {9, 4},      {199, 200}, {1, 10},  {909, 910}, {99998, 100000}};
    for (const auto& [previous, number] : cases) {
        QByteArray kept;
        AssignNumbered(kept, "B1-", previous);
        // The buffer's address before the advance shows whether it was changed in place.
        const char* before = kept.constData();
        AdvanceNumbered(kept, "B1-", previous, number);
        QByteArray anew;
        AssignNumbered(anew, "B1-", number);
        EXPECT_EQ(kept, anew) << previous << " -> " << number;
        const bool sameLength = QByteArray::number(previous).size() == QByteArray::number(number).size();
        // In-place counting is checked only when the number rises by under 10 and keeps its digit
        // count, for example 5 to 9. Other cases just have to match the text written anew.
        if (previous > 0 && number > previous && number - previous < 10 && sameLength) {
            EXPECT_EQ(kept.constData(), before) << "counted in place: " << previous << " -> " << number;
        }
    }
}

TEST_F(DatabaseTest, ReopensWithTheRightKeyAndKeepsData)
{
    {
        auto db = fresh();
        db->exec(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
    }
    // Reopening with the key used at creation must find the row written before close.
    auto db = Database::Open(path(), QStringLiteral("k3y"));
    EXPECT_EQ(db->query(QStringLiteral("SELECT count(*) AS c FROM t")).integer(0, QStringLiteral("c")), 1);
    // An open database reports a non-empty cipher version.
    EXPECT_FALSE(db->cipherVersion().isEmpty());
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    auto db = fresh();
    {
        // A Transaction left without commit rolls back when it goes out of scope.
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
    }
    EXPECT_EQ(db->query(QStringLiteral("SELECT * FROM t")).size(), 0);
    {
        Transaction tx(*db);
        db->exec(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
        tx.commit();
    }
    EXPECT_EQ(db->query(QStringLiteral("SELECT * FROM t")).size(), 1);
}

TEST_F(DatabaseTest, WrongParameterCountAndBadSqlAreErrors)
{
    auto db = fresh();
    // Two placeholders with one value must throw instead of binding NULL.
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {1}), DbError);
    EXPECT_THROW(db->query(QStringLiteral("SELECT nope FROM t")), DbError);
    // A failed statement leaves the engine usable.
    EXPECT_EQ(db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {QStringLiteral("x"), 1}), 1);
}

TEST_F(DatabaseTest, CreateRefusesAnExistingFile)
{
    // Creates the file and releases it, so Create below meets an existing file.
    fresh().reset();
    // Create must not overwrite an existing database.
    EXPECT_THROW(Database::Create(path(), QStringLiteral("k3y")), DbError);
}

}  // namespace
