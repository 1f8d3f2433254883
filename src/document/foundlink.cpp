#include "document/foundlink.h"

const char *ignoredReason(IgnoredBy by)
{
    switch (by) {
    case IgnoredBy::None:
        break;
    case IgnoredBy::DisableComment:
        return "ignored by korvel-check-disable";
    case IgnoredBy::NextLineComment:
        return "ignored by korvel-check-disable-next-line";
    case IgnoredBy::IgnoreAttribute:
        return "ignored by data-korvel-ignore";
    }
    return nullptr;
}
