#pragma once

#include "core/linkkey.h"
#include "core/linktarget.h"

#include <QString>

// A link found on a page a crawl read (or a URL a sitemap lists), resolved
// and normalised.
struct CrawlFound
{
    LinkTarget target; // empty where known says what it is and the crawl needs nothing of it
    int line = 0;
    int column = 0;
    bool outsideScope = false; // a web link the crawl will not read
    // With the pages' names kept, a web target's text and "#fragment" when
    // it has one (made where the page is read); empty otherwise.
    QString withFragment = {};
    // What the caller's knownAs gave for it where the page was read: the
    // run's number for a link it knew by then, -1 for one it did not.
    int known = -1;

    // Its key among the caller's (LinkKey::of()), made without copying the
    // text and fragment again where they were made already.
    QString keyIn(const LinkKey &linkKey) const
    {
        if (!linkKey.keepsFragment(target))
            return target.key();
        return withFragment.isEmpty() ? target.textWithFragment() : withFragment;
    }
};
