#pragma once
// Everything that asks the operator something, opens something outside the
// program or ends it goes through here, so tests can answer it.
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lv {

// Where a run is printed: the queue and the paper, and nothing else.
struct PrintChoice {
    QString printer;
    QPageSize paper = QPageSize(QPageSize::A4);
};

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// A progress window over long work: the work done out of all, the wait
// cursor and Cancel. Open while the object lives.
class Progress {
public:
    virtual ~Progress() = default;
    // `done` of the total is done: shown, and now and then the windows get
    // to paint. False once the operator has cancelled: the work must stop.
    [[nodiscard]] virtual bool advance(qint64 done) = 0;
    // Runs `work` to its end on a worker thread, showing `text` without
    // Cancel (what it waits for cannot be taken back), while the windows keep
    // painting.
    virtual void waitFor(const QString& text, const std::function<void()>& work) = 0;
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // Text may hold "\r\n" line breaks as the program writes them.
    virtual MsgResult Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                              QWidget* parent = nullptr) = 0;
    // The same question, with `byDefault` the button that Enter presses: a
    // question whose careless answer would be costly defaults to the one
    // that changes nothing. Without a window of its own (the default), as
    // Message.
    virtual MsgResult Ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgResult byDefault,
                          const QString& title, QWidget* parent = nullptr);
    // The chosen file's full path, or an empty text when cancelled. The
    // dialog opens in `folder` when one is given.
    virtual QString OpenFile(const QString& title, const QString& filter, QWidget* parent = nullptr,
                             const QString& folder = QString()) = 0;
    // The chosen folder, or an empty text when cancelled.
    virtual QString BrowseFolder(const QString& title, QWidget* parent = nullptr) = 0;
    // Opens a document or web address with the desktop's opener. `failed`
    // (when given) runs on this thread if it could not be opened: at once when
    // no opener can be started, or when the opener gives up because it found
    // no program for the target, which may be a moment later.
    virtual void OpenInShell(const QString& target, std::function<void()> failed) = 0;
    // Ends the program: no window is asked. A load running on a worker thread
    // is waited for first, so it is stored whole rather than lost, and so
    // are settings still waiting for their lock, in a window that says so
    // and lets the operator stop waiting (they are then kept for the next
    // start).
    virtual void EndProgram(int code = 0) = 0;
    // Asks for the printer (one of `printers`) and the paper, offering
    // `offered` first; nothing when cancelled.
    virtual std::optional<PrintChoice> ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                                     QWidget* parent = nullptr) = 0;
    // Opens a progress window over `total` steps of long work. `label` names
    // a step with %1 (done) and %2 (the total): "Page %1 of %2"; a label
    // without %1 is shown as it stands, beside the share done. Without a
    // window of its own (the default), nothing is shown, Cancel never comes
    // and waitFor runs the work on this thread.
    virtual std::unique_ptr<Progress> ShowProgress(const QString& title, const QString& label, qint64 total,
                                                   QWidget* parent = nullptr);
};

Interaction& Ui();
// Installs the service (production or a test's); the caller keeps ownership.
void SetInteraction(Interaction* service);

inline MsgResult Msg(const QString& text, MsgIcon icon, const QString& title, MsgButtons buttons = MsgButtons::Ok,
                     QWidget* parent = nullptr)
{
    return Ui().Message(text, icon, buttons, title, parent);
}

// A question whose default button is `byDefault` (Interaction::Ask).
inline MsgResult Ask(const QString& text, MsgIcon icon, const QString& title, MsgButtons buttons, MsgResult byDefault,
                     QWidget* parent = nullptr)
{
    return Ui().Ask(text, icon, buttons, byDefault, title, parent);
}

}  // namespace lv
