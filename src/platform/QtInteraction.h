#pragma once
#include "platform/Interaction.h"

namespace lv {

// How wide a window must be for a desktop's title bar to show `title` whole.
int TitleBarWidth(const QString& title);

// At the end of the program: settings still waiting for a lock another
// program keeps are waited for in a window that says which, for what and
// how to stop waiting (Stop Waiting, Escape, Enter). Stopping keeps them for
// the next start (Settings::KeepLaterWrites); the window says so before, or
// says that they could not be kept. True when everything was written.
bool FinishRememberingSettings(QWidget* parent = nullptr);

// The production service: real Qt dialogs.
class QtInteraction : public Interaction {
public:
    MsgResult Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                      QWidget* parent) override;
    MsgResult Ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgResult byDefault, const QString& title,
                  QWidget* parent) override;
    QString OpenFile(const QString& title, const QString& filter, QWidget* parent, const QString& folder) override;
    QString BrowseFolder(const QString& title, QWidget* parent) override;
    void OpenInShell(const QString& target, std::function<void()> failed) override;
    void EndProgram(int code) override;
    std::optional<PrintChoice> ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                             QWidget* parent) override;
    std::unique_ptr<Progress> ShowProgress(const QString& title, const QString& label, qint64 total,
                                           QWidget* parent) override;

private:
    MsgResult show(const QString& text, MsgIcon icon, MsgButtons buttons, std::optional<MsgResult> byDefault,
                   const QString& title, QWidget* parent);
};

}  // namespace lv
