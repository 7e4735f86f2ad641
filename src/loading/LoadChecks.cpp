/*
 * Checks what a loading window holds before a load run and builds the texts that run shows.
 * FirstLoadRefusal looks only at the LoadInputs it is given and stops at the first failed check,
 * so the order of its checks decides which field gets focus. IndexInUseText, IndexOfOpenRunText
 * and UnprintedStockText each fill one fixed sentence. LoadCompletionText and NothingLoadedText
 * both end with PassedOverText. NothingLoadedText reads a LoadTally and picks one reason, testing
 * the tally's counts from the earliest stage of the load to the latest.
 */
#include "loading/LoadChecks.h"

#include "platform/TextValue.h"

namespace lv {

namespace {
// Only the refusals built through the refuse lambda carry this title; the LoadRefusal values built
// directly leave the title out.
const QString kTitle = QStringLiteral("Larkvane");
}

std::optional<LoadRefusal> FirstLoadRefusal(const LoadInputs& in)
{
    // Titled "Larkvane"; the range and mode refusals take the window's caption.
    auto refuse = [](const QString& text, LoadField focus, bool selectAll = false) {
        return LoadRefusal{text, MsgIcon::Exclamation, focus, selectAll, kTitle};
    };
    // This is checked first, so a finished run asks for Refresh before any other field is looked
    // at.
    if (!in.animationVisible)
        return refuse(QStringLiteral("You need to Refresh to load new PINs."), LoadField::Refresh);
    const QString path = in.path.trimmed();
    // The placeholder the picker shows counts as no file chosen, just like a blank path.
    if (path.isEmpty() || path == kPathPlaceholder)
        return refuse(QStringLiteral("Select Decrypted PIN file."), LoadField::File);
    if (!in.networkChosen)
        return refuse(QStringLiteral("Select Network for which PIN is to be Loaded."), LoadField::None);
    if (in.index.isEmpty()) return refuse(QStringLiteral("Enter Index No. for PIN"), LoadField::Index);
    // Both ends go through NumericValue, so "10" to "5" is refused and its end field is selected.
    // This is tested only in LOAD RANGE, so stale range fields do not block LOAD ALL.
    if (in.loadRange && NumericValue(in.from) > NumericValue(in.to))
        return LoadRefusal{QStringLiteral("Invalid input! Increase value."), MsgIcon::Exclamation, LoadField::RangeEnd,
                           true};
    // Dealers' PIN files come as .txt and as .csv; both are lines of text.
    const QString ending = in.path.right(4).toUpper();
    // The last four characters are upper-cased, so "prices.Csv" passes while "pins.text" and
    // "a.tx" do not.
    if (ending != QLatin1String(".TXT") && ending != QLatin1String(".CSV"))
        return refuse(QStringLiteral("Invalid file format selected."), LoadField::File);
    // This is reached only when neither quantity box is ticked.
    if (!in.loadAll && !in.loadRange)
        return LoadRefusal{QStringLiteral("Select Quantity to Load [LOAD ALL/LOAD RANGE]."), MsgIcon::Exclamation,
                           LoadField::Mode};
    return std::nullopt;
}

QString IndexInUseText(const QString& index)
{
    // The index is shown upper-cased, whatever case was typed.
    return QStringLiteral("Index Number: ") + index.toUpper() +
           QStringLiteral(" is already in use! Try another Index No.");
}

QString IndexOfOpenRunText(const QString& index)
{
    return QStringLiteral("Index Number: ") + index.toUpper() +
           QStringLiteral(
               " names vouchers of a print run not yet settled, flushed since. Try another Index No., or load again "
               "once the run is settled: the printing window settles it when it opens, asking what it cannot know.");
}

QString UnprintedStockText(const QString& network)
{
    return QStringLiteral("You are not allowed to load more ") + network +
           QStringLiteral(" Vouchers! You need to print remaining unprinted ") + network + QStringLiteral(" vouchers.");
}

QString PassedOverText(qint64 passedOver, const std::vector<PassedOverLine>& named)
{
    QString text = QStringLiteral("Lines passed over: ") + QString::number(passedOver);
    // Each named line gets its own CRLF-led, indented line, in the order the tally holds them.
    for (const PassedOverLine& l : named)
        text += QStringLiteral("\r\n   line ") + QString::number(l.line) + QStringLiteral(": ") + l.why;
    // With 5 passed over and 3 named, this adds "and 2 more". When none is named, no tail is
    // added, and the count above stands alone.
    if (!named.empty() && passedOver > qint64(named.size()))
        text += QStringLiteral("\r\n   and ") + QString::number(passedOver - qint64(named.size())) +
                QStringLiteral(" more");
    return text;
}

QString LoadCompletionText(const QString& net, qint64 unitsLoaded, const QString& loaddenom, qint64 passedOver,
                           qint64 alreadyLoaded, const std::vector<PassedOverLine>& named)
{
    // The denomination goes through NumericValue and then NumberText, so it is printed as a number
    // after "N".
    return net + QStringLiteral(" PINs loaded successfully.\r\n\r\nUnits Loaded: ") + QString::number(unitsLoaded) +
           QStringLiteral("\r\nDenomination: N") + NumberText(NumericValue(loaddenom)) + QStringLiteral("\r\n") +
           PassedOverText(passedOver, named) + QStringLiteral("\r\nAlready loaded: ") +
           QString::number(alreadyLoaded);
}

namespace {

// "in batch A1", "in batch A1, printed and flushed since", "in more than one batch".
QString HeldWhere(const LoadTally& tally)
{
    // Two holders mean several batches, so none is named.
    if (tally.holders.size() > 1) return QStringLiteral(", in more than one batch");
    if (tally.holders.isEmpty()) return QString();
    return QStringLiteral(", in batch ") + tally.holders.front() +
           (tally.holderFlushed ? QStringLiteral(", printed and flushed since") : QString());
}

// "AIRTEL", "9MOBILE or STARCOMMS".
QString EitherOf(const QStringList& names)
{
    // {} gives "", {"AIRTEL"} gives "AIRTEL", and {"9MOBILE","STARCOMMS","X"} gives "9MOBILE,
    // STARCOMMS or X".
    if (names.size() < 2) return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.back();
}

}  // namespace

QString NothingLoadedText(const QString& net, const LoadTally& tally, bool range, qint64 from, qint64 to)
{
    const QString head = QStringLiteral("No ") + net + QStringLiteral(" PINs were loaded: ");
    const QString counts = PassedOverText(tally.passedOver, tally.firstPassedOver) +
                           QStringLiteral("\r\nAlready loaded: ") + QString::number(tally.alreadyLoaded);
    // No unit fits the layout. This is checked before range and duplicates, because later counts
    // are all zero then. The already-loaded count is left out of this text.
    if (tally.loadcount == 0) {
        QString text = head + QStringLiteral("no line of the file fits the ") + net +
                       QStringLiteral(" layout (a PIN and a serial of digits, each whole and at the length of ") + net +
                       QStringLiteral("'s cards, in its place).\r\n\r\n") +
                       PassedOverText(tally.passedOver, tally.firstPassedOver) + QStringLiteral("\r\n\r\n");
        // The suggested network is named twice: once as what the file holds and once as what to
        // load it as.
        if (!tally.seemsOf.isEmpty())
            return text + QStringLiteral("The file seems to hold ") + EitherOf(tally.seemsOf) +
                   QStringLiteral(" PINs: load it as ") + EitherOf(tally.seemsOf) + QStringLiteral(".");
        return text + QStringLiteral("Check that the file is of the network chosen.");
    }
    // This is reached only when some vouchers fit but the range chosen leaves none of them.
    if (range && tally.inRange == 0)
        return head + QStringLiteral("the file holds ") + QString::number(tally.loadcount) +
               QStringLiteral(" vouchers, none numbered from ") + QString::number(from) + QStringLiteral(" to ") +
               QString::number(to) + QStringLiteral(".");
    // Vouchers were in range, yet none was handed to the tables, so each one was passed over as
    // loaded before.
    if (tally.packed == 0) {
        const QString which = range ? QStringLiteral("numbered from ") + QString::number(from) +
                                          QStringLiteral(" to ") + QString::number(to)
                                    : QStringLiteral("of the file");
        // Said as it is: the PINs, or only their serials, were loaded before.
        QString what;
        // No voucher matched by serial alone, so every match was by PIN. The next branch covers
        // matches by serial alone, and the last covers a mix of both.
        if (tally.loadedBeforeBySerial == 0)
            what = QStringLiteral("every PIN ") + which + QStringLiteral(" was loaded before") + HeldWhere(tally) +
                   QStringLiteral(".\r\n\r\nA PIN is stored once: one that is in the database, printed or not, or "
                                  "was printed from it, is never loaded again.");
        else if (tally.loadedBeforeByPin == 0)
            what = QStringLiteral("the PINs ") + which +
                   QStringLiteral(" are new, but every serial of them was loaded before with another PIN") +
                   HeldWhere(tally) +
                   QStringLiteral(".\r\n\r\nA serial is stored once in its network: one that is in the database, "
                                  "printed or not, or was printed from it, is never loaded again with another PIN. "
                                  "Ask the dealer whether the file is right.");
        else
            what = QStringLiteral("every voucher ") + which + QStringLiteral(" was loaded before") +
                   HeldWhere(tally) + QStringLiteral(": ") + QString::number(tally.loadedBeforeByPin) +
                   QStringLiteral(" by its PIN, ") + QString::number(tally.loadedBeforeBySerial) +
                   QStringLiteral(
                       " by its serial alone (with another PIN).\r\n\r\nA PIN is stored once, and a serial once in "
                       "its network: one that is in the database, printed or not, or was printed from it, is never "
                       "loaded again.");
        return head + what + QStringLiteral("\r\n\r\n") + counts;
    }
    // Some vouchers were handed over, yet the caller reports nothing stored, so the database
    // turned down each one.
    return head + QStringLiteral("the database refused every voucher of the file.\r\n\r\n") + counts;
}

}  // namespace lv
