#pragma once
// The administration windows as the main window opens them: each receives
// the session it works for, shows modally and returns once it has closed.
// Windows that only an administrator may use refuse anyone else themselves.
#include "session/Session.h"

#include <QString>

class QWidget;

namespace lv::admin {

// Shows the refusal that a window is for administrators only, titled
// `caption`, when the session's member of staff is none; true when it did.
bool RefusedToNonAdministrator(const Session& session, const QString& caption, QWidget* parent);

// NewStaffWindow: "New Staff" when `presetUser` is empty; otherwise "Change
// Password" for the logged-in user, with the name shown in a disabled box.
void ShowStaffWindow(QWidget* parent, const Session& session, const QString& presetUser);
// UsersWindow ("Delete Staff").
void ShowUsersWindow(QWidget* parent, const Session& session);
// FlushWindow: `mode` "Loaded" or "Printed" and the heading the window shows.
void ShowFlushWindow(QWidget* parent, const Session& session, const QString& mode, const QString& heading);
// ReferenceListWindow ("List of Index").
void ShowReferenceListWindow(QWidget* parent, const Session& session);
// CompanySettingsWindow ("Company Settings").
void ShowCompanyWindow(QWidget* parent, const Session& session);

}  // namespace lv::admin
