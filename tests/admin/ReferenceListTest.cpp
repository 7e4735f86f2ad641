/*
 * Checks the reference list built from LoadedPin, both through ReferenceListWindow and through
 * ReferenceLines directly. Each line holds index, network, denomination, load time, printed by and
 * reprinted by. A batch with both printed and unprinted rows gives a line for each.
 */
#include "AdminFixture.h"
#include "admin/ReferenceListWindow.h"
#include "admin/ReferenceList.h"

#include <QTreeWidget>

namespace lv::test {
namespace {

class ReferenceListTest : public AdminFixture {};

TEST_F(ReferenceListTest, AnEmptyTableGivesAnEmptyList)
{
    admin::ReferenceListWindow w(session());
    w.Form_Activate();
    // With no stock the tree is empty and no message is raised.
    EXPECT_EQ(w.lv->topLevelItemCount(), 0);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ReferenceListTest, OneLinePerReferenceAndStatusFromItsFirstRow)
{
    LoadStock(QStringLiteral("MTNN"), QStringLiteral("T-1"), 1, 6, QStringLiteral("200"));
    Print(QStringLiteral("MTNN"), QStringLiteral("T-1"), Numbers(1, 2));
    // Sets a reprinter on the two printed T-1 rows only.
    db().exec(QStringLiteral("UPDATE LoadedPin SET rprintedby = 'Ada' WHERE indexrt = 'T-1' AND pstatus = 'Printed'"));
    LoadStock(QStringLiteral("ETISALAT"), QStringLiteral("E1"), 1, 3);
    // Only LoadedPin counts: a load flushed from it does not show.
    LoadStock(QStringLiteral("GLO"), QStringLiteral("G1"), 1, 3);
    db().exec(QStringLiteral("DELETE FROM LoadedPin WHERE indexrt = 'G1'"));
    admin::ReferenceListWindow w(session());
    w.Form_Activate();
    QStringList lines;
    for (int i = 0; i < w.lv->topLevelItemCount(); ++i) {
        QStringList cells;
        // Six columns, joined with | so all lines compare at once.
        for (int c = 0; c < 6; ++c) cells << w.lv->topLevelItem(i)->text(c);
        lines << cells.join(QLatin1Char('|'));
    }
    // T-1 gives two lines. Its printed rows carry the printing session user and the reprinter; its
    // unprinted rows carry the Not Printed texts.
    EXPECT_EQ(lines, QStringList({"T-1|MTNN|N200|05/03/2024 - 10:11:12 AM|ZAV|Ada",
                                  "T-1|MTNN|N200|05/03/2024 - 10:11:12 AM|Not Printed|Not Reprinted",
                                  "E1|ETISALAT|N100|05/03/2024 - 10:11:12 AM|Not Printed|Not Reprinted"}));
}

TEST_F(ReferenceListTest, AnotherStatusLeavesPrintedByEmpty)
{
    LoadStock(QStringLiteral("MTN"), QStringLiteral("B1"), 1, 2);
    // A status other than printed or unprinted leaves printedBy empty rather than showing a Not
    // Printed text.
    db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Held'"));
    const auto lines = admin::ReferenceLines(db());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].printedBy, "");
}

}  // namespace
}  // namespace lv::test
