/*
 * Holds the paper table, built on first use and shared by reference for the rest of the run, and
 * the range checks built on it: UnitQuantity gives a range's count, BreaksPrintUnit tests that
 * count against a paper's unit, and PrintUnitRefusal words the refusal. Name lookups walk the
 * table in list order, and PaperTypeForUnit falls back to its first entry, whose unit of 2 is
 * never waived.
 */
#include "printing/PaperTypes.h"

#include "platform/Rounding.h"
#include "platform/TextValue.h"
#include "vouchers/VoucherSchema.h"

#include <cmath>

namespace lv::printing {

const std::vector<PaperType>& PaperTypes()
{
    // A function static, so the lambda runs once under the language's guarded initialization, and
    // the references handed out stay valid.
    static const std::vector<PaperType> types = [] {
        // Two, three and four vouchers a row.
        const QString pin = VoucherTables().at(0).name;
        // VoucherTables() must hold at least three tables; at() throws otherwise.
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
        // The refusals of a quantity out of units of 2, 3 and 4.
        const QString in2 = QStringLiteral(
            "Vouchers can only be printed in units of (2) to avoid paper wastage! Increase value by 1 to make %1 "
            "vouchers.");
        const QString in3 = QStringLiteral(
            "The 33 Pages option only allows vouchers to be printed in units of (3)! Increase value to make %1 "
            "vouchers.");
        const QString in4 = QStringLiteral(
            "The 52 Pages option only allow vouchers to be printed in units of four (4)! Increase value to make it %1 "
            "vouchers.");
        // Only the 33 and 52 pages waive their unit and tick PRINT ALL; each customized paper
        // shares the table and layouts of its plain twin.
        return std::vector<PaperType>{
            {QStringLiteral("Plain Paper (10/page)"), 10, 2, pin, user, user2, ten, false, 2, false, in2, false},
            {QStringLiteral("Plain Paper (20/page)"), 20, 2, pin, rpt, rpt2, two, false, 2, false, in2, false},
            {QStringLiteral("Plain Paper (33/page)"), 33, 3, suppl, u50, u50, three, false, 3, true, in3, true},
            {QStringLiteral("Plain Paper (40/page)"), 40, 2, pin, u40, u40r, two, false, 2, false, in2, false},
            {QStringLiteral("Plain Paper (52/page)"), 52, 4, suppl2, u50r, u50r, four, false, 4, true, in4, true},
            {QStringLiteral("Customized Paper (10/page)"), 10, 2, pin, user, user2, ten, true, 2, false, in2, false},
            {QStringLiteral("Customized Paper (20/page)"), 20, 2, pin, rpt, rpt2, two, true, 2, false, in2, false},
            {QStringLiteral("Customized Paper (40/page)"), 40, 2, pin, u40, u40r, two, true, 2, false, in2, false},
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

const PaperType& PaperTypeForUnit(const QString& name)
{
    const PaperType* paper = FindPaperType(name);
    return paper ? *paper : PaperTypes().front();
}

double UnitQuantity(RangeCount count, double from, double to)
{
    const double q = to - from + 1;
    // For example, From 1.5 and To 4 give 3.5: the printing window counts 4, while the re-printing
    // window keeps 3.5.
    return count == RangeCount::Printing ? RoundHalfEven(q) : q;
}

bool BreaksPrintUnit(const PaperType& paper, double q, const std::function<double()>& stock)
{
    if (paper.unitWaivable) {
        const double left = stock();
        // For example, q 10 with 10 left, or any q with 1 left, is waived; q 7 with 20 left on a
        // unit of 3 breaks it, since 7 mod 3 is 1.
        if (!(q < left && left > 1)) return false;
    }
    return std::fmod(q, paper.printUnit) != 0;
}

QString PrintUnitRefusal(const PaperType& paper, double q)
{
    const double unit = paper.printUnit;
    // For example, unit 3 and q 7 suggest 7 + 3 - 1 = 9; unit 2 and q 5 suggest 6.
    const double suggested = paper.unitWaivable ? q + unit - std::fmod(q, unit) : q + 1;
    return paper.unitRefusal.arg(NumberText(suggested));
}

}  // namespace lv::printing
