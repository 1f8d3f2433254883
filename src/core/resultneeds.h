#pragma once

// What a report needs of a run's results; each writer says (ReportWriter::
// needsOf()) and the run provides it. The rest costs memory a large site
// cannot spare: a crawl finds millions of places.
struct ResultNeeds
{
    // Every place a URL was found, each result's sources; else the first alone.
    bool everyPlace = false;
    // Every place of a URL that may be broken (not one a crawl found fine).
    bool brokenPlaces = false;
    // Each result as soon as it is known; else in input order, where each
    // URL first appeared.
    bool completionOrder = false;
    // Each place of a broken result with its link as written
    // (LinkSource::written), for the reports people and CI systems read.
    bool writtenLinks = false;
};
