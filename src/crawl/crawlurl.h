#pragma once

#include "core/linktarget.h"

#include <QString>
#include <QUrl>

// The form a crawl compares URLs in, and keeps millions of them in.

// A web target normalised (normaliseUrl()); other targets, and those that
// carry a login, as they are.
LinkTarget normalisedTarget(const LinkTarget &target);

// A URL normalised already (normaliseUrl's text), parsed; its scheme and
// host share memory with the last one parsed on this thread, as nearly all
// of a crawl's URLs are on one site.
QUrl parseNormalised(const QString &text);
