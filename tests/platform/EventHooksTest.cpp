/*
 * Tests EventHooks, which hooks QObject windows so that an owner's callback runs before and/or
 * after a window's own handling of chosen event types. Each Owner wraps an EventHooks whose
 * callback logs "name.before" or "name.after:result" into a shared list, and each Window logs
 * "name.own". Every test then compares that list's order. The cases cover how several owners chain
 * on one window, how a before-call that handles an event stops the window, how entry indexes are
 * reused, detaching, and callbacks that destroy or unhook the window.
 */
#include "platform/EventHooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace lv {
namespace {

// Both types are in the User range, so Window::event logs them and they never clash with Qt's own
// events.
const auto kPing = static_cast<QEvent::Type>(QEvent::User + 1);
const auto kPong = static_cast<QEvent::Type>(QEvent::User + 2);

// A window whose own handling writes into the shared log and answers true.
class Window : public QObject {
public:
    Window(QString name, QStringList& log) : name_(std::move(name)), log_(log) {}
    bool event(QEvent* e) override
    {
        // Only user events are logged and answered true, so after-calls see result 1, while Qt's
        // own events go to QObject::event and stay out of the log.
        if (e->type() >= QEvent::User) {
            log_ << name_ + ".own";
            return true;
        }
        return QObject::event(e);
    }

private:
    QString name_;
    // A reference: the log must outlive every window.
    QStringList& log_;
};

struct Owner {
    Owner(QString name, QStringList& log)
        : hooks([this, name, &log](HookCall& c) {
              // The result is logged as a number, so a true answer gives "o.after:1" and a false
              // one "o.after:0".
              log << QStringLiteral("%1.%2").arg(name, c.before ? "before" : QString("after:%1").arg(c.result));
              if (onCall) onCall(c);
          })
    {
    }
    std::function<void(HookCall&)> onCall;
    // Declared after onCall, so it is destroyed first and onCall exists for as long as the hooks
    // can call back.
    EventHooks hooks;
};

void Send(QObject* w, QEvent::Type t)
{
    // sendEvent delivers at once, so the log is complete when Send returns.
    QEvent e(t);
    QCoreApplication::sendEvent(w, &e);
}

class EventHooksTest : public ::testing::Test {
protected:
    QStringList log;
};

TEST_F(EventHooksTest, AnAfterHookRunsOnceTheWindowHasHandledTheEvent)
{
    Window w("w", log);
    Owner o("o", log);
    o.hooks.SubclassAttach(&w);
    ASSERT_TRUE(o.hooks.AddMessages(&w, kPing, HookAfter));
    Send(&w, kPing);
    Send(&w, kPong);  // not registered: only the window sees it
    // kPing is hooked after only: the window runs first, then the hook with its result; kPong
    // reaches only the window.
    EXPECT_EQ(log, (QStringList{"w.own", "o.after:1", "w.own"}));
}

TEST_F(EventHooksTest, ABeforeHookThatHandlesTheEventKeepsItFromTheWindow)
{
    Window w("w", log);
    Owner o("o", log);
    // handled is set on the before-call only: the window never runs and no after-call follows.
    o.onCall = [](HookCall& c) { c.handled = c.before; };
    o.hooks.SubclassAttach(&w);
    ASSERT_TRUE(o.hooks.AddMessages(&w, kPing, HookBoth));
    Send(&w, kPing);
    EXPECT_EQ(log, QStringList{"o.before"});
}

TEST_F(EventHooksTest, HooksOnOneWindowChainLaterOutside)
{
    Window w("w", log);
    Owner a("a", log), b("b", log);
    a.hooks.SubclassAttach(&w);
    b.hooks.SubclassAttach(&w);
    ASSERT_TRUE(a.hooks.AddMessages(&w, kPing, HookBoth));
    ASSERT_TRUE(b.hooks.AddMessages(&w, kPing, HookBoth));
    Send(&w, kPing);
    // b, attached later, wraps a: before-calls run outermost first (b, a) and after-calls
    // innermost first (a, b).
    EXPECT_EQ(log, (QStringList{"b.before", "a.before", "w.own", "a.after:1", "b.after:1"}));
}

TEST_F(EventHooksTest, AnInnerHookThatHandlesTheEventStillLetsOuterAfterHooksRun)
{
    Window w("w", log);
    Owner a("a", log), b("b", log);
    a.onCall = [](HookCall& c) {
        if (c.before) {
            // a's before-call handles the event with result false: the window and a's own
            // after-call are skipped, yet b's after-call still runs and sees 0.
            c.handled = true;
            c.result = false;
        }
    };
    a.hooks.SubclassAttach(&w);
    b.hooks.SubclassAttach(&w);
    ASSERT_TRUE(a.hooks.AddMessages(&w, kPing, HookBoth));
    ASSERT_TRUE(b.hooks.AddMessages(&w, kPing, HookBoth));
    Send(&w, kPing);
    EXPECT_EQ(log, (QStringList{"b.before", "a.before", "b.after:0"}));
}

TEST_F(EventHooksTest, EntriesAreReusedOnceFree)
{
    QStringList ignored;
    Window w1("1", ignored), w2("2", ignored), w3("3", ignored);
    Owner o("o", log);
    // Trace: w1 takes 0 and frees it, w2 reuses 0 (one entry), w3 takes 1, w2 frees 0, and w1
    // takes 0 again, leaving two entries.
    EXPECT_EQ(o.hooks.SubclassAttach(&w1), 0);
    ASSERT_TRUE(o.hooks.SubclassDetach(&w1));
    EXPECT_EQ(o.hooks.SubclassAttach(&w2), 0);
    EXPECT_EQ(o.hooks.entryCount(), 1);
    EXPECT_EQ(o.hooks.SubclassAttach(&w3), 1);
    ASSERT_TRUE(o.hooks.SubclassDetach(&w2));
    EXPECT_EQ(o.hooks.SubclassAttach(&w1), 0);
    EXPECT_EQ(o.hooks.entryCount(), 2);
}

TEST_F(EventHooksTest, TheSameWindowTwiceHasTwoEntriesAndTheLaterIsFoundFirst)
{
    Window w("w", log);
    Owner o("o", log);
    EXPECT_EQ(o.hooks.SubclassAttach(&w), 0);
    // A second attach of the same window gets a new entry, and AddMessages goes to the later one,
    // 1, as the lookup finds it.
    EXPECT_EQ(o.hooks.SubclassAttach(&w), 1);
    EXPECT_EQ(o.hooks.FindSubclassEntry(&w, false), 1);
    ASSERT_TRUE(o.hooks.AddMessages(&w, kPing, HookAfter));
    EXPECT_EQ(o.hooks.afterCount(1), 1);
    EXPECT_EQ(o.hooks.afterCount(0), 0);
    Send(&w, kPing);
    EXPECT_EQ(log, (QStringList{"w.own", "o.after:1"}));
}

TEST_F(EventHooksTest, RegisteringAMessageTwiceChangesNothing)
{
    Window w("w", log);
    Owner o("o", log);
    o.hooks.SubclassAttach(&w);
    ASSERT_TRUE(o.hooks.AddMessages(&w, kPing, HookAfter));
    ASSERT_TRUE(o.hooks.AddMessages(&w, kPong, HookAfter));
    ASSERT_TRUE(o.hooks.AddMessages(&w, kPing, HookAfter));
    // A duplicate is dropped and the order of first registration kept.
    EXPECT_EQ(o.hooks.afterMessages(0), (std::vector<int>{kPing, kPong}));
    EXPECT_EQ(o.hooks.afterCount(0), 2);
    EXPECT_EQ(o.hooks.beforeCount(0), 0);
}

TEST_F(EventHooksTest, EveryEventReachesAListThatTakesThemAll)
{
    Window w("w", log);
    Owner o("o", log);
    o.hooks.SubclassAttach(&w);
    // kEveryEvent turns the count to -1, and a later single type adds nothing.
    ASSERT_TRUE(o.hooks.AddMessages(&w, kEveryEvent, HookBefore));
    ASSERT_TRUE(o.hooks.AddMessages(&w, kPing, HookBefore));  // already covered
    EXPECT_EQ(o.hooks.beforeCount(0), -1);
    Send(&w, kPing);
    Send(&w, kPong);
    EXPECT_EQ(log, (QStringList{"o.before", "w.own", "o.before", "w.own"}));
}

TEST_F(EventHooksTest, OperationsOnWindowsNotHookedFailAndChangeNothing)
{
    Window w("w", log), other("x", log);
    Owner o("o", log);
    // Before any attach, every operation fails.
    EXPECT_FALSE(o.hooks.AddMessages(&w, kPing, HookAfter));
    EXPECT_FALSE(o.hooks.SubclassDetach(&w));
    EXPECT_FALSE(o.hooks.SubclassDetachAll());
    o.hooks.SubclassAttach(&w);
    EXPECT_FALSE(o.hooks.SubclassDetach(&other));
    EXPECT_FALSE(o.hooks.AddMessages(&other, kPing, HookAfter));
    EXPECT_EQ(o.hooks.entryWindow(0), &w);
}

TEST_F(EventHooksTest, DetachAllUnhooksEveryWindowAndASecondCallFindsNothing)
{
    Window w1("1", log), w2("2", log);
    Owner o("o", log);
    o.hooks.SubclassAttach(&w1);
    o.hooks.SubclassAttach(&w2);
    ASSERT_TRUE(o.hooks.AddMessages(&w1, kPing, HookAfter));
    ASSERT_TRUE(o.hooks.AddMessages(&w2, kPing, HookAfter));
    ASSERT_TRUE(o.hooks.SubclassDetach(&w1));
    // w1 is already detached, so only w2 is left; afterwards neither window reaches the owner.
    EXPECT_TRUE(o.hooks.SubclassDetachAll());
    EXPECT_EQ(o.hooks.FindSubclassEntry(&w2, false), -1);
    EXPECT_TRUE(o.hooks.SubclassDetachAll());
    Send(&w1, kPing);
    Send(&w2, kPing);
    EXPECT_EQ(log, (QStringList{"1.own", "2.own"}));
}

TEST_F(EventHooksTest, AnOwnerThatEndsLeavesItsWindowsAsTheyWere)
{
    Window w("w", log);
    {
        // The owner ends inside the block, so the later kPing reaches only the window.
        Owner o("o", log);
        o.hooks.SubclassAttach(&w);
        ASSERT_TRUE(o.hooks.AddMessages(&w, kPing, HookBoth));
    }
    Send(&w, kPing);
    EXPECT_EQ(log, QStringList{"w.own"});
}

TEST_F(EventHooksTest, AWindowThatIsDestroyedFreesItsEntry)
{
    Owner o("o", log);
    auto w = std::make_unique<Window>("w", log);
    o.hooks.SubclassAttach(w.get());
    ASSERT_TRUE(o.hooks.AddMessages(w.get(), kPing, HookAfter));
    // Looking up a null window with the flag set then gives 0, the entry the destroyed window
    // held, and the next attach takes it.
    w.reset();
    EXPECT_EQ(o.hooks.FindSubclassEntry(nullptr, true), 0);
    QStringList ignored;
    Window next("n", ignored);
    EXPECT_EQ(o.hooks.SubclassAttach(&next), 0);
}

TEST_F(EventHooksTest, ACallbackMayDestroyTheWindowOrUnhookItself)
{
    Owner o("o", log);
    // Held raw because the after-call deletes it; an owning pointer would delete it twice.
    auto* w = new Window("w", log);
    o.onCall = [&](HookCall& c) {
        if (c.before)
            ASSERT_TRUE(o.hooks.SubclassDetach(c.window));
        else
            delete c.window;
    };
    o.hooks.SubclassAttach(w);
    ASSERT_TRUE(o.hooks.AddMessages(w, kPing, HookAfter));
    Send(w, kPing);  // the after-call deletes the window
    EXPECT_EQ(log, (QStringList{"w.own", "o.after:1"}));

    Window w2("w2", log);
    o.hooks.SubclassAttach(&w2);
    ASSERT_TRUE(o.hooks.AddMessages(&w2, kPing, HookBoth));
    // The first kPing logs the before-call and the window; the second reaches only the window.
    Send(&w2, kPing);  // the before-call unhooks: no after-call follows
    Send(&w2, kPing);
    EXPECT_EQ(log, (QStringList{"w.own", "o.after:1", "o.before", "w2.own", "w2.own"}));
}

}  // namespace
}  // namespace lv
