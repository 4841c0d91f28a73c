/*
 * Puts the calling thread in Linux's SCHED_IDLE class; on other systems does nothing.
 */
#include <pthread.h>
#include <sched.h>

#include "platform/ThreadPriority.h"

namespace korvani {

void LowerThisThreadToIdlePriority() {
#if defined(__linux__)
    sched_param idle{};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);
#endif
}

}  // namespace korvani
