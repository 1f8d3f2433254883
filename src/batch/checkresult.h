#pragma once

#include <QString>

// One line of the report: a URL and what became of it.
struct CheckResult
{
    enum class Verdict { Ok, Broken, Skipped };

    QString url;
    Verdict verdict = Verdict::Broken;
    int status = 0;       // the final HTTP status code, 0 without an answer
    QString category;     // "OK", "not found", "405", "other"; empty when skipped
    QString finalUrl;     // after redirects; the url itself when there were none
    qint64 timeMs = 0;
    QString detail;       // why it is broken without an answer, or skipped
    QString source;       // "argument", "stdin:LINE", "FILE:LINE" or the page
};

// "ok", "broken" or "skipped".
QString verdictName(CheckResult::Verdict verdict);

// The counts of a whole run.
struct RunSummary
{
    int total = 0;
    int ok = 0;
    int broken = 0;
    int skipped = 0;
    double seconds = 0;

    void count(const CheckResult &result);
};
