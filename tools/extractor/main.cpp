// larkvane-extractor: the bulk PIN extractor, a window of its own that no
// other window opens; closing it ends the program.
#include "extract/ExtractorWindow.h"
#include "extract/PrivateFiles.h"
#include "extract/Stock.h"
#include "platform/QtInteraction.h"
#include "platform/report/Fonts.h"
#include "ui/ProgramIcon.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkvane"));
    lv::SetProgramIcon();
    lv::report::InstallFontSubstitutes();
    lv::QtInteraction ui;
    lv::SetInteraction(&ui);

    const lv::extract::Stock stock = lv::extract::Stock::Default();
    QString error;
    const QString folder = stock.folder();
    if (const auto problem = stock.problem()) {
        // The window still opens: its buttons say the same until it is put right.
        lv::Msg(problem->text, lv::MsgIcon::Critical, QStringLiteral("Larkvane"));
    } else if (!lv::extract::MakeFolder(folder, error)) {
        lv::Msg(QStringLiteral("The extractor's folder %1 cannot be made: %2").arg(folder, error),
                lv::MsgIcon::Critical, QStringLiteral("Larkvane"));
        return 1;
    } else {
        // A run stopped half-way is finished or undone before the stock is shown.
        const lv::extract::Settlement settled = stock.settleOnStart();
        if (!settled.note().isEmpty()) lv::Msg(settled.note(), lv::MsgIcon::Information, QStringLiteral("Larkvane"));
        if (settled.failure) lv::Msg(settled.failure->text, lv::MsgIcon::Critical, QStringLiteral("Larkvane"));
    }
    lv::ExtractorWindow window(stock);
    window.show();
    return app.exec();
}
