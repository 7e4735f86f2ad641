// Whether the copy that wrote a run still works on it is told by the run's
// lease alone: one that moves is at work, one watched standing still while
// the database could be written is gone, one given up is gone at once, and
// this copy's own runs are its own. A record the database refused is made
// by this copy as soon as it can.
#include "support/ProgramFixture.h"

#include "VoucherFixture.h"
#include "platform/Settings.h"
#include "printing/PendingRuns.h"
#include "printing/RunLease.h"
#include "printing/VoucherMarking.h"
#include "support/VoucherRows.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace lv::test {
namespace {

using namespace printing;

class RunLeaseTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        LoadBatch(db(), QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30);
    }
    WrittenRun note(qint64 from, qint64 to)
    {
        std::vector<VoucherKey> keys;
        for (qint64 n = from; n <= to; ++n) keys.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
        return WriteDownRun(db(), RunKind::Print, AsShown(db(), keys), QStringLiteral("Ko-Vren"),
                            UniqueJobName(QStringLiteral("MTN Vouchers")),
                            {PreviewOutcome::Printed, QStringLiteral("Shop"), {}, {}, {}, false});
    }
    // Another copy of the program, renewing the lease of `id` every half
    // second on a connection of its own while it lives.
    class Renewer {
    public:
        Renewer(const QString& path, qint64 id)
            : thread_([this, path, id] {
                  const auto db = Database::Open(path, Settings::DatabasePassword());
                  while (!stop_) {
                      RenewLeases(*db, {id});
                      std::this_thread::sleep_for(std::chrono::milliseconds(500));
                  }
              })
        {
        }
        ~Renewer()
        {
            stop_ = true;
            thread_.join();
        }

    private:
        std::atomic<bool> stop_{false};
        std::thread thread_;
    };
};

// A lease that moves is another copy's at work, whatever the note names; one
// that stands still is taken as gone, and never before kLeaseStillMs.
TEST_F(RunLeaseTest, ALeaseThatMovesIsAtWorkAndOneThatStandsStillIsGone)
{
    note(1, 10);
    note(11, 20);
    const std::vector<OpenNote> notes = OpenNotes(db());
    ASSERT_EQ(notes.size(), 2u);
    const Renewer alive(db().path(), notes[0].id);
    QElapsedTimer watched;
    watched.start();
    // A watch lasts kLeaseWatchMs at most, and a look that finds the database
    // being written (here by the other copy's renewals) starts the watch of
    // standing still again: on a busy machine it may take more than one.
    std::vector<Writer> writers;
    do {
        writers = WatchWriters(LeasePlaceOf(db()), notes);
        EXPECT_NE(writers[0], Writer::Gone);
    } while (writers[1] == Writer::NotKnown && !watched.hasExpired(6 * kLeaseWatchMs));
    EXPECT_EQ(writers, (std::vector<Writer>{Writer::AtWork, Writer::Gone}));
    EXPECT_GE(watched.elapsed(), kLeaseStillMs);
}

// While another connection writes the database, no lease can move, so none
// is seen standing still: the writer is not known, however long that lasts.
TEST_F(RunLeaseTest, NoLeaseIsTakenForGoneWhileTheDatabaseIsBeingWritten)
{
    note(1, 10);
    const std::vector<OpenNote> notes = OpenNotes(db());
    otherCopy().execScript(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_EQ(WatchWriters(LeasePlaceOf(db()), notes), std::vector<Writer>{Writer::NotKnown});
    otherCopy().execScript(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(WatchWriters(LeasePlaceOf(db()), notes), std::vector<Writer>{Writer::Gone});
}

// A copy that ends gives its leases up: its runs are settled at once.
TEST_F(RunLeaseTest, ALeaseGivenUpIsGoneAtOnce)
{
    EndLeases(db(), {note(1, 10).id});
    QElapsedTimer watched;
    watched.start();
    EXPECT_EQ(WatchWriters(LeasePlaceOf(db()), OpenNotes(db())), std::vector<Writer>{Writer::Gone});
    EXPECT_LT(watched.elapsed(), kLeaseStillMs);
}

// This copy's own run is its own, and its lease moves while it is held.
TEST_F(RunLeaseTest, ThisCopysRunIsItsOwnAndItsLeaseMoves)
{
    const WrittenRun run = note(1, 10);
    HoldRun(db(), run);
    EXPECT_EQ(WritersNow(LeasePlaceOf(db()), OpenNotes(db())), std::vector<Writer>{Writer::ThisCopy});
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenNotes(db()).front().lease >= 2; }, 4 * kLeaseRenewMs));
    LetGoRun(db(), run.id);
    EXPECT_FALSE(OwnRunOf(db().path(), run.id));
}

// A copy whose keeper could not open the database (another connection held
// it whole) renews its lease as soon as the database is free again: before
// another copy, watching from then on, could take it for stopped.
TEST_F(RunLeaseTest, ALeaseMovesAgainAsSoonAsTheDatabaseIsFree)
{
    const WrittenRun run = note(1, 10);
    otherCopy().execScript(QStringLiteral("BEGIN EXCLUSIVE"));
    HoldRun(db(), run);
    // The keeper's first open waits the engine's busy time out, and fails.
    QTest::qWait(kBusyTimeoutMs + kLeaseRenewMs);
    otherCopy().execScript(QStringLiteral("COMMIT"));
    QElapsedTimer free;
    free.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenNotes(db()).front().lease >= 1; }, kLeaseStillMs));
    EXPECT_LT(free.elapsed(), kLeaseStillMs);
    LetGoRun(db(), run.id);
}

// A run that left but whose record the database refused is recorded by
// this copy as soon as the database lets it, and said once.
TEST_F(RunLeaseTest, ARecordTheDatabaseRefusedIsMadeOnceItLetsIt)
{
    const WrittenRun run = note(1, 10);
    HoldRun(db(), run);
    db().execScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON LoadedPin_Suppl "
                       "BEGIN SELECT RAISE(ABORT, 'database is locked'); END;"));
    EXPECT_THROW(CloseRun(db(), run), DbError);
    SetOwnRun(db(), run.id, OwnRun::ToRecord);
    EXPECT_TRUE(FinishOwnRuns(LeasePlaceOf(db())).empty());
    EXPECT_EQ(OwnRunOf(db().path(), run.id), OwnRun::ToRecord);

    db().execScript(QStringLiteral("DROP TRIGGER refuse"));
    const std::vector<OwnRunDone> done = FinishOwnRuns(LeasePlaceOf(db()));
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done.front().was, OwnRun::ToRecord);
    EXPECT_TRUE(done.front().recorded.whole());
    EXPECT_FALSE(OwnRunOf(db().path(), run.id));
    EXPECT_TRUE(OpenNotes(db()).empty());
    const QList<qint64> printed = PrintedNumbers(db(), QStringLiteral("LoadedPin_Suppl"), QStringLiteral("B1"));
    EXPECT_EQ(printed.size(), 10);
    EXPECT_TRUE(FinishOwnRuns(LeasePlaceOf(db())).empty());
}

}  // namespace
}  // namespace lv::test
