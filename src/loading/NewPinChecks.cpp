/*
 * Decides the first input refusal of a 17-digit load, in a fixed order, and builds the texts the
 * load shows. The texts are: index in use, unprinted stock, and completion.
 */
#include "loading/NewPinChecks.h"

#include "platform/TextValue.h"

namespace lv {

namespace {
const QString kTitle = QStringLiteral("Larkvane");
}

std::optional<NewPinRefusal> FirstNewPinRefusal(const NewPinInputs& in)
{
    // A hidden animation marks a completed run, so Refresh is needed before another.
    if (!in.animationVisible)
        return NewPinRefusal{NewPinCheck::NeedsRefresh, QStringLiteral("You need to Refresh to load new PINs."), kTitle};
    const QString path = in.path.trimmed();
    // The path is trimmed first, so a path of spaces counts as no file.
    if (path.isEmpty() || path == kPathPlaceholder)
        return NewPinRefusal{NewPinCheck::NoFile, QStringLiteral("Select Decrypted PIN file."), kTitle};
    if (!in.networkChosen)
        return NewPinRefusal{NewPinCheck::NoNetwork, QStringLiteral("Select Network for which PIN is to be Loaded."),
                             kTitle};
    if (in.index.isEmpty())
        return NewPinRefusal{NewPinCheck::NoIndex, QStringLiteral("Enter Index No. for PIN"), kTitle};
    // Checked only when LOAD RANGE is ticked. From 10 to 5 is refused; 5 to 5 passes.
    if (in.loadRange && NumericValue(in.from) > NumericValue(in.to))
        return NewPinRefusal{NewPinCheck::BadRange, QStringLiteral("Invalid input! Increase value."), kNewPinCaption};
    // Case does not matter: "pins.TXT" and "pins.txt" both pass.
    if (in.path.right(4).toUpper() != QLatin1String(".TXT"))
        return NewPinRefusal{NewPinCheck::BadFormat, QStringLiteral("Invalid file format selected."), kTitle};
    // Comes last, after the file checks, when neither box is ticked.
    if (!in.loadAll && !in.loadRange)
        return NewPinRefusal{NewPinCheck::NoMode, QStringLiteral("Select Quantity to Load [LOAD ALL/LOAD RANGE]."),
                             kNewPinCaption};
    return std::nullopt;
}

QString NewPinIndexInUseText(const QString& index)
{
    // The index is shown upper-cased, whatever case was typed.
    return QStringLiteral("Index Number: ") + index.toUpper() + QStringLiteral(" is already in use! Try another Index No.");
}

QString NewPinStockText(const QString& network)
{
    return QStringLiteral("You are not allowed to load more ") + network +
           QStringLiteral(" Vouchers! You need to print remaining unprinted ") + network + QStringLiteral(" vouchers.");
}

QString NewPinCompletionText(const QString& net, qint64 unitsLoaded, const QString& loaddenom)
{
    // Three lines joined by CRLF, with a blank line after the first. The denomination passes
    // through NumericValue and NumberText after "N".
    return net + QStringLiteral(" PINs loaded successfully.\r\n\r\nUnits Loaded: ") + QString::number(unitsLoaded) +
           QStringLiteral("\r\nDenomination: N") + NumberText(NumericValue(loaddenom));
}

}  // namespace lv
