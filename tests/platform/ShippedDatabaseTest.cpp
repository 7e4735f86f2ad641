/*
 * Tests the database made for shipping, reached through the fixture's db() and file() helpers. It
 * should hold two accounts whose passwords are stored only as argon2id hashes, one institution row
 * and an empty Vorna table. Three voucher tables must have a numbered set of columns per slot,
 * with case-blind text and numeric ordinals. A newly made file must be readable and writable by
 * its owner only, and its bytes must not show the SQLite header or any plain table or user names.
 * Making the file again over an existing one must throw and leave the file unchanged.
 */
#include "ShippedDatabase.h"

#include "platform/Passwords.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lv;
using lv::test::ProgramFixture;

namespace {

class ShippedDatabaseTest : public ProgramFixture {};

TEST_F(ShippedDatabaseTest, ShipsTheAccountsHashedAndOneCompanyRowAndNoAgreement)
{
    const ResultSet users =
        db().query(QStringLiteral("SELECT username AS UserName, pasword, desig FROM tblusers ORDER BY id"));
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.text(0, QStringLiteral("UserName")), QStringLiteral("ZAV"));
    EXPECT_EQ(users.text(0, QStringLiteral("desig")), QStringLiteral("Admin"));
    EXPECT_EQ(users.text(1, QStringLiteral("UserName")), QStringLiteral("Ko-Vren"));
    // Both accounts are checked: the stored value must carry the argon2id prefix and must not
    // contain the plain password, so only a hash is kept.
    for (int i = 0; i < 2; ++i) {
        const QString stored = users.text(i, QStringLiteral("pasword"));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
        EXPECT_FALSE(stored.contains(lv::test::kZavPassword));
    }
    EXPECT_TRUE(VerifyPassword(lv::test::kZavPassword, users.text(0, QStringLiteral("pasword"))));
    // The same password in upper case must fail, so verification tells letter case apart.
    EXPECT_FALSE(VerifyPassword(lv::test::kZavPassword.toUpper(), users.text(0, QStringLiteral("pasword"))));
    EXPECT_EQ(db().query(QStringLiteral("SELECT * FROM institution")).size(), 1);
    EXPECT_EQ(db().query(QStringLiteral("SELECT * FROM Vorna")).size(), 0);
}

TEST_F(ShippedDatabaseTest, TheMadeFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Velmar.accdb");
    ShippedRows rows;
    rows.zavPassword = lv::test::kZavPassword;
    rows.koVrenPassword = lv::test::kKoVrenPassword;
    // The key "k" is enough here; this test checks only the file's mode, not its content.
    CreateShippedDatabase(path, QStringLiteral("k"), rows);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask 07777 also keeps the setuid, setgid and sticky bits, so any of those would fail the
    // test along with extra read or write bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(ShippedDatabaseTest, VoucherTablesHaveTheirSlotColumnsAndNumericOrdinals)
{
    struct Table {
        const char* name;
        int slots;
    };
    // Each table has its own slot count: LoadedPin 2, LoadedPin_Suppl 3, LoadedPin_Suppl_2 4.
    for (const Table t : {Table{"LoadedPin", 2}, Table{"LoadedPin_Suppl", 3}, Table{"LoadedPin_Suppl_2", 4}}) {
        const ResultSet cols = db().query(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromLatin1(t.name)));
        auto typeOf = [&](const QString& col) -> QString {
            for (int i = 0; i < cols.size(); ++i)
                if (cols.text(i, QStringLiteral("name")).compare(col, Qt::CaseInsensitive) == 0)
                    return cols.text(i, QStringLiteral("type"));
            return QStringLiteral("<missing>");
        };
        for (const char* c : {"tnetwork", "indexrt", "lstatus", "printedby", "rprintedby", "printedby1"})
            EXPECT_EQ(typeOf(QString::fromLatin1(c)), QStringLiteral("TEXT")) << t.name << " " << c;
        for (int k = 0; k < t.slots; ++k) {
            // Slot 0 has no suffix and slot k uses k, so LoadedPin checks counta and counta1,
            // indexno and indexno1, and so on.
            const QString s = k ? QString::number(k) : QString();
            EXPECT_EQ(typeOf(QStringLiteral("counta") + s), QStringLiteral("INTEGER")) << t.name;
            for (const char* c : {"indexno", "RPin", "serial", "ldate", "ltime", "denom", "loadby", "pstatus"})
                EXPECT_EQ(typeOf(QString::fromLatin1(c) + s), QStringLiteral("TEXT")) << t.name << " " << c << s;
        }
        // The first suffix past the last slot must not exist, for example counta2 in LoadedPin, so
        // no table has extra slots.
        EXPECT_EQ(typeOf(QStringLiteral("counta") + QString::number(t.slots)), QStringLiteral("<missing>"));
    }
    // Network and status compare without regard to case, as the program expects.
    db().exec(
        QStringLiteral("INSERT INTO LoadedPin (tnetwork, indexrt, pstatus, counta) VALUES ('MTN', 'B1', 'Unused', 1)"));
    // The stored 'MTN' and 'Unused' must match the lower-case 'mtn' and upper-case 'UNUSED'.
    EXPECT_EQ(
        db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE tnetwork = 'mtn' AND pstatus = 'UNUSED'")).size(), 1);
    // Ordinals order as numbers.
    db().exec(QStringLiteral(
        "INSERT INTO LoadedPin (tnetwork, indexrt, pstatus, counta) VALUES ('MTN', 'B1', 'Unused', '10')"));
    // The second row gives counta as the text '10' beside the earlier 1, and max must still come
    // out as the number 10.
    const ResultSet max = db().query(QStringLiteral("SELECT max(counta) AS m FROM LoadedPin"));
    EXPECT_EQ(max.integer(0, QStringLiteral("m")), 10);
}

TEST_F(ShippedDatabaseTest, TheFileIsUnreadableWithoutTheKeyAndNotOverwritten)
{
    QFile f(file(QStringLiteral("Velmar.accdb")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The raw bytes must lack the SQLite header and must not contain a table name or a username in
    // plain form.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("LoadedPin"));
    EXPECT_FALSE(bytes.contains("Ko-Vren"));
    // An empty key must be refused with DbError.
    EXPECT_THROW(Database::Open(file(QStringLiteral("Velmar.accdb")), QStringLiteral("")), DbError);

    ShippedRows rows;
    rows.zavPassword = rows.koVrenPassword = QStringLiteral("secret99");
    // Making the database at a path that already holds one must throw instead of replacing the
    // file.
    EXPECT_THROW(CreateShippedDatabase(file(QStringLiteral("Velmar.accdb")), QStringLiteral("x"), rows), DbError);
    // Rereads the same open handle from the start to show the bytes are unchanged.
    f.seek(0);
    EXPECT_EQ(f.readAll(), bytes);
}

}  // namespace
