/*
 * Keeps the installed service in one static pointer and supplies windowless defaults for Ask and
 * ShowProgress.
 */
#include "platform/Interaction.h"

#include <stdexcept>

namespace lv {

namespace {
Interaction*& current()
{
    static Interaction* service = nullptr;
    return service;
}
}  // namespace

Interaction& Ui()
{
    // Ui before SetInteraction throws rather than dereferencing null.
    if (!current()) throw std::logic_error("no interaction service installed");
    return *current();
}

void SetInteraction(Interaction* service) { current() = service; }

MsgResult Interaction::Ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgResult, const QString& title,
                           QWidget* parent)
{
    // byDefault is ignored here; Message picks the Enter button.
    return Message(text, icon, buttons, title, parent);
}

std::unique_ptr<Progress> Interaction::ShowProgress(const QString&, const QString&, qint64, QWidget*)
{
    // Never cancels; waitFor runs the work on the caller's thread.
    class Unseen : public Progress {
    public:
        bool advance(qint64) override { return true; }
        void waitFor(const QString&, const std::function<void()>& work) override { work(); }
    };
    return std::make_unique<Unseen>();
}

}  // namespace lv
