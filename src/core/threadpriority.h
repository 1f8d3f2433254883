#pragma once

// Lowers the calling thread's priority a little (nice 5 above what it had)
// below the process's other threads, the first time a thread asks; later
// calls on the same thread do nothing. Where the system cannot lower one
// thread's priority, nothing is done.
void lowerThreadPriority();
