#include "support/ScriptedInteraction.h"

namespace lv::test {

namespace {
MsgResult firstButton(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    }
    return MsgResult::Ok;
}
}  // namespace

MsgResult ScriptedInteraction::Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                                       QWidget*)
{
    shown.push_back({text, icon, buttons, title});
    if (answers.empty()) return firstButton(buttons);
    const MsgResult r = answers.front();
    answers.pop_front();
    return r;
}

QString ScriptedInteraction::OpenFile(const QString&, const QString& filter, QWidget*, const QString& folder)
{
    fileFilters << filter;
    fileFolders << folder;
    if (files.empty()) return {};
    const QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedInteraction::BrowseFolder(const QString&, QWidget*)
{
    if (folders.empty()) return {};
    const QString f = folders.front();
    folders.pop_front();
    return f;
}

void ScriptedInteraction::OpenInShell(const QString& target) { opened << target; }

void ScriptedInteraction::EndProgram(int code)
{
    ended = true;
    endCode = code;
}

PreviewOutcome ScriptedInteraction::PreviewReport(const report::ReportRun& run, const RunLeft& left, QWidget*)
{
    previewed.push_back(run);
    if (previewOutcomes.empty()) return PreviewOutcome::Closed;
    const PreviewOutcome o = previewOutcomes.front();
    previewOutcomes.pop_front();
    if (o != PreviewOutcome::Closed && left) left(o);
    return o;
}

std::optional<PrintChoice> ScriptedInteraction::ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                                              QWidget*)
{
    printersOffered.push_back({offered, printers});
    if (printChoices.empty()) return std::nullopt;
    const PrintChoice c = printChoices.front();
    printChoices.pop_front();
    return c;
}

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const auto& m : shown) out << m.text;
    return out;
}

}  // namespace lv::test
