/*
 * Shows the administrators-only refusal, titled with the caption, unless IsAdminDesig accepts the
 * session's designation, and returns true only when it refused.
 */
#include "admin/AdminWindows.h"

#include "platform/Interaction.h"

namespace lv::admin {

bool RefusedToNonAdministrator(const Session& session, const QString& caption, QWidget* parent)
{
    if (IsAdminDesig(session.desig)) return false;
    Msg(QStringLiteral("Operation Denied! Only an administrator can use this window."), MsgIcon::Critical, caption,
        MsgButtons::Ok, parent);
    return true;
}

}  // namespace lv::admin
