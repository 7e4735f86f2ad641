#include "platform/EventHooks.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace lv {
namespace hooks_detail {

// What a stub of a replaced window procedure carries: its owner's callback and
// the two lists. A count of 0 is an empty list, -1 every event.
struct Stub {
    std::weak_ptr<EventHooks::Callback> callback;
    int afterCount = 0;
    int beforeCount = 0;
    std::vector<int> after;
    std::vector<int> before;

    static bool listed(int count, const std::vector<int>& list, int type)
    {
        if (count < 0) return true;
        const auto end = list.begin() + std::min<std::size_t>(count, list.size());
        return std::find(list.begin(), end, type) != end;
    }
    bool takesBefore(int type) const { return listed(beforeCount, before, type); }
    bool takesAfter(int type) const { return listed(afterCount, after, type); }

    void call(HookCall& c) const
    {
        if (const auto cb = callback.lock()) (*cb)(c);
    }
};

// The chain of stubs on one window, outermost last. It is the window's event
// filter while any stub is in it.
class Dispatcher final : public QObject {
public:
    explicit Dispatcher(QObject* window) : window_(window)
    {
        window->installEventFilter(this);
        QObject::connect(window, &QObject::destroyed, this, [this] { Drop(window_); });
    }

    std::vector<std::shared_ptr<Stub>> chain;

    static Dispatcher* Of(QObject* window, bool create)
    {
        auto& all = Registry();
        if (auto it = all.find(window); it != all.end()) return it.value();
        if (!create) return nullptr;
        auto* d = new Dispatcher(window);
        all.insert(window, d);
        return d;
    }

    void Remove(const std::shared_ptr<Stub>& stub)
    {
        chain.erase(std::remove(chain.begin(), chain.end(), stub), chain.end());
        if (chain.empty()) {
            window_->removeEventFilter(this);
            Drop(window_);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != window_ || chain.empty()) return false;
        const int type = e->type();
        // Most events are hooked by no stub: they go on through Qt untouched.
        if (std::none_of(chain.begin(), chain.end(),
                         [type](const auto& s) { return s->takesBefore(type) || s->takesAfter(type); }))
            return false;
        // A callback may unhook (or close the window); this walk keeps its stubs alive.
        const std::vector<std::shared_ptr<Stub>> stubs = chain;
        const bool anyAfter =
            std::any_of(stubs.begin(), stubs.end(), [type](const auto& s) { return s->takesAfter(type); });

        HookCall call;
        call.window = watched;
        call.event = e;
        int innermostReached = 0;  // stubs below it never saw the event
        bool stopped = false;
        for (int i = static_cast<int>(stubs.size()) - 1; i >= 0; --i) {
            if (!stubs[i]->takesBefore(type)) continue;
            call.before = true;
            call.handled = false;
            stubs[i]->call(call);
            if (call.handled) {
                innermostReached = i;
                stopped = true;
                break;
            }
        }
        if (stopped && !anyAfter) return true;
        if (!anyAfter) return false;  // Qt goes on to the window's own event()

        if (!stopped) {
            const QPointer<QObject> alive(watched);
            call.result = watched->event(e);
            if (!alive) return true;
        }
        // After-calls run inner to outer; the stub that stopped the event has no after-call.
        const int firstAfter = stopped ? innermostReached + 1 : 0;
        for (int i = firstAfter; i < static_cast<int>(stubs.size()); ++i) {
            if (!stubs[i]->takesAfter(type)) continue;
            call.before = false;
            call.handled = false;
            stubs[i]->call(call);
        }
        // The window's own event() has run: Qt must not run it again.
        return true;
    }

private:
    static QHash<QObject*, Dispatcher*>& Registry()
    {
        static QHash<QObject*, Dispatcher*> all;
        return all;
    }
    void Drop(QObject* window)
    {
        Registry().remove(window);
        chain.clear();
        deleteLater();
        // Without an event loop (a closing program) deleteLater never runs; the
        // filter is inert once the chain is empty, so that leaks nothing that matters.
    }

