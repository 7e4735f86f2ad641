#pragma once
// The paper types the printing and re-printing windows offer, what each one
// prints on, and the unit a range run on it must respect.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lv::printing {

struct PaperType {
    QString name;          // exactly as the paper lists show it
    int cardsPerPage = 0;  // on every paper: A4, Letter or another; its layouts' rows hold them
    int cardsPerRow = 0;   // voucher slots of one table row
    QString table;              // voucher table a run selects from
    QString layoutAll;          // card layout of PRINT ALL / RE-PRINT ALL
    QString layoutRange;        // card layout of PRINT RANGE
    QStringList companyLabels;  // one per card, card 1 first
    bool customized = false;    // pre-printed stock
    // A range run's quantity is a multiple of it.
    int printUnit = 0;
    // Waived for a run that reaches the whole stock, or when one voucher or
    // none is left (see BreaksPrintUnit); the unit of 2 never is.
    bool unitWaivable = false;
    // The refusal of a quantity that breaks the unit; %1 is the quantity it
    // suggests: the next multiple of a waivable unit, else one voucher more.
    QString unitRefusal;
    // Choosing it in the printing window ticks PRINT ALL; the re-printing
    // window ticks nothing.
    bool choosesPrintAll = false;

    const QString& layoutFor(bool range) const { return range ? layoutRange : layoutAll; }
};

// The eight paper types, in the order the paper lists offer them.
const std::vector<PaperType>& PaperTypes();
QStringList PaperTypeNames();
// By exact, case-sensitive name; nullptr for any other text.
const PaperType* FindPaperType(const QString& name);
// The paper whose unit rule a name is held to: its own, or for a name the
// lists do not offer, the plain unit of 2.
const PaperType& PaperTypeForUnit(const QString& name);

// The two windows hold a range to the unit in their own ways. The printing
// window counts the range in whole vouchers (To - From + 1 to the nearest,
// a half to the even one) and measures the waiver against the stock left to
// print on the paper's own table; the re-printing window takes To - From + 1
// as read and measures against the batch's last printed number.
enum class RangeCount { Printing, Reprinting };
double UnitQuantity(RangeCount count, double from, double to);

// Whether a range run of q vouchers breaks the paper's unit. `stock` is read
// only for a waivable unit: the unit holds while q is below it and it is
// above 1.
bool BreaksPrintUnit(const PaperType& paper, double q, const std::function<double()>& stock);
// The refusal of such a run, suggesting a quantity that keeps the unit.
QString PrintUnitRefusal(const PaperType& paper, double q);

}  // namespace lv::printing
