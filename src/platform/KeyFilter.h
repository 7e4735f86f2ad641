// What every box that refuses keys must let through. The program's key
// filters (the index, range, location and batch boxes) ask this first, so a
// filter of typed characters never traps the focus or the dialog's keys, nor
// takes Select All from a box.
#pragma once

class QKeyEvent;

namespace lv {

// True for a key that moves the focus or belongs to the window rather than
// to the box: Tab, Shift+Tab, Escape, Return, Enter, and an access key (Alt
// with a letter or a digit). A key filter passes such a key on untouched,
// whatever character it carries ("\t", "\x1b", "\r", the access letter).
bool IsFocusOrDialogKey(const QKeyEvent& key);

// True for a key every filter passes on untouched: the focus and dialog keys
// above, and Select All (Ctrl+A), which changes no text and lets the operator
// type over a box's whole text.
bool PassesEveryKeyFilter(const QKeyEvent& key);

}  // namespace lv
