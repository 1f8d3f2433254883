#pragma once

#include "core/linktarget.h"
#include "document/foundlink.h"

// The target of a link its document asks not to check (link.ignoredBy is
// not None): skipped, with why, and shown as written.
LinkTarget ignoredLinkTarget(const FoundLink &link);
