#pragma once

#include "core/acceptcodes.h"
#include "transport/requestoptions.h"

#include <QList>

// Everything of a run that may differ from one host to another: how many
// requests go to it at once and how often, how a check of one of its URLs
// asks, how its requests are made, and which of its answers are fine. Each
// setting says whose host it follows, the link's (the URL a check starts
// at), each request's (also one a redirect leads to) or the final answer's.
// HostPolicy gives the settings of each host.
struct HostSettings
{
    enum class Methods { Head, Get, HeadThenGet };

    int perHost = 4;        // requests in flight to the host at once
    double ratePerHost = 0; // requests a second to the host; 0: no limit
    int retries = 2;        // of a link's check answered 429 or 503: the link's host
    int maxRedirects = 20;  // followed from a link: the link's host
    Methods methods = Methods::HeadThenGet; // of each request: its host
    int timeoutMs = 20000;  // of each request, start to end: its host
    RequestOptions request; // User-Agent, headers and logins of each request: its host
    // The answers that are fine: the final answer's host. Who judges the
    // answers sets them: the default accepts none.
    AcceptCodes accept;
    // The status codes the host answers with when it keeps a robot out (a
    // wall against bots rather than a missing page): the final answer's
    // host. Empty: none.
    QList<int> blocked;
};
