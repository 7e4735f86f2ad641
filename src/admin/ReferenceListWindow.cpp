/*
 * Shows the reference list as a read-only, six-column tree. ShowReferenceListWindow builds the
 * window, fills it once through Form_Activate, then runs it modally. Form_Activate turns each line
 * from ReferenceLines into one row, with columns in header order from reference to re-printed by.
 * A database failure leaves the tree empty.
 */
#include "admin/ReferenceListWindow.h"

#include "admin/AdminWindows.h"
#include "admin/ReferenceList.h"
#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Interaction.h"

#include <QStyle>
#include <QTreeWidget>

namespace lv::admin {

namespace {
const QString kCaption = QStringLiteral("Reference List");
}

ReferenceListWindow::ReferenceListWindow(Session session, QWidget* parent)
    : QDialog(parent), session_(std::move(session))
{
    setObjectName(QStringLiteral("LIndex"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(8280), TwipsToPixels(3840));
    WhiteBackground(this);

    lv = NamedChild<QTreeWidget>(this, QStringLiteral("lv"), 120, 240, 8055, 3015);
    lv->setFont(Face("Trebuchet MS", 9.75));
    lv->setRootIsDecorated(false);
    lv->setUniformRowHeights(true);
    // Rows cannot be selected; they are only for reading, and no handler uses a chosen row.
    lv->setSelectionMode(QAbstractItemView::NoSelection);
    lv->setHeaderLabels({QStringLiteral("Reference"), QStringLiteral("Network"), QStringLiteral("Denomination"),
                         QStringLiteral("Date Loaded"), QStringLiteral("Printed By"), QStringLiteral("Re-printed By")});
    // One width per header label, in the same order as the labels.
    const int widths[] = {1440, 1440, 1440, 2440, 1640, 1640};
    for (int c = 0; c < 6; ++c) lv->setColumnWidth(c, TwipsToPixels(widths[c]));

    kvbutton2 = NamedButton(this, "kvbutton2", "&Close", TwipsRect(7200, 3360, 975, 375), Face("Tahoma", 8.25, true));
    connect(kvbutton2, &KvButton::Click, this, [this] { kvbutton2_Click(); });
}

void ReferenceListWindow::Form_Activate()
{
    // The tree is cleared before the query, so a failure leaves an empty list rather than rows
    // from an earlier fill.
    lv->clear();
    std::vector<ReferenceLine> lines;
    try {
        lines = ReferenceLines(*session_.database());
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
        return;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    // Items are collected first and added in one call; addTopLevelItems gives the tree ownership
    // of them.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(lines.size()));
    for (const ReferenceLine& l : lines) {
        auto* item = new QTreeWidgetItem(
            QStringList{l.reference, l.network, l.denomination, l.dateLoaded, l.printedBy, l.reprintedBy});
        item->setIcon(0, icon);
        items << item;
    }
    lv->addTopLevelItems(items);
}

void ReferenceListWindow::kvbutton2_Click() { reject(); }

void ShowReferenceListWindow(QWidget* parent, const Session& session)
{
    ReferenceListWindow window(session, parent);
    // The list is filled before exec, so it is complete when the dialog first shows.
    window.Form_Activate();
    window.exec();
}

}  // namespace lv::admin
