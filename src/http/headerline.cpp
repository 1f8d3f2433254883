#include "headerline.h"

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isHeaderEnd(QByteArrayView line)
{
    return line == "\n" || line == "\r\n";
}

int statusCodeOf(QByteArrayView line)
{
    line = withoutLineEnd(line);
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return 0;
    QByteArrayView field = line.sliced(space + 1);
    if (const qsizetype next = field.indexOf(' '); next >= 0)
        field = field.first(next);
    if (field.isEmpty() || field.size() > 9)
        return 0;
    int code = 0;
    qsizetype at = (field.front() == '+' || field.front() == '-') ? 1 : 0;
    if (at == field.size())
        return 0;
    for (; at < field.size(); ++at) {
        if (field[at] < '0' || field[at] > '9')
            return 0;
        code = code * 10 + (field[at] - '0');
    }
    return field.front() == '-' ? -code : code;
}

std::optional<QByteArray> headerValue(QByteArrayView line, QByteArrayView keyword)
{
    line = withoutLineEnd(line);
    const qsizetype space = line.indexOf(' ');
    const QByteArrayView word = space >= 0 ? line.first(space) : line;
    if (word.size() != keyword.size() || word.toByteArray().toUpper() != keyword)
        return std::nullopt;
    // The value starts after the word and the one space that follows it; any
    // further blanks belong to the value.
    return space >= 0 ? line.sliced(space + 1).toByteArray() : QByteArray();
}

bool isRedirectStatus(int statusCode)
{
    return statusCode >= 300 && statusCode <= 398;
}
