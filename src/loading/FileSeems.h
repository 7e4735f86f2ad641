#pragma once
// Whose PINs a file seems to hold when none of its lines fits the network
// chosen: told to the operator, never acted on.
#include <QString>
#include <QStringList>

namespace lv {

class PinFile;

// Reads the start of `file` again (Rewind) under each of `candidates`
// (network codes) but `chosen`, each with its own reader and parser, and
// gives the networks, as the windows' options name them ("9MOBILE", "MTN
// 10 Digits"), whose parser takes most of the lines read, and at least half
// of them: several where their layouts are alike. MTN lines are taken only
// with PINs of `mtnPinDigits` when it is set (the 17-digit window). None
// when none does, or when the file can no longer be read.
QStringList FileSeemsOf(PinFile& file, const QString& chosen, const QStringList& candidates, int mtnPinDigits = 0);

}  // namespace lv
