#pragma once

#include "schedule/checkscheduler.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// What a finished check came to, without its body or headers: all a report
// says of it.
struct DoneCheck
{
    bool answered = false; // an answer's header arrived
    int status = 0;        // its status code, 0 without one
    int category = 0;      // responseCategory() of its response code
    int retries = 0;
    qint64 timeMs = 0;
    QString finalUrl;      // after redirects, without a user part
    QString error;         // why it has no answer, or a redirect failed
    bool refused = false;  // a redirect led to a URL not to be asked (CheckOutcome::refused)
    bool permanentRedirect = false; // CheckOutcome::permanentRedirect
    bool botChallenge = false;      // CheckOutcome::botChallenge

    static DoneCheck of(const CheckScheduler::Result &result);
};

// The finished checks a run keeps until it reports them, by job number, in a
// few bytes each: a crawl reports its pages' checks only when it ends, and a
// site has millions. The final URLs lie end to end in one byte array; the
// rare error texts apart.
class DoneChecks
{
public:
    void keep(int job, const CheckScheduler::Result &result);
    bool has(int job) const { return job >= 0 && std::size_t(job) < m_records.size() && m_records[std::size_t(job)].kept; }
    // The check of a job kept (has() is true). Its final URL shares
    // `address`'s memory when it is that address (no redirect).
    DoneCheck at(int job, const QString &address = QString()) const;
    // Whether it was answered 2xx without an error (AcceptCodes::successful()),
    // read without making a DoneCheck.
    bool answeredFine(int job) const;

private:
    struct Record
    {
        qint64 urlAt = 0;
        qint32 urlSize = 0;
        qint32 timeMs = 0;
        qint32 status = 0;
        quint16 retries = 0;
        quint8 category = 0;
        bool answered : 1 = false;
        bool refused : 1 = false;
        bool permanentRedirect : 1 = false;
        bool botChallenge : 1 = false;
        bool kept : 1 = false;
    };

    std::vector<Record> m_records;
    QByteArray m_urls;
    QHash<int, QString> m_errors;
};
