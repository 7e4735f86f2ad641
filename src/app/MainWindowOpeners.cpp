/*
 * Builds the table of openers the main window uses to show feature windows, and routes each Open*
 * call through it. ProgramOpeners fills every entry with a lambda that runs a blocking Show* call
 * and returns nullptr, so callers recount at once. Openers keeps one table for the run, made from
 * ProgramOpeners on first use. Entries can be replaced through the returned reference, and each
 * Open* function reads the current entry at call time. An empty entry makes its Open* function
 * return nullptr without showing anything.
 */
#include "app/MainWindowOpeners.h"

#include "admin/AdminWindows.h"
#include "session/Shared.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "printing/PrintWindow.h"
#include "reprint/ReprintWindow.h"

namespace lv {

// The windows below run their own modal loop and have closed when the call
// returns, so the main window recounts at once. Each works for the member of
// staff logged in as it opens.
MainWindowOpeners ProgramOpeners()
{
    MainWindowOpeners o;
    // LoggedInSession() is read inside each lambda, so each window gets the session current when
    // it opens, not when the table was built.
    o.loading = [](QWidget* parent) -> QWidget* {
        ShowLoadingWindow(parent, LoggedInSession());
        return nullptr;
    };
    o.loading17 = [](QWidget* parent) -> QWidget* {
        ShowNewPinWindow(parent, LoggedInSession());
        return nullptr;
    };
    o.print = [](QWidget* parent, const QString& network) -> QWidget* {
        // The printing window offers to import PINs when a network has none.
        ShowPrintWindow(parent, LoggedInSession(), network, [](QWidget* owner) { OpenLoadingWindow(owner); });
        return nullptr;
    };
    o.reprint = [](QWidget* parent, const QString& network) -> QWidget* {
        ShowReprintWindow(parent, LoggedInSession(), network);
        return nullptr;
    };
    o.flush = [](QWidget* parent, const QString& mode, const QString& heading) -> QWidget* {
        admin::ShowFlushWindow(parent, LoggedInSession(), mode, heading);
        return nullptr;
    };
    o.staff = [](QWidget* parent, const QString& presetUser) -> QWidget* {
        admin::ShowStaffWindow(parent, LoggedInSession(), presetUser);
        return nullptr;
    };
    o.users = [](QWidget* parent) -> QWidget* {
        admin::ShowUsersWindow(parent, LoggedInSession());
        return nullptr;
    };
    o.company = [](QWidget* parent) -> QWidget* {
        admin::ShowCompanyWindow(parent, LoggedInSession());
        return nullptr;
    };
    o.batchList = [](QWidget* parent) -> QWidget* {
        admin::ShowReferenceListWindow(parent, LoggedInSession());
        return nullptr;
    };
    return o;
}

namespace {

template <class F, class... A>
QWidget* call(const F& f, A&&... a)
{
    // Calling an empty std::function would throw std::bad_function_call; testing it first turns an
    // unset opener into nullptr.
    return f ? f(std::forward<A>(a)...) : nullptr;
}

}  // namespace

MainWindowOpeners& Openers()
{
    // Initialised once, on the first call, from ProgramOpeners; later changes made through the
    // reference last for the run.
    static MainWindowOpeners o = ProgramOpeners();
    return o;
}

QWidget* OpenLoadingWindow(QWidget* parent) { return call(Openers().loading, parent); }
QWidget* OpenLoading17Window(QWidget* parent) { return call(Openers().loading17, parent); }
QWidget* OpenPrintWindow(QWidget* parent, const QString& network) { return call(Openers().print, parent, network); }
QWidget* OpenReprintWindow(QWidget* parent, const QString& network) { return call(Openers().reprint, parent, network); }
QWidget* OpenFlushWindow(QWidget* parent, const QString& mode, const QString& heading)
{
    return call(Openers().flush, parent, mode, heading);
}
QWidget* OpenStaffWindow(QWidget* parent, const QString& presetUser)
{
    return call(Openers().staff, parent, presetUser);
}
QWidget* OpenUsersWindow(QWidget* parent) { return call(Openers().users, parent); }
QWidget* OpenCompanyWindow(QWidget* parent) { return call(Openers().company, parent); }
QWidget* OpenBatchListWindow(QWidget* parent) { return call(Openers().batchList, parent); }

}  // namespace lv
