#include "core/threadpriority.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace {

#ifdef __linux__
// On Linux a thread has a nice value of its own, set through its id
// (elsewhere setpriority() with PRIO_PROCESS applies to the whole process).
bool lowerOnce()
{
    const id_t thread = id_t(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    return errno == 0 && setpriority(PRIO_PROCESS, thread, std::min(now + 5, 19)) == 0;
}
#else
bool lowerOnce()
{
    return false;
}
#endif

} // namespace

void lowerThreadPriority()
{
    static thread_local const bool lowered = lowerOnce();
    (void)lowered;
}
