#pragma once

#include "core/acceptcodes.h"
#include "core/checkresult.h"
#include "results/cachefile.h"
#include "results/donechecks.h"

#include <QString>

// How what a run learnt of a URL becomes its result: a check done, a
// verdict kept from an earlier run. Every path that makes a result of one
// comes here.

// A check's result: ok when its answer is fine by `accept`
// (AcceptCodes::isFine()), skipped when a redirect led where the run may
// not go, else broken with why.
CheckResult resultOfCheck(const DoneCheck &check, const AcceptCodes &accept);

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
