#include "app/SkinHolder.h"

#include "platform/Twips.h"

namespace lv {

SkinHolder::SkinHolder(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLd"));
    setWindowTitle(QStringLiteral("d"));
    resize(TwipsToPixels(180), TwipsToPixels(195));
}

void SkinHolder::Form_Load()
{
    // No skin engine: loading and applying the skin are no-ops.
    hide();
}

}  // namespace lv
