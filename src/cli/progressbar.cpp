#include "cli/progressbar.h"

#include "run/checkrun.h"

#include <QByteArray>

#include <algorithm>

namespace {

// The rate is the checks of this long: long enough to be steady, short
// enough to follow a crawl that slows down.
constexpr qint64 RateWindowMs = 5000;

} // namespace

ProgressBar::ProgressBar(const CheckRun *run, std::FILE *terminal, QObject *parent)
    : QObject(parent)
    , m_run(run)
    , m_terminal(terminal)
{
    connect(&m_timer, &QTimer::timeout, this, &ProgressBar::draw);
    m_timer.start(100);
    m_clock.start();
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

double ProgressBar::rate(int checked)
{
    const qint64 now = m_clock.elapsed();
    m_samples.emplace_back(now, checked);
    while (m_samples.size() > 2 && m_samples.front().first < now - RateWindowMs)
        m_samples.pop_front();
    const auto &[since, before] = m_samples.front();
    return now > since ? (checked - before) * 1000.0 / double(now - since) : 0.0;
}

void ProgressBar::draw()
{
    constexpr int Width = 30;
    const int checked = m_run->checkedCount();
    // A crawl's requests (a robots.txt) may be more than its URLs known.
    const int known = std::max(m_run->knownCount(), checked);
    const int filled = known > 0 ? int(qint64(checked) * Width / known) : 0;
    QByteArray line = "\r\033[K[" + QByteArray(filled, '#') + QByteArray(Width - filled, '.') + "] "
                    + QByteArray::number(checked) + '/' + QByteArray::number(known) + " checked, "
                    + QByteArray::number(m_run->brokenCount()) + " broken";
    if (m_run->crawls())
        line += ", " + QByteArray::number(m_run->pagesRead()) + " pages read";
    line += ", " + QByteArray::number(rate(checked), 'f', 0) + "/s";
    std::fwrite(line.constData(), 1, size_t(line.size()), m_terminal);
    std::fflush(m_terminal);
    m_drawn = true;
}
