#pragma once

#include <QtGlobal>

// Asks the system to back a large buffer with huge pages where it offers them
// on request (Linux transparent huge pages in "madvise" mode). Filling a
// buffer of tens of megabytes then costs a few dozen page faults instead of
// tens of thousands, which on a virtual machine is most of the time a million
// short lines take. Only the part not yet touched benefits; a small buffer,
// or a system without the feature, is left as it is.
void adviseHugePages(const void *data, qsizetype bytes);
