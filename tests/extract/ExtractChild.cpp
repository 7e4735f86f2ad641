// extract_child: one step of the extractor in a process of its own, so a
// test can kill it at any system call and look at what it left.
//   extract_child <folder> <extract folder> start
//   extract_child <folder> <extract folder> extract <MTN|AIRTEL|GLO|9MOBILE> <amount> <quantity> <start> <business>
//   extract_child <folder> <extract folder> convert <bulk file> <business>
// The stock, the work file and the record live in <folder>. With "-" for
// the extract folder, <folder> is the program's folder and the places are
// the ones its larkvane.ini gives, remembered there as the extractor does.
// Exit 0 when the step did its work, 2 when it refused (the text on
// standard output).
#include "extract/Stock.h"
#include "extract/BulkConversion.h"
#include "extract/Extraction.h"
#include "extract/PendingMoves.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

using namespace lv::extract;

namespace {

int report(const std::optional<Refusal>& refusal, const QString& done)
{
    std::printf("%s\n", (refusal ? refusal->text : done).toLocal8Bit().constData());
    return refusal ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: extract_child <folder> <extract folder> start|extract|convert ...\n");
        return 1;
    }
    ExtractorPlaces places;
    if (args[2] == QStringLiteral("-")) {
        lv::SetProgramFolder(args[1]);
        places = DefaultPlaces();
    } else {
        places.staging = args[1] + QStringLiteral("/aPins.txt");
        places.work = args[1] + QStringLiteral("/mPins.txt");
        places.extracted = args[1] + QStringLiteral("/aPins.extracted");
        places.baseFolder = args[2];
    }
    const QString step = args[3];
    if (step == QStringLiteral("start")) {
        const Settlement s = Stock(places).settleOnStart();
        return report(s.failure, s.note());
    }
    if (step == QStringLiteral("extract") && args.size() == 9) {
        ExtractRequest request;
        const QString network = args[4];
        request.network = network == QStringLiteral("AIRTEL")    ? ExtractNetwork::Airtel
                          : network == QStringLiteral("GLO")     ? ExtractNetwork::Glo
                          : network == QStringLiteral("9MOBILE") ? ExtractNetwork::NineMobile
                                                                 : ExtractNetwork::Mtn;
        request.denomination = args[5];
        request.quantity = args[6].toLongLong();
        request.start = args[7].toLongLong();
        request.business = args[8];
        request.today = QDate(2026, 12, 14);
        const ExtractResult r = Stock(places).extract(request);
        return report(r.refusal, r.message());
    }
    if (step == QStringLiteral("convert") && args.size() == 6) {
        const ConversionResult r = Stock(places).convert(BulkLayout::Csv, args[4], args[5]);
        return report(r.refusal, r.noteWarning.isEmpty() ? r.renamedTo : r.renamedTo + '\n' + r.noteWarning);
    }
    std::fprintf(stderr, "extract_child: unknown step\n");
    return 1;
}
