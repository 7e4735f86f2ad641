// The register finds every key it holds, in whichever of its two tables the
// key stands, before and after its newer part is merged into it, whether its
// filter is stored or has to be made again; and gives each key back from
// where it stands.
#include "support/ProgramFixture.h"

#include "vouchers/PinRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lv;

namespace {

class PinRegisterTest : public lv::test::ProgramFixture {
protected:
    static RegisterKey Key(int n) { return PinKey(QStringLiteral("9%1").arg(n, 15, 10, QLatin1Char('0'))); }

    // Adds the keys of first..last as one load does, in key order, and
    // returns those it took; kept only with `keep`.
    std::vector<int> load(int first, int last, bool keep = true)
    {
        std::vector<std::pair<RegisterKey, int>> keys;
        for (int n = first; n <= last; ++n) keys.emplace_back(Key(n), n);
        std::sort(keys.begin(), keys.end());
        std::vector<int> taken;
        Transaction tx(db());
        KeyAdder adder(db(), KeyKind::Pin, QByteArray("B") + QByteArray::number(first));
        std::vector<RegisterKey> ordered;
        for (const auto& [key, n] : keys) ordered.push_back(key);
        const std::vector<bool> added = adder.add(ordered);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (added[i]) taken.push_back(keys[i].second);
        adder.finish();
        if (keep) tx.commit();
        std::sort(taken.begin(), taken.end());
        return taken;
    }
    qint64 rows(const QString& table)
    {
        return db().query(QStringLiteral("SELECT count(*) AS n FROM %1").arg(table)).integer(0, "n");
    }
    qint64 inBoth()
    {
        return db()
            .query(QStringLiteral("SELECT count(*) AS n FROM PinRegister JOIN PinRegisterRecent USING (pin)"))
            .integer(0, "n");
    }
    // Every key of 1..last is held once, and a load of them all again takes none.
    void expectHeld(int last, const std::string& where)
    {
        for (int n = 1; n <= last; ++n) ASSERT_EQ(RegisteredCopies(db(), KeyKind::Pin, Key(n)), 1) << where << " " << n;
        EXPECT_TRUE(load(1, last, false).empty()) << where;
        EXPECT_EQ(rows(QStringLiteral("PinRegister")) + rows(QStringLiteral("PinRegisterRecent")), last) << where;
        EXPECT_EQ(inBoth(), 0) << where;
    }
};

struct LoadsCase {
    const char* name;
    std::vector<int> sizes;    // of the loads, one after another
    std::vector<bool> merged;  // whether the newer part is empty after each
};

class RegisterLoadsTest : public PinRegisterTest, public ::testing::WithParamInterface<LoadsCase> {};

TEST_P(RegisterLoadsTest, EveryKeyIsFoundWhereverItStands)
{
    const LoadsCase& c = GetParam();
    int last = 0;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        const std::string where = "load " + std::to_string(i + 1);
        // Each load shares its first keys with the one before.
        const int first = std::max(1, last - 4), end = last + c.sizes[i];
        std::vector<int> expected;
        for (int n = last + 1; n <= end; ++n) expected.push_back(n);
        EXPECT_EQ(load(first, end), expected) << where;
        last = end;
        expectHeld(last, where);
        EXPECT_EQ(rows(QStringLiteral("PinRegisterRecent")) == 0, bool(c.merged[i])) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, RegisterLoadsTest,
    ::testing::Values(LoadsCase{"IntoAnEmptyRegisterThenItsNewerPart", {300, 40, 50}, {true, false, false}},
                      LoadsCase{"MergedOnceTheNewerPartOutgrowsIt", {60, 40, 30, 10}, {true, false, true, false}},
                      LoadsCase{"ALoadLargerThanTheRegister", {5, 9000, 20}, {true, true, false}},
                      LoadsCase{
                          "SeveralLoadsBeforeAMerge", {10, 4, 4, 4, 20, 1}, {true, false, false, true, false, false}},
                      LoadsCase{"EachLoadOutgrowingAllBefore", {1, 2, 4, 8, 16}, {true, true, true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The filter lost or unreadable is made again from the register: no key
// it holds is taken twice.
class RegisterFilterTest : public PinRegisterTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RegisterFilterTest, AFilterLostIsMadeAgain)
{
    ASSERT_EQ(load(1, 200).size(), 200u);
    ASSERT_EQ(load(201, 250).size(), 50u);
    db().exec(QString::fromLatin1(GetParam()));
    expectHeld(250, GetParam());
    EXPECT_EQ(load(240, 300).size(), 50u);
    expectHeld(300, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Damage, RegisterFilterTest,
                         ::testing::Values("DELETE FROM RegisterFilter", "UPDATE RegisterFilter SET bits = x'0102'",
                                           "UPDATE RegisterFilter SET bits = x''"));

// Keys added in runs made small, with keys the register holds, keys its
// newer part holds and new keys falling at every place in the runs (the keys
// are digests: their order mixes the three), and stretches of each: every
// key is answered as it would be alone, and only the new ones are taken.
TEST_F(PinRegisterTest, KeysAddedInSmallRunsAreAnsweredEachAsAlone)
{
    ASSERT_EQ(load(1, 30).size(), 30u);   // the register
    ASSERT_EQ(load(31, 45).size(), 15u);  // its newer part
    for (const std::size_t runSize : {2u, 3u, 5u}) {
        for (int seed = 0; seed < 8; ++seed) {
            std::vector<std::pair<RegisterKey, int>> keys;
            for (int n = 1; n <= 45; ++n)
                if ((n * 7 + seed) % (seed % 3 + 2) == 0) keys.emplace_back(Key(n), n);
            for (int n = 46; n <= 46 + seed * 4; ++n) keys.emplace_back(Key(n), n);
            std::sort(keys.begin(), keys.end());
            // For odd seeds, stretches: held keys only in the first and last
            // thirds of the order, new ones only in the middle third.
            if (seed % 2) {
                std::vector<std::pair<RegisterKey, int>> kept;
                for (std::size_t p = 0; p < keys.size(); ++p) {
                    const bool edge = p < keys.size() / 3 || p >= 2 * keys.size() / 3;
                    if (edge == (keys[p].second <= 45)) kept.push_back(keys[p]);
                }
                keys = kept;
            }
            std::vector<int> taken, expected;
            for (const auto& [key, n] : keys)
                if (n > 45) expected.push_back(n);
            std::sort(expected.begin(), expected.end());
            {
                Transaction tx(db());  // goes back: each case starts from the same register
                KeyAdder adder(db(), KeyKind::Pin, QByteArray("R"));
                std::vector<RegisterKey> run;
                std::vector<int> ns;
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    run.push_back(keys[i].first);
                    ns.push_back(keys[i].second);
                    if (run.size() < runSize && i + 1 < keys.size()) continue;
                    const std::vector<bool> added = adder.add(run);
                    for (std::size_t k = 0; k < run.size(); ++k)
                        if (added[k]) taken.push_back(ns[k]);
                    run.clear();
                    ns.clear();
                }
                adder.finish();
            }
            std::sort(taken.begin(), taken.end());
            EXPECT_EQ(taken, expected) << "runs of " << runSize << ", seed " << seed;
        }
    }
    expectHeld(45, "after every case went back");
}

TEST_F(PinRegisterTest, AKeyIsGivenBackFromTheTableThatHoldsIt)
{
    ASSERT_EQ(load(1, 100).size(), 100u);   // into the register
    ASSERT_EQ(load(101, 120).size(), 20u);  // into its newer part
    ReleaseKeys(db(), KeyKind::Pin, {Key(5), Key(110), Key(111), Key(111)});
    for (int n : {5, 110, 111}) EXPECT_EQ(RegisteredCopies(db(), KeyKind::Pin, Key(n)), 0) << n;
    EXPECT_EQ(load(1, 120), (std::vector<int>{5, 110, 111}));
    expectHeld(120, "taken again");
}

// A merge the disk cannot take fails the load whole: the register stands as
// it was, its newer part too, and a later merge takes every key.
TEST_F(PinRegisterTest, AMergeThatCannotBeWrittenChangesNothing)
{
    ASSERT_EQ(load(1, 100).size(), 100u);
    ASSERT_EQ(load(101, 190).size(), 90u);
    const qint64 pages = db().query(QStringLiteral("PRAGMA page_count")).integer(0, "page_count");
    db().execScript(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages));
    // Without a merge the file has room for a load's keys: the merge is what fails.
    ASSERT_EQ(load(191, 200, false).size(), 10u);
    EXPECT_THROW(load(191, 210), DbError);
    db().execScript(QStringLiteral("PRAGMA max_page_count = 1073741823;"));
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'PinRegisterMerged'")).empty());
    EXPECT_EQ(rows(QStringLiteral("PinRegister")), 100);
    EXPECT_EQ(rows(QStringLiteral("PinRegisterRecent")), 90);
    expectHeld(190, "after the failed merge");
    EXPECT_EQ(load(191, 210).size(), 20u);
    EXPECT_EQ(rows(QStringLiteral("PinRegisterRecent")), 0);
    expectHeld(210, "after the merge");
}

TEST_F(PinRegisterTest, ARegisterWithoutItsNewerPartGainsIt)
{
    ASSERT_EQ(load(1, 100).size(), 100u);
    db().execScript(
        QStringLiteral("DROP TABLE PinRegisterRecent; DROP TABLE SerialRegisterRecent; "
                       "DROP TABLE RegisterFilter;"));
    UpgradePinRegister(db());
    expectHeld(100, "after the upgrade");
    EXPECT_EQ(load(90, 130).size(), 30u);
    expectHeld(130, "after a load");
}

}  // namespace
