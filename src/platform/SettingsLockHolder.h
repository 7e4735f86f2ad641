#pragma once
// Who keeps the settings lock, as the system names it, for the window that
// says what the end of the program waits for.
#include <QString>

namespace lv::Settings::detail {

// The program that holds the OS lock on `path`, as the system names it
// ("flock (process 4242)"); empty when the system does not say.
QString LockHolder(const QString& path);

}  // namespace lv::Settings::detail
