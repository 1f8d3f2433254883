#include "transport/cookiejarfile.h"

QByteArrayList cookieFileLines(QByteArrayView text)
{
    QByteArrayList lines;
    text = text.first(std::min(text.size(), MaxCookieFileBytes));
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.size() > MaxCookieLineBytes || !line.contains('\t') || line.contains('\0')
            || line.contains('\r'))
            continue;
        if (line.startsWith('#') && !line.startsWith("#HttpOnly_"))
            continue;
        lines.append(line.toByteArray());
    }
    return lines;
}

QByteArray cookieFileText(const QByteArrayList &lines)
{
    QByteArray text = "# Netscape HTTP Cookie File\n"
                      "# Written by korvel-check; curl and wget read it too.\n\n";
    for (const QByteArray &line : lines)
        text += line + '\n';
    return text;
}
