#include "platform/SystemText.h"

#include <cerrno>
#include <system_error>

namespace lv {

// The generic category reads the text through strerror_r, unlike strerror,
// whose buffer another thread may overwrite.
QString SystemText(int err) { return QString::fromLocal8Bit(std::generic_category().message(err ? err : EIO)); }

}  // namespace lv
