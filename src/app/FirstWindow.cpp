/*
 * Showing the first window means showing the splash screen; nothing else happens here.
 */
#include "app/FirstWindow.h"

#include "app/SplashScreen.h"

namespace lv {

void ShowFirstWindow() { ShowSplash(); }

}  // namespace lv
