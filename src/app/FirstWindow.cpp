#include "app/FirstWindow.h"

#include "app/splashh.h"

namespace lv {

void ShowFirstWindow() { ShowSplash(); }

}  // namespace lv
