#include "app/frmLd.h"

#include "platform/Twips.h"

namespace lv {

frmLd::frmLd(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLd"));
    setWindowTitle(QStringLiteral("d"));
    resize(TwipsToPixels(180), TwipsToPixels(195));
}

void frmLd::Form_Load()
{
    // No skin engine: loading and applying the skin are no-ops.
    hide();
}

}  // namespace lv
