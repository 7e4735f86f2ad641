#include "platform/report/ReportModel.h"

namespace lv::report {

namespace {
template <class L>
auto* findControl(L& layout, const QString& name)
{
    for (auto* band : {&layout.pageHeader, &layout.detail, &layout.pageFooter})
        for (auto& c : band->controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return static_cast<decltype(&layout.detail.controls.front())>(nullptr);
}
}  // namespace

Control* Layout::control(const QString& name) { return findControl(*this, name); }
const Control* Layout::control(const QString& name) const { return findControl(*this, name); }

Band* Layout::section(const QString& name)
{
    for (auto* band : {&pageHeader, &detail, &pageFooter})
        if (band->name.compare(name, Qt::CaseInsensitive) == 0) return band;
    return nullptr;
}

QString ExportFileName(const ReportRun& run, const QDate& day)
{
    QStringList parts;
    const auto first = [&](const char* column) {
        const QString name = QString::fromLatin1(column);
        return run.rows.size() > 0 && run.rows.hasColumn(name) ? run.rows.text(0, name).trimmed() : QString();
    };
    const QString network = first("tnetwork");
    const QString batch = first("indexrt");
    if (network.isEmpty() && batch.isEmpty()) parts << run.layout.name;
    if (!network.isEmpty())
        parts << (network.compare(QLatin1String("ETISALAT"), Qt::CaseInsensitive) == 0 ? QStringLiteral("9MOBILE")
                                                                                       : network);
    if (!batch.isEmpty()) parts << batch;
    parts << day.toString(QStringLiteral("yyyy-MM-dd"));
    QString name = parts.join(QLatin1Char(' '));
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

}  // namespace lv::report
