#pragma once

namespace lv {

// Shows the first window after the connection is open and the skin window is
// loaded.
void ShowFirstWindow();

}  // namespace lv
