#pragma once

#include "core/acceptcodes.h"
#include "core/checkresult.h"
#include "core/redirectpolicy.h"
#include "results/cachefile.h"
#include "results/donechecks.h"
#include "schedule/hostsettings.h"

#include <QString>

// How what a run learnt of a URL becomes its result: a check done, a
// verdict kept from an earlier run. Every path that makes a result of one
// comes here.

// A check's result: ok when its answer is fine by the accepted codes of
// the host that gave it (`judge`, HostPolicy::judgeOf(), AcceptCodes::isFine()),
// skipped when a redirect led where the run may not go, blocked when the
// answer is a wall against robots (blockedWhy()), else broken with why.
// Warned of a permanent redirect when every redirect followed was one and
// they ended in an answer; a fine one is mended by that final address too
// (--fix), unless it is a site's root.
CheckResult resultOfCheck(const DoneCheck &check, const HostSettings &judge);

// Why an answer that is not fine says a robot was kept out rather than that
// the page is gone, as the detail of a blocked result; empty when it does
// not. LinkedIn's 999; a 403 carrying Cloudflare's challenge; a 429 still
// there after the retries (a rate limit that outlasts them); a status the
// host's table lists (`blocked`).
QString blockedWhy(const DoneCheck &check, const QList<int> &hostBlocked);

// A result as `policy` makes it: under Fail, a result that is ok but warned
// of a permanent redirect is broken, its detail naming the final address.
void applyRedirectPolicy(CheckResult &result, RedirectPolicy policy);

// A verdict of an earlier run, standing in for a check: the answer's status
// is all it kept, so the URL shows as its own final address.
CheckResult resultOfCache(const CacheEntry &entry);

// The window's name of a category of answers (categoryDescription()),
// made once: every result names one, and copies of these cost no
// allocation and no shared count (results are made on several threads).
QString categoryText(int category);

// The detail of a link whose #fragment names no place in its target
// (fragment as written, percent-encoded): "fragment #NAME not found", the
// name decoded and without a fragment directive.
QString fragmentNotFound(const QString &fragment);
