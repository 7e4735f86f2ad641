// What every box that refuses keys must let through. The program's key
// filters (the index, range, location and batch boxes) ask this first, so a
// filter of typed characters never traps the focus or the dialog's keys.
#pragma once

class QKeyEvent;

namespace lv {

// True for a key that moves the focus or belongs to the window rather than
// to the box: Tab, Shift+Tab, Escape, Return, Enter, and an access key (Alt
// with a letter or a digit). A key filter passes such a key on untouched,
// whatever character it carries ("\t", "\x1b", "\r", the access letter).
bool IsFocusOrDialogKey(const QKeyEvent& key);

}  // namespace lv
