/*
 * Gives the calling thread Windows' idle priority, ignoring any failure.
 */
#include <windows.h>

#include "platform/ThreadPriority.h"

namespace korvani {

void LowerThisThreadToIdlePriority() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE);
}

}  // namespace korvani
