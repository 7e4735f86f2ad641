#include "reprint/ReprintCommand.h"

namespace lv::reprint {

QStringList ReprintPaperTypeNames()
{
    return {QStringLiteral("Plain Paper (10/page)"),      QStringLiteral("Plain Paper (20/page)"),
            QStringLiteral("Plain Paper (33/page)"),      QStringLiteral("Plain Paper (40/page)"),
            QStringLiteral("Plain Paper (52/page)"),      QStringLiteral("Customized Paper (10/page)"),
            QStringLiteral("Customized Paper (20/page)"), QStringLiteral("Customized Paper (40/page)")};
}

}  // namespace lv::reprint
