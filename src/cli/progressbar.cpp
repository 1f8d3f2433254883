#include "cli/progressbar.h"

#include "run/checkrun.h"

#include <QByteArray>

ProgressBar::ProgressBar(const CheckRun *run, std::FILE *terminal, QObject *parent)
    : QObject(parent)
    , m_run(run)
    , m_terminal(terminal)
{
    connect(&m_timer, &QTimer::timeout, this, &ProgressBar::draw);
    m_timer.start(100);
}

void ProgressBar::clear()
{
    if (!m_drawn)
        return;
    std::fputs("\r\033[K", m_terminal);
    std::fflush(m_terminal);
    m_drawn = false;
}

void ProgressBar::stop()
{
    m_timer.stop();
    clear();
}

void ProgressBar::draw()
{
    constexpr int Width = 30;
    const int known = m_run->knownCount();
    const int done = m_run->reportedCount();
    const int filled = known > 0 ? int(qint64(done) * Width / known) : 0;
    const QByteArray line = "\r\033[K[" + QByteArray(filled, '#') + QByteArray(Width - filled, '.') + "] "
                          + QByteArray::number(done) + '/' + QByteArray::number(known) + " checked, "
                          + QByteArray::number(m_run->brokenCount()) + " broken";
    std::fwrite(line.constData(), 1, size_t(line.size()), m_terminal);
    std::fflush(m_terminal);
    m_drawn = true;
}
