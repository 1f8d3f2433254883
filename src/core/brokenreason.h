#pragma once

#include "core/checkresult.h"

#include <QString>

// Why a broken result is broken, in a few lower-case words that the same
// fault gives on every URL: "404", "could not resolve host", "timeout",
// "connection refused", "fragment not found", "no such file", ... The run's
// summary counts broken URLs (and blocked ones apart) by it; the detail
// itself (which names the host, the port, the fragment) is what a report
// shows beside each link.
QString brokenReason(const CheckResult &result);

// "permanent redirect to FINAL": the detail of a permanent redirect where a
// report lists it, and of one --redirects fail makes broken.
QString permanentRedirectDetail(const CheckResult &result);

// Why a result is broken (or blocked) as a report shows it beside its link:
// its detail, else its status and category ("404 not found").
QString brokenDetail(const CheckResult &result);
