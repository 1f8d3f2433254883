#include "exchangestage.h"

namespace {

struct StageMessage
{
    ExchangeStage stage;
    const char *message;
};

constexpr StageMessage AbortMessages[] = {
    {ExchangeStage::LookingUp, "Host Lookup Canceled"},
    {ExchangeStage::Connecting, "Connection Canceled"},
    {ExchangeStage::Sending, "Socket send aborted"},
    {ExchangeStage::ReadingHeader, "Socket readln aborted"},
    {ExchangeStage::ReadingBody, "Socket capture aborted"},
};

} // namespace

QString abortMessage(ExchangeStage stage)
{
    for (const StageMessage &entry : AbortMessages) {
        if (entry.stage == stage)
            return QString::fromLatin1(entry.message);
    }
    return QString();
}
