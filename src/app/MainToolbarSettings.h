#pragma once
#include "toolbar/OvToolBarInterface.h"

namespace lv {

// The stored properties of the main window's toolbar OvToolBar1, keys in
// lower case as the window keeps them. The window never changes them at run
// time.
OvPropertyBag MainToolbarProperties();

}  // namespace lv
