#pragma once
// The paper types the printing and re-printing windows offer, and what each
// one prints on.
#include <QString>
#include <QStringList>
#include <vector>

namespace lv::printing {

struct PaperType {
    QString name;          // exactly as the paper lists show it
    int cardsPerPage = 0;  // on every paper: A4, Letter or another
    int cardsPerRow = 0;   // voucher slots of one table row
    int rowsPerPage = 0;
    QString table;              // voucher table a run selects from
    QString layoutAll;          // card layout of PRINT ALL / RE-PRINT ALL
    QString layoutRange;        // card layout of PRINT RANGE
    QStringList companyLabels;  // one per card, card 1 first
    int printUnit = 0;          // step a range quantity must respect
    bool customized = false;    // pre-printed stock

    const QString& layoutFor(bool range) const { return range ? layoutRange : layoutAll; }
};

// The eight paper types, in the order the paper lists offer them.
const std::vector<PaperType>& PaperTypes();
QStringList PaperTypeNames();
// By exact, case-sensitive name; nullptr for any other text.
const PaperType* FindPaperType(const QString& name);

}  // namespace lv::printing
