#pragma once
// Which copy of the program, on which computer, wrote something down: names
// for the operator and for telling whether a print system on "this
// computer" is the one a run was sent to. Whether that copy still runs is
// never told from these names (machine ids are copied with disk images, and
// process ids mean nothing on another computer): that is the run's lease.
#include <QString>

namespace lv {

// This process, as one text: machine, boot, process id and start time.
QString ThisProcessIdentity();

// This computer, told apart from another made from the same disk image: its
// machine id with a digest of the hardware addresses of its network cards,
// or, when it has none that are its own for good, of its boot (another boot
// then counts as another computer). The machine id comes first, then "/".
QString ThisComputer();

// Its name as the operator knows it (the host name).
QString ComputerName();

}  // namespace lv
