#pragma once
// The administration windows as the main window opens them: each receives
// the session it works for, shows modally and returns once it has closed.
// Windows that only an administrator may use refuse anyone else themselves.
#include "admin/AdminSession.h"

#include <QString>

class QWidget;

namespace lv::admin {

// frmcopy1: "New Staff" when `presetUser` is empty; otherwise "Change
// Password" for the logged-in user, with the name shown in a disabled box.
void ShowStaffWindow(QWidget* parent, const AdminSession& session, const QString& presetUser);
// FrmUser ("Delete Staff").
void ShowUsersWindow(QWidget* parent, const AdminSession& session);
// FrmDel: `mode` "Loaded" or "Printed" and the heading the window shows.
void ShowFlushWindow(QWidget* parent, const AdminSession& session, const QString& mode, const QString& heading);
// LIndex ("List of Index").
void ShowReferenceListWindow(QWidget* parent, const AdminSession& session);
// frmfieldutilities ("Company Settings").
void ShowCompanyWindow(QWidget* parent, const AdminSession& session);

}  // namespace lv::admin
