#pragma once

#include <QString>

// Where an exchange stands; an abort is reported by the stage it hit.
enum class ExchangeStage {
    Idle,        // not started yet
    LookingUp,   // resolving the host name
    Connecting,  // TCP connect, and the TLS handshake where TLS is spoken
    Sending,     // writing the request
    ReadingHeader,
    ReadingBody, // until the server closes
    Finished,
};

// The user's message for an abort in the given stage (empty for Idle and
// Finished, where there is nothing to abort).
QString abortMessage(ExchangeStage stage);
