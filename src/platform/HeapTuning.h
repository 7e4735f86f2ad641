#pragma once
// Process-wide tuning of the C heap, made once at start by main().

namespace lv {

// Qt's PDF engine reads every finished page through buffers of 16 MB. Left to
// its defaults glibc maps, faults in and trims such a buffer anew for each
// page, which doubles the time of a long run; this keeps them in the heap.
// Does nothing where the C library is not glibc.
void KeepLargeBuffersInHeap();

}  // namespace lv
