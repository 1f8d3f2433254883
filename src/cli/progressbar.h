#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <utility>

class CheckRun;

// A one-line progress bar on standard error, redrawn ten times a second while
// a run goes on: the URLs checked (as each check ends, also while a crawl
// goes on) of those known so far, the broken ones reported, the pages a
// crawl has read and the checks a second of late. Meant for a terminal only:
// the caller decides.
class ProgressBar : public QObject
{
    Q_OBJECT

public:
    ProgressBar(const CheckRun *run, std::FILE *terminal, QObject *parent = nullptr);

    // Removes the bar from the line, so that other output starts on a clean
    // one; the next tick draws it again.
    void clear();
    void stop();

private:
    void draw();
    // Checks a second over the last few seconds.
    double rate(int checked);

    const CheckRun *m_run;
    std::FILE *m_terminal;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::deque<std::pair<qint64, int>> m_samples; // (ms, checked) of the last ticks
    bool m_drawn = false;
};
