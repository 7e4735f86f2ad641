// Event hooks: a control sees chosen events of windows it does not own (its
// parent form, its container, its own surfaces), before and/or after the window
// has handled them itself. Our own layer over Qt's event filters; it knows
// nothing of the program and is linked by both the program and the toolbar
// library.
#pragma once

#include <QEvent>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace lv {

// One event passing a hook, as the owner's callback sees it.
struct HookCall {
    bool before = false;   // true ahead of the window's own handling, false after it
    bool handled = false;  // a before-call that sets it keeps the event from the window (and inner hooks)
    bool result = false;   // the event's result; on an after-call, what the window's own handling returned
    QObject* window = nullptr;
    QEvent* event = nullptr;  // event->type() is the message number
};

// The "when" of AddMessages: bits of the lists a message goes into.
enum HookWhen : int { HookAfter = 1, HookBefore = 2, HookBoth = 3 };
// Registering this message makes a list take every event.
constexpr int kEveryEvent = -1;

namespace hooks_detail {
struct Stub;
}

// One owner's hooks: a table of hooked windows, each with its own stub that
// carries the owner's callback and the two message lists. Entries are numbered
// from 0, reused when free (window gone or detached) and never removed.
//
// Several owners may hook one window, and one owner the same window twice: the
// stubs chain, the later one outside the earlier one, exactly as replaced
// window procedures do. A before-callback runs outer to inner, the window's own
// event() once, after-callbacks inner to outer. Only for an event that some
// stub takes after does the chain call the window's event() itself; other
// events go on through Qt as usual. Hooks from another binary (another copy of
// this layer) chain with these like any other event filter of the window.
class EventHooks {
public:
    using Callback = std::function<void(HookCall&)>;

    explicit EventHooks(Callback callback);
    // Detaches every window still hooked.
    ~EventHooks();
    EventHooks(const EventHooks&) = delete;
    EventHooks& operator=(const EventHooks&) = delete;

    // Hooks the window through a new stub with empty lists; returns its entry number.
    // A null window fills an entry that stays free.
    int SubclassAttach(QObject* window);
    // Registers an event type (or kEveryEvent) for the window's latest entry in the
    // lists named by `when`. Returns false, changing nothing, when the window is not
    // hooked by this owner.
    bool AddMessages(QObject* window, int message, int when);
    // Unhooks the window's latest entry; its stub is never reached again. Returns
    // false, changing nothing, when the window is not hooked by this owner.
    bool SubclassDetach(QObject* window);
    // Unhooks every entry, last first. Returns false when the owner never attached.
    bool SubclassDetachAll();

    // Entry of the window (searched from the last entry down), or with
    // lookForFree the highest free entry; -1 when none.
    int FindSubclassEntry(const QObject* window, bool lookForFree) const;

    // Inspection, for diagnosis and tests.
    int entryCount() const { return static_cast<int>(table_.size()); }
    QObject* entryWindow(int entry) const;
    int afterCount(int entry) const;
    int beforeCount(int entry) const;
    std::vector<int> afterMessages(int entry) const;
    std::vector<int> beforeMessages(int entry) const;

private:
    struct Entry {
        QPointer<QObject> window;
        std::shared_ptr<hooks_detail::Stub> stub;
    };
    std::vector<Entry> table_;
    bool attached_ = false;
    std::shared_ptr<Callback> callback_;
};

}  // namespace lv
