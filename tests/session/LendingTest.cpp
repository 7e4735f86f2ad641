// A session lends its engine to one borrower at a time (a load on another
// thread); its connection lets go of the engine meanwhile and gets it back
// after, unless it opened another. The shared connection and a session of a
// test's own, with nothing program-wide set, keep the same rules.
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

using namespace lv;

namespace {

enum class Holder { SharedConnection, OwnSession };

class LendingTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<Holder> {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (GetParam() == Holder::SharedConnection) useSharedConnection();
    }
    bool shared() const { return GetParam() == Holder::SharedConnection; }
};

TEST_P(LendingTest, ALentEngineIsNotLentAgainUntilItIsGivenBack)
{
    const Session s = session();
    const std::shared_ptr<Database> engine = s.openDatabase();
    ASSERT_TRUE(engine);
    LentDatabase lent = s.lend(engine);
    ASSERT_TRUE(lent.holds());
    EXPECT_EQ(&lent.db(), engine.get());

    EXPECT_THROW(s.lend(engine), AlreadyLent);
    // Another session on the same connection, and one on the other kind of connection.
    EXPECT_THROW(session(QStringLiteral("Ko-Vren"), QStringLiteral("Staff")).lend(engine), AlreadyLent);
    EXPECT_THROW(lv::test::OwnSession(std::make_shared<lv::test::OwnConnection>(), {}, {}).lend(engine), AlreadyLent);
    // The refused lends changed nothing: the first borrower keeps it.
    EXPECT_TRUE(lent.holds());
    EXPECT_EQ(&lent.db(), engine.get());

    lent.giveBack();
    EXPECT_FALSE(lent.holds());
    LentDatabase again = s.lend(engine);
    EXPECT_TRUE(again.holds());
    again.giveBack();
    EXPECT_EQ(s.openDatabase(), engine);
}

TEST_P(LendingTest, GivenBackTheEngineReturnsToTheSessionsConnection)
{
    const Session s = session();
    const std::shared_ptr<Database> engine = s.openDatabase();
    LentDatabase lent = s.lend(engine);
    EXPECT_FALSE(connectionOpen());
    if (shared()) {
        EXPECT_NE(ConnectDatabase(), engine) << "the kept engine is out of reach while lent";
        ForgetDatabaseEngines();  // the probe kept an engine of its own
    }

    lent.giveBack();
    EXPECT_TRUE(connectionOpen());
    EXPECT_EQ(&db(), engine.get());
    EXPECT_EQ(s.openDatabase(), engine);
    if (shared()) {
        EXPECT_EQ(ConnectDatabase(), engine);
    }
    lent.giveBack();  // a second give-back does nothing
    EXPECT_EQ(s.openDatabase(), engine);
}

TEST_P(LendingTest, AnEngineOpenedWhileOneIsLentStaysAndTheLentOneIsLetGo)
{
    const Session s = session();
    const std::shared_ptr<Database> engine = s.openDatabase();
    LentDatabase lent = s.lend(engine);
    const std::shared_ptr<Database> other = s.openDatabase();
    ASSERT_TRUE(other);
    EXPECT_NE(other, engine);

    lent.giveBack();
    EXPECT_EQ(s.openDatabase(), other);
    EXPECT_EQ(engine.use_count(), 1) << "nothing but the test holds the lent engine any more";
}

TEST_P(LendingTest, ALoanDroppedUnreturnedFreesTheEngineButTheConnectionStaysClosed)
{
    const Session s = session();
    const std::shared_ptr<Database> engine = s.openDatabase();
    { const LentDatabase dropped = s.lend(engine); }
    EXPECT_FALSE(connectionOpen());
    LentDatabase again = s.lend(engine);
    EXPECT_TRUE(again.holds());
    again.giveBack();
}

TEST_P(LendingTest, NothingIsLentWithoutAnEngine) { EXPECT_THROW((void)session().lend(nullptr), NoDatabase); }

INSTANTIATE_TEST_SUITE_P(BothConnections, LendingTest,
                         ::testing::Values(Holder::SharedConnection, Holder::OwnSession),
                         [](const ::testing::TestParamInfo<Holder>& info) {
                             return info.param == Holder::OwnSession ? "OwnSession" : "SharedConnection";
                         });

}  // namespace
