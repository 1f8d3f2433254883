#pragma once

#include "core/checkresult.h"

#include <vector>

// Checks the links of one kind (LinkTarget::Kind): web URLs, local files,
// links that are not checked. The run hands each checker its entries
// (RunEntry numbers) once every entry is known, gives out the results in
// input order, and asks a checker only for the results of its own entries.
class LinkChecker
{
public:
    virtual ~LinkChecker() = default;

    // The run's entries of this kind, in input order, once all are known:
    // what can be looked up at once is, and the checks that are needed start.
    virtual void prepare(const std::vector<int> &entries) = 0;

    // Whether an entry's result needs nothing but what prepare() found:
    // then resultOf() is asked for each of them at once, on all cores, and
    // reads only tables prepare() filled.
    virtual bool settlesLocally() const = 0;

    // Whether an entry that does not settle locally is done (its result may
    // be made); the run hears of the others as their checks end.
    virtual bool isDone(int entry) const = 0;

    // The entry's verdict, status, category, final URL, detail and time; the
    // run adds its URL as shown and its places.
    virtual CheckResult resultOf(int entry) const = 0;

    // The local results are made: what only they needed may go.
    virtual void settledLocally() {}
};
