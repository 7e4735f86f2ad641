/*
 * Finds controls and bands of a layout by name, ignoring letter case, and builds an export's file
 * name from a run and a day. Only the page header, detail and page footer bands are searched, in
 * that order, so the first match in that order wins.
 */
#include "platform/report/ReportModel.h"

namespace lv::report {

namespace {
template <class L>
auto* findControl(L& layout, const QString& name)
{
    for (auto* band : {&layout.pageHeader, &layout.detail, &layout.pageFooter})
        for (auto& c : band->controls)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    // The typed null keeps both returns of the deduced type the same: Control* for a mutable
    // layout, const Control* for a const one.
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
    QString name = (run.subject.isEmpty() ? run.layout.name : run.subject) + QLatin1Char(' ') +
                   day.toString(QStringLiteral("yyyy-MM-dd"));
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

}  // namespace lv::report
