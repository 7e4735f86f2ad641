#pragma once
// The system's own words for a failure it numbered (errno), as the operator
// is shown them.
#include <QString>

namespace lv {

// The description of `err` in the system's language; for 0, a failure that
// left no number, that of EIO. Safe from any thread.
QString SystemText(int err);

}  // namespace lv
