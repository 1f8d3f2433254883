#pragma once

#include "mend/linkmends.h"

// --fix at the end of a run: the links with a mend rewritten in their
// documents (each file in one step), or with `diffOnly` the unified diff of
// that on standard output; what is left alone, and why, told on standard
// error. False when the diff, or a mended file, could not be written.
bool fixLinks(const LinkMends &mends, bool diffOnly);
