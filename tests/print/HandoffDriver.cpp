// A copy of the program cut down to one run: it opens the database of a
// program folder, prepares the run as the Print command of the printing (or
// re-printing) window does, and prints it from the real output window and
// preview on one queue. The test kills it with SIGKILL wherever it likes and
// then looks at what the database and the print system hold.
//
//   handoff_driver <program folder> <queue> print|reprint <user> <busy ms>
//   handoff_driver <program folder> <file> export <user> <busy ms>
//   handoff_driver <program folder> - settle <user> <busy ms>
//
// An export run is the print run exported to <file> from the preview. A
// settle settles the runs left open as the next start would, answering that
// nothing came out wherever it is asked.
// Says "done <outcome> <recorded>" on its standard output when the run is
// over, then waits to be killed.
#include "platform/Database.h"
#include "platform/Interaction.h"
#include "platform/ProgramFolder.h"
#include "printing/RunPreview.h"
#include "printing/OutputWindow.h"
#include "printing/PrintChecks.h"
#include "printing/PrintModes.h"
#include "printing/PrintRun.h"
#include "printing/RunSettling.h"
#include "reprint/ReprintCommand.h"
#include "session/Shared.h"

#include <QApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Prints on the queue straight from the preview; every message goes to the
// standard error stream, where the test can read it.
class DriverInteraction : public lv::Interaction, public lv::RunPreviews {
public:
    DriverInteraction(QString target, bool toFile) : target_(std::move(target)), toFile_(toFile) {}
    lv::MsgResult Message(const QString& text, lv::MsgIcon, lv::MsgButtons, const QString&, QWidget*) override
    {
        std::fprintf(stderr, "message: %s\n",
                     qPrintable(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
        std::fflush(stderr);
        return lv::MsgResult::Ok;
    }
    QString OpenFile(const QString&, const QString&, QWidget*, const QString&) override { return {}; }
    QString BrowseFolder(const QString&, QWidget*) override { return {}; }
    void OpenInShell(const QString&, std::function<void()>) override {}
    void EndProgram(int) override {}
    lv::PreviewOutcome PreviewReport(const lv::report::ReportRun& run, const lv::RunExitRecord& handoff,
                                     QWidget* parent) override
    {
        lv::printing::RunPreview preview(run, parent, handoff);
        if (toFile_)
            (void)preview.exportPdf(target_);
        else
            preview.printOn({target_, QPageSize(QPageSize::A4)});
        return preview.outcome();
    }
    std::optional<lv::PrintChoice> ChoosePrinter(const lv::PrintChoice&, const QStringList&, QWidget*) override
    {
        return std::nullopt;
    }

private:
    QString target_;
    bool toFile_;
};

int Fail(const QString& why)
{
    std::fprintf(stderr, "driver: %s\n", qPrintable(why));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Goes with the test (or strace) that started it, whatever becomes of them.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return Fail(QStringLiteral("usage: <folder> <queue or file> print|reprint|export|settle <user> <busy ms>"));
    const bool reprint = args[3] == QLatin1String("reprint");
    const QString user = args[4];
    lv::SetProgramFolder(args[1]);
    DriverInteraction ui(args[2], args[3] == QLatin1String("export"));
    lv::SetInteraction(&ui);

    try {
        lv::DbConnection->open();
        lv::Database& db = lv::DbConnection->db();
        // Long enough to wait for whatever lock the test holds.
        db.setBusyTimeout(args[5].toInt());

        if (args[3] == QLatin1String("settle")) {
            const lv::printing::Settled settled = lv::printing::SettleOpenRuns(
                db, [](const auto&, const auto&) { return lv::printing::Answer::DidNotComeOut; });
            std::printf("done %d %d\n", settled.recorded, settled.released);
            std::fflush(stdout);
            ::pause();
            return 0;
        }
        lv::report::ReportRun run;
        QString mode;
        if (reprint) {
            lv::reprint::ReprintRequest request;
            request.network = QStringLiteral("MTN");
            request.batch = QStringLiteral("B1");
            request.paperType = QStringLiteral("Plain Paper (10/page)");
            request.lastPrintedText = QStringLiteral("30");
            lv::reprint::ReprintRun prepared = lv::reprint::PrepareReprintRun(db, request);
            if (prepared.refusal) return Fail(prepared.refusal->text);
            run = std::move(prepared.run);
            mode = prepared.printMode;
        } else {
            lv::printing::PrintCommand command;
            command.paperType = QStringLiteral("Plain Paper (10/page)");
            command.printAll = true;
            command.fromText = QStringLiteral("1");
            command.toText = QStringLiteral("10");
            command.quantityLeftText = QStringLiteral("30");
            lv::printing::PreparedRun prepared = lv::printing::PreparePrintRun(db, command, QStringLiteral("MTN"));
            if (prepared.refusal) return Fail(prepared.refusal->text);
            run = std::move(prepared.run);
            mode = prepared.printMode;
        }
        lv::OutputWindow out(run, mode, db, user);
        if (reprint) out.setReprintMark(lv::kReprintMark);
        out.Proceed();
        std::printf("done %d %d\n", int(out.outcome()), out.recorded());
        std::fflush(stdout);
    } catch (const lv::DbError& e) {
        return Fail(e.description());
    }
    // Waits to be killed, as a copy of the program carries on after a run.
    ::pause();
    return 0;
}
