#pragma once
// Which running copy of the program wrote something down, and whether that
// copy still runs: a note another copy is in the middle of must not be
// settled under it.
#include <QString>

namespace lv {

// This process, as one text: machine, boot, process id and start time.
QString ThisProcessIdentity();
// The machine part of it: the same for every copy of the program on this computer.
QString ThisMachine();

enum class ProcessState {
    ThisProcess,  // the caller itself
    Running,      // another process on this machine that still runs
    Ended,        // ended (a zombie too), or the machine was started again since
    Elsewhere,    // a process on another machine: nothing can be told about it
};
// What has become of the process an identity names. An empty or unreadable
// identity reads as Ended.
ProcessState StateOfProcess(const QString& identity);

}  // namespace lv
