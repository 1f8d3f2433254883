#include "answerreader.h"

#include "headerline.h"

AnswerReader::Step AnswerReader::feed(QByteArrayView chunk)
{
    Step step;
    if (m_headerEnded) {
        step.body = chunk;
        return step;
    }
    qsizetype at = 0;
    while (at < chunk.size()) {
        const qsizetype lf = chunk.indexOf('\n', at);
        if (lf < 0) {
            m_line += chunk.sliced(at);
            if (m_line.size() > MaxKeptLine) {
                // Pass the piece on now rather than let one line grow without
                // bound; keep only its start for interpretation.
                if (!m_overlong)
                    m_keptStart = m_line.first(MaxKeptLine);
                m_overlong = true;
                step.header += m_line;
                m_line.clear();
            }
            break;
        }
        m_line += chunk.sliced(at, lf + 1 - at);
        at = lf + 1;
        step.header += m_line;
        const bool end = !m_overlong && isHeaderEnd(m_line);
        interpret(m_overlong ? QByteArrayView(m_keptStart) : QByteArrayView(m_line));
        m_line.clear();
        m_keptStart.clear();
        m_overlong = false;
        if (end) {
            m_headerEnded = true;
            step.headerEnded = true;
            step.body = chunk.sliced(at);
            break;
        }
    }
    return step;
}

QByteArray AnswerReader::finishHeader()
{
    QByteArray rest;
    rest.swap(m_line);
    m_keptStart.clear();
    m_overlong = false;
    m_headerEnded = true;
    return rest;
}

void AnswerReader::interpret(QByteArrayView line)
{
    if (m_lines++ == 0)
        m_statusCode = statusCodeOf(line);
    if (auto value = headerValue(line, "LOCATION:"))
        m_location = std::move(value);
    else if (auto cookie = headerValue(line, "SET-COOKIE:"))
        m_setCookie = std::move(cookie);
}