    QObject* window_;
};

// Adds a message to one list: -1 makes the list take every event; a message
// already there changes nothing; a free (0) slot is reused before the list grows.
void AddMessage(int message, std::vector<int>& list, int& count)
{
    if (message == kEveryEvent) {
        count = -1;
        return;
    }
    if (count < 0) return;  // it takes every event already
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        if (list[i] == 0) {
            list[i] = message;
            return;
        }
        if (list[i] == message) return;
    }
    list.resize(count);
    list.push_back(message);
    count = static_cast<int>(list.size());
}

}  // namespace hooks_detail

using hooks_detail::Dispatcher;
using hooks_detail::Stub;

EventHooks::EventHooks(Callback callback) : callback_(std::make_shared<Callback>(std::move(callback))) {}

EventHooks::~EventHooks() { SubclassDetachAll(); }

int EventHooks::SubclassAttach(QObject* window)
{
    int entry = attached_ ? FindSubclassEntry(nullptr, true) : -1;
    if (entry < 0) {
        table_.emplace_back();
        entry = static_cast<int>(table_.size()) - 1;
    }
    attached_ = true;
    auto stub = std::make_shared<Stub>();
    stub->callback = callback_;
    table_[entry].window = window;
    table_[entry].stub = stub;
    if (window) Dispatcher::Of(window, true)->chain.push_back(stub);
    return entry;
}

int EventHooks::FindSubclassEntry(const QObject* window, bool lookForFree) const
{
    for (int i = static_cast<int>(table_.size()) - 1; i >= 0; --i) {
        const QObject* w = table_[i].window.data();
        if (lookForFree ? w == nullptr : (w != nullptr && w == window)) return i;
    }
    return -1;
}

bool EventHooks::AddMessages(QObject* window, int message, int when)
{
    const int entry = window ? FindSubclassEntry(window, false) : -1;
    if (entry < 0) return false;
    Stub& s = *table_[entry].stub;
    if (when & HookBefore) hooks_detail::AddMessage(message, s.before, s.beforeCount);
    if (when & HookAfter) hooks_detail::AddMessage(message, s.after, s.afterCount);
    return true;
}

bool EventHooks::SubclassDetach(QObject* window)
{
    const int entry = window ? FindSubclassEntry(window, false) : -1;
    if (entry < 0) return false;
    Entry& e = table_[entry];
    // Emptied first: a walk already under way through this stub passes events straight on.
    e.stub->afterCount = 0;
    e.stub->beforeCount = 0;
    e.stub->after.clear();
    e.stub->before.clear();
    if (Dispatcher* d = Dispatcher::Of(window, false)) d->Remove(e.stub);
    e.window = nullptr;
    e.stub.reset();
    return true;
}

bool EventHooks::SubclassDetachAll()
{
    if (!attached_) return false;
    for (int i = static_cast<int>(table_.size()) - 1; i >= 0; --i) {
        if (QObject* w = table_[i].window.data()) {
            // Detach exactly this entry, even when the window has a later one too.
            Entry& e = table_[i];
            e.stub->afterCount = 0;
            e.stub->beforeCount = 0;
            if (Dispatcher* d = Dispatcher::Of(w, false)) d->Remove(e.stub);
            e.window = nullptr;
            e.stub.reset();
        }
    }
    return true;
}

QObject* EventHooks::entryWindow(int entry) const { return table_.at(entry).window.data(); }

int EventHooks::afterCount(int entry) const
{
    const auto& s = table_.at(entry).stub;
    return s ? s->afterCount : 0;
}

int EventHooks::beforeCount(int entry) const
{
    const auto& s = table_.at(entry).stub;
    return s ? s->beforeCount : 0;
}

std::vector<int> EventHooks::afterMessages(int entry) const
{
    const auto& s = table_.at(entry).stub;
    return s ? s->after : std::vector<int>{};
}

std::vector<int> EventHooks::beforeMessages(int entry) const
{
    const auto& s = table_.at(entry).stub;
    return s ? s->before : std::vector<int>{};
}

}  // namespace lv
