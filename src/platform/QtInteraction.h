#pragma once
#include "platform/Interaction.h"

namespace lv {

// How wide a window must be for a desktop's title bar to show `title` whole.
int TitleBarWidth(const QString& title);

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
