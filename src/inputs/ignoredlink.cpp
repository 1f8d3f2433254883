#include "inputs/ignoredlink.h"

LinkTarget ignoredLinkTarget(const FoundLink &link)
{
    return uncheckedTarget(LinkTarget::Kind::Skipped, QString::fromUtf8(link.url.data(), qsizetype(link.url.size())),
                           QString::fromLatin1(ignoredReason(link.ignoredBy)));
}
