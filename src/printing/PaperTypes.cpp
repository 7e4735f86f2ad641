#include "printing/PaperTypes.h"

#include "vouchers/VoucherSchema.h"

namespace lv::printing {

const std::vector<PaperType>& PaperTypes()
{
    static const std::vector<PaperType> types = [] {
        // Two, three and four vouchers a row.
        const QString pin = VoucherTables().at(0).name;
        const QString suppl = VoucherTables().at(1).name;
        const QString suppl2 = VoucherTables().at(2).name;
        const QStringList two = {QStringLiteral("Label1"), QStringLiteral("Labela")};
        const QStringList ten = {QStringLiteral("Label1"), QStringLiteral("Label7")};
        const QStringList three = two + QStringList{QStringLiteral("Labelb")};
        const QStringList four = three + QStringList{QStringLiteral("Labelc")};
        const QString user = QStringLiteral("DUser"), user2 = QStringLiteral("DUser2");
        const QString rpt = QStringLiteral("DUserRpt"), rpt2 = QStringLiteral("DUserRpt2");
        const QString u40 = QStringLiteral("DUser40"), u40r = QStringLiteral("DUser40R");
        const QString u50 = QStringLiteral("DUser50"), u50r = QStringLiteral("DUser50R");
        return std::vector<PaperType>{
            {QStringLiteral("Plain Paper (10/page)"), 10, 2, 5, pin, user, user2, ten, 2, false},
            {QStringLiteral("Plain Paper (20/page)"), 20, 2, 10, pin, rpt, rpt2, two, 2, false},
            {QStringLiteral("Plain Paper (33/page)"), 33, 3, 11, suppl, u50, u50, three, 3, false},
            {QStringLiteral("Plain Paper (40/page)"), 40, 2, 20, pin, u40, u40r, two, 2, false},
            {QStringLiteral("Plain Paper (52/page)"), 52, 4, 13, suppl2, u50r, u50r, four, 4, false},
            {QStringLiteral("Customized Paper (10/page)"), 10, 2, 5, pin, user, user2, ten, 2, true},
            {QStringLiteral("Customized Paper (20/page)"), 20, 2, 10, pin, rpt, rpt2, two, 2, true},
            {QStringLiteral("Customized Paper (40/page)"), 40, 2, 20, pin, u40, u40r, two, 2, true},
        };
    }();
    return types;
}

QStringList PaperTypeNames()
{
    QStringList names;
    for (const auto& t : PaperTypes()) names << t.name;
    return names;
}

const PaperType* FindPaperType(const QString& name)
{
    for (const auto& t : PaperTypes())
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace lv::printing
