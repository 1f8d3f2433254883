#pragma once

#include "answerreader.h"
#include "exchangestage.h"
#include "httpsession.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class ExchangeSink;
class QHostInfo;
class QSocketNotifier;
class QTcpSocket;

// One whole request: split the URL, look the host up, connect (with TLS for
// https), send the request, read the answer's header and body into a sink
// until the server closes, and follow redirects as GET requests. It never
// blocks: every step runs from the event loop, and finished() tells when it is
// over. It knows nothing of files or windows, so many exchanges can run side
// by side, each with its own sink and session. It must not be destroyed from
// a slot of its own finished() signal (deleteLater() there).
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    // How a failed exchange is reported to the user; the facade turns each
    // into its exception class.
    enum class Failure {
        None,
        Plain,      // "Empty URL", a file that cannot be created
        Conversion, // a port that is no whole number
        Socket,     // look-up, connection and TLS failures
        Aborted,    // abort(), with the message of the stage
    };

    struct Options
    {
        int timeOutMs = 0; // > 0 limits the look-up and the connection attempt
        int maxRedirects = 20;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Further request lines, each ended by CR LF, sent before the empty
        // line (a User-Agent, say). Empty by default: the window sends none.
        QByteArray extraHeaderLines;
    };

    explicit HttpExchange(ExchangeSink *sink, QObject *parent = nullptr);
    ~HttpExchange() override;

    void setOptions(const Options &options) { m_options = options; }
    void setSession(const HttpSession &session) { m_session = session; }
    // The session as this exchange leaves it: the last URL's target (also
    // after a failure past the URL split) and the kept cookie.
    const HttpSession &session() const { return m_session; }

    // Starts the exchange. It may end before this returns (a URL that cannot
    // be split or names no usable host, a connection refused at once);
    // finished() is emitted then too. An exchange runs once.
    void start(QByteArrayView method, QByteArrayView url);

    // Ends a running exchange at once, failing it with the abort message of
    // its stage. Does nothing when it is not running.
    void abort();

    ExchangeStage stage() const { return m_stage; }
    bool isFinished() const { return m_stage == ExchangeStage::Finished; }
    Failure failure() const { return m_failure; }
    const QString &errorMessage() const { return m_error; }
    int statusCode() const { return m_reader.statusCode(); }
    int redirectsFollowed() const { return m_redirects; }

signals:
    void finished();

private:
    void startLeg(QByteArrayView url);
    void lookedUp(const QHostInfo &info);
    void connectNext();
    void attemptSettled(); // the system's own connection attempt (Unix)
    void waitForAttempt();
    void attemptFailed(int error);
    void attemptSucceeded();
    void dropAttempt();
    void createSocket();
    void onConnected();
    void checkSent();
    void startAnswer();
    void readAvailable();
    void onSocketError(QAbstractSocket::SocketError error);
    void onClosed();
    void answerEnded();
    void onTimeOut();
    void fail(Failure failure, const QString &message);
    void succeed();
    void stopWaiting();
    void retireSocket();
    QString socketErrorMessage(QAbstractSocket::SocketError error) const;

    ExchangeSink *m_sink;
    Options m_options;
    HttpSession m_session;
    QByteArray m_method; // of the current leg: redirects are GET
    QByteArray m_path;
    ExchangeStage m_stage = ExchangeStage::Idle;
    Failure m_failure = Failure::None;
    QString m_error;
    int m_redirects = 0;

    int m_lookupId = -1;
    QList<QHostAddress> m_addresses;
    qsizetype m_nextAddress = 0;
    int m_attemptFd = -1;                // a connection under way, not yet a socket's
    QSocketNotifier *m_attempt = nullptr; // tells when it is made or has failed
    std::unique_ptr<QTcpSocket> m_socket;
    // Sockets and notifiers done with, kept until the exchange goes: one of
    // them may be emitting the signal that retired it.
    std::vector<std::unique_ptr<QObject>> m_retired;
    QList<QSslError> m_sslErrors;
    QTimer m_timeOut;
    AnswerReader m_reader;
};
