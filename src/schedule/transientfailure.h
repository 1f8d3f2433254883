#pragma once

struct CheckOutcome;

// Whether a check failed in a way that may well pass when asked again a
// little later: a timeout, a connection refused, broken, reset or closed
// without an answer, an answer 5xx or 429. A host name that does not resolve,
// a TLS failure, a 4xx other than 429 or a redirect that cannot be followed
// are not: asking again gives the same. Says nothing of whether the answer's
// status is accepted; the caller asks that of the host's codes.
bool isTransientFailure(const CheckOutcome &outcome);
