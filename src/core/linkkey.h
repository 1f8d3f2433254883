#pragma once

#include "core/linktarget.h"

#include <QString>

// The one rule of which links are one URL of a run: two links are the same
// URL when they have the same key, and each URL is checked and reported
// once. Where fragments are told apart (--check-fragments checks them,
// --dump lists every link as written), a web URL's or a local file's
// "#fragment" is part of its key; anything else is never split by one.
struct LinkKey
{
    bool fragmentsApart = false;

    // Whether the target's fragment makes it a URL of its own.
    bool keepsFragment(const LinkTarget &target) const
    {
        return fragmentsApart && !target.fragment.isEmpty()
               && (target.kind == LinkTarget::Kind::Http || target.kind == LinkTarget::Kind::File);
    }
    // Whether a web URL or local file with this fragment is one of its own.
    bool keepsFragment(QStringView fragment) const { return fragmentsApart && !fragment.isEmpty(); }

    // The target's key: LinkTarget::key(), then "#fragment" where it keeps it.
    QString of(const LinkTarget &target) const
    {
        QString key = target.key();
        if (keepsFragment(target))
            key += u'#' + target.fragment;
        return key;
    }
    // The text a report shows for it: with its fragment where it keeps it.
    QString shownText(const LinkTarget &target) const
    {
        return keepsFragment(target) ? target.textWithFragment() : target.text;
    }
};
