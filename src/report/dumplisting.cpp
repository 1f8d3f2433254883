#include "report/dumplisting.h"

QByteArray dumpLine(const QString &url, const LinkSource &source)
{
    // A skipped link is shown as written and may hold blanks; they are
    // encoded so that the first blank still ends the URL.
    QString shown = url;
    shown.replace(u' ', QStringLiteral("%20"));
    return (shown + u' ' + source.text()).toUtf8() + '\n';
}
