#pragma once
#include "platform/Interaction.h"
#include "platform/report/ReportModel.h"
#include "printing/RunExitRecord.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace lv::bench {

// A program folder with a freshly made database, installed as the program's
// folder, for the life of the object.
class BenchFolder {
public:
    BenchFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir dir_;
};

// Answers every question with its first button, cancels every dialog and
// reports every preview as printed.
class QuietInteraction : public Interaction, public RunPreviews {
public:
    MsgResult Message(const QString&, MsgIcon, MsgButtons, const QString&, QWidget*) override { return MsgResult::Ok; }
    QString OpenFile(const QString&, const QString&, QWidget*, const QString&) override { return {}; }
    QString BrowseFolder(const QString&, QWidget*) override { return {}; }
    void OpenInShell(const QString&, std::function<void()>) override {}
    void EndProgram(int) override {}
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget*) override
    {
        RunExit exit;
        exit.target = QStringLiteral("bench");
        exit.caption = run.layout.caption;
        if (handoff.writeDown && !handoff.writeDown(exit)) return PreviewOutcome::Closed;
        if (handoff.left) handoff.left(PreviewOutcome::Printed, 0);
        return PreviewOutcome::Printed;
    }
    std::optional<PrintChoice> ChoosePrinter(const PrintChoice&, const QStringList&, QWidget*) override { return {}; }
};

}  // namespace lv::bench
