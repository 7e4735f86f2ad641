#pragma once
// A run's hand-off held up between writing the run down and handing it over:
// what another copy (or the operator of another computer) does meanwhile.
#include "printing/RunExitRecord.h"

#include <functional>
#include <utility>

namespace lv::test {

// `handoff` with `pause` run once, right after the run is written down and
// before it is handed over; `pause` is cleared, so a run started from within
// it goes its way unpaused.
inline RunExitRecord PausedBeforeHandOver(const RunExitRecord& handoff, std::function<void()>& pause)
{
    if (!pause) return handoff;
    RunExitRecord paused = handoff;
    paused.writeDown = [writeDown = handoff.writeDown, pause = std::exchange(pause, {})](const RunExit& exit) {
        WrittenDown written = writeDown(exit);
        if (written) pause();
        return written;
    };
    return paused;
}

}  // namespace lv::test
