#include "loading/LoadChecks.h"

#include "platform/TextValue.h"

namespace lv {

namespace {
const QString kTitle = QStringLiteral("Larkvane");
}

std::optional<LoadRefusal> FirstLoadRefusal(const LoadInputs& in)
{
    if (!in.animationVisible)
        return LoadRefusal{LoadCheck::NeedsRefresh, QStringLiteral("You need to Refresh to load new PINs."), kTitle};
    const QString path = in.path.trimmed();
    if (path.isEmpty() || path == kPathPlaceholder)
        return LoadRefusal{LoadCheck::NoFile, QStringLiteral("Select Decrypted PIN file."), kTitle};
    if (!in.networkChosen)
        return LoadRefusal{LoadCheck::NoNetwork, QStringLiteral("Select Network for which PIN is to be Loaded."),
                             kTitle};
    if (in.index.isEmpty())
        return LoadRefusal{LoadCheck::NoIndex, QStringLiteral("Enter Index No. for PIN"), kTitle};
    if (in.loadRange && NumericValue(in.from) > NumericValue(in.to))
        return LoadRefusal{LoadCheck::BadRange, QStringLiteral("Invalid input! Increase value."), in.caption};
    // Dealers' PIN files come as .txt and as .csv; both are lines of text.
    const QString ending = in.path.right(4).toUpper();
    if (ending != QLatin1String(".TXT") && ending != QLatin1String(".CSV"))
        return LoadRefusal{LoadCheck::BadFormat, QStringLiteral("Invalid file format selected."), kTitle};
    if (!in.loadAll && !in.loadRange)
        return LoadRefusal{LoadCheck::NoMode, QStringLiteral("Select Quantity to Load [LOAD ALL/LOAD RANGE]."),
                             in.caption};
    return std::nullopt;
}

QString IndexInUseText(const QString& index)
{
    return QStringLiteral("Index Number: ") + index.toUpper() + QStringLiteral(" is already in use! Try another Index No.");
}

QString UnprintedStockText(const QString& network)
{
    return QStringLiteral("You are not allowed to load more ") + network +
           QStringLiteral(" Vouchers! You need to print remaining unprinted ") + network + QStringLiteral(" vouchers.");
}

QString LoadCompletionText(const QString& net, qint64 unitsLoaded, const QString& loaddenom)
{
    return net + QStringLiteral(" PINs loaded successfully.\r\n\r\nUnits Loaded: ") + QString::number(unitsLoaded) +
           QStringLiteral("\r\nDenomination: N") + NumberText(NumericValue(loaddenom));
}

}  // namespace lv
