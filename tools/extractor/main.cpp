// larkvane-extractor: the bulk PIN extractor, a window of its own that no
// other window opens; closing it ends the program.
#include "extract/FrmPins.h"
#include "extract/HandOff.h"
#include "extract/PrivateFiles.h"
#include "platform/QtInteraction.h"
#include "platform/report/Fonts.h"
#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkvane"));
    lv::SetProgramIcon();
    lv::report::InstallFontSubstitutes();
    lv::QtInteraction ui;
    lv::SetInteraction(&ui);

    const lv::extract::ExtractorPlaces places = lv::extract::DefaultPlaces();
    QString error;
    const QString folder = QFileInfo(places.staging).absolutePath();
    if (const auto problem = lv::extract::PlacesProblem(places)) {
        // The window still opens: its buttons say the same until it is put right.
        lv::Msg(problem->text, lv::MsgIcon::Critical, QStringLiteral("Larkvane"));
    } else if (!lv::extract::MakeFolder(folder, error)) {
        lv::Msg(QStringLiteral("The extractor's folder %1 cannot be made: %2").arg(folder, error),
                lv::MsgIcon::Critical, QStringLiteral("Larkvane"));
        return 1;
    } else {
        // A run stopped half-way is finished or undone before the stock is shown.
        const lv::extract::Settlement settled = lv::extract::SettleOnStart(places);
        if (!settled.note().isEmpty()) lv::Msg(settled.note(), lv::MsgIcon::Information, QStringLiteral("Larkvane"));
        if (settled.failure) lv::Msg(settled.failure->text, lv::MsgIcon::Critical, QStringLiteral("Larkvane"));
    }
    lv::FrmPins window(places);
    window.show();
    return app.exec();
}
