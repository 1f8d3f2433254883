#include "transport/transport.h"

#include "core/messagetext.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <mutex>

namespace {

// The system's authorities, as libcurl finds them: the file of all of them,
// and the folder of one file each.
QByteArray systemAuthorities(CURLINFO which)
{
    CURL *easy = curl_easy_init();
    char *path = nullptr;
    curl_easy_getinfo(easy, which, &path);
    QByteArray result = path ? QByteArray(path) : QByteArray();
    curl_easy_cleanup(easy);
    return result;
}

// The system's folder of authorities when it is one OpenSSL can look an
// authority up in (files named by the hash of its subject, as
// c_rehash and update-ca-certificates make them); empty otherwise.
QByteArray lookupFolder()
{
    const QByteArray path = systemAuthorities(CURLINFO_CAPATH);
    if (path.isEmpty())
        return {};
    static const QRegularExpression hashed(QStringLiteral("^[0-9a-f]{8}\\.[0-9]+$"));
    QDirIterator names(QFile::decodeName(path), QDir::Files | QDir::Readable);
    bool any = false;
    while (!any && names.hasNext())
        any = hashed.match(names.nextFileInfo().fileName()).hasMatch();
    return any ? path : QByteArray();
}

// The share's data is used from the transport thread, by every transfer,
// and from the owner's, by the cookie handle: each kind under its own lock.
std::mutex shareLocks[CURL_LOCK_DATA_LAST];

void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *)
{
    shareLocks[data].lock();
}

void unlockShare(CURL *, curl_lock_data data, void *)
{
    shareLocks[data].unlock();
}

} // namespace

Transport::Transport(const TransportSettings &settings)
    : m_settings(settings)
    , m_multi(std::make_shared<ByteBudget>(settings.bodyBudget))
{
    // CurlMulti has initialised libcurl.
    m_share = curl_share_init();
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &lockShare);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &unlockShare);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    m_cookieHandle = curl_easy_init();
    curl_easy_setopt(m_cookieHandle, CURLOPT_SHARE, m_share);
    curl_easy_setopt(m_cookieHandle, CURLOPT_COOKIEFILE, "");
    m_authorityFolder = lookupFolder();
}

Transport::~Transport()
{
    // No transfer may touch the share, nor a connection of one close, while
    // it goes.
    m_multi.stop();
    for (const Handle &handle : m_idleHandles)
        curl_easy_cleanup(handle.easy);
    curl_easy_cleanup(m_cookieHandle);
    // Easy handles still using the share belong to checks destroyed before us.
    curl_share_cleanup(m_share);
}

bool Transport::prepare(QString *error)
{
    if (m_settings.caFiles.isEmpty())
        return true;
    QByteArray extra;
    for (const QString &path : std::as_const(m_settings.caFiles)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot open %1: %2").arg(escapedForMessage(path), fileFailureReason(file));
            return false;
        }
        const QByteArray pem = file.read(16 << 20);
        if (!pem.contains("-----BEGIN CERTIFICATE-----")) {
            *error = QStringLiteral("no PEM certificate in %1").arg(path);
            return false;
        }
        extra += '\n' + pem;
    }
    // libcurl trusts one file of authorities, read whole for every TLS
    // connection, and a folder whose authorities are read one by one as a
    // server's chain names them. The system's folder serves for its own
    // authorities (its file of some 150 takes OpenSSL tens of milliseconds
    // to read, each time); without one, the system's file and the extra
    // ones go into one file.
    QByteArray bundle;
    if (m_authorityFolder.isEmpty()) {
        QFile system(QFile::decodeName(systemAuthorities(CURLINFO_CAINFO)));
        if (system.open(QIODevice::ReadOnly))
            bundle = system.readAll();
    }
    bundle += extra;
    m_authorities = std::make_unique<QTemporaryFile>();
    if (!m_authorities->open() || m_authorities->write(bundle) != bundle.size() || !m_authorities->flush()) {
        *error = QStringLiteral("cannot write a temporary file");
        return false;
    }
    m_authoritiesPath = QFile::encodeName(m_authorities->fileName());
    return true;
}

void Transport::applyTo(CURL *easy, const RequestOptions &options, int login, RequestOptions::Secrets secrets,
                        bool tls) const
{
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // cookies kept in memory, shared
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    // A transfer waits for a connection that may carry it as an HTTP/2
    // stream rather than opening one more; plain http is HTTP/1.1 only.
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, tls ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!options.userAgent().isEmpty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent().constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, options.headerList(secrets));
    if (login >= 0) {
        const BasicAuthRule &rule = options.logins().at(login);
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, rule.user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, rule.password.constData());
    }
    if (!m_settings.proxy.isEmpty())
        curl_easy_setopt(easy, CURLOPT_PROXY, m_settings.proxy.constData());
    if (!m_settings.noProxy.isEmpty())
        curl_easy_setopt(easy, CURLOPT_NOPROXY, m_settings.noProxy.constData());
    if (m_settings.netrc)
        curl_easy_setopt(easy, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    if (!m_authorityFolder.isEmpty()) {
        // The system's authorities from their folder, looked up as needed;
        // the file, when any, holds only the extra ones.
        curl_easy_setopt(easy, CURLOPT_CAPATH, m_authorityFolder.constData());
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_authoritiesPath.isEmpty() ? nullptr : m_authoritiesPath.constData());
    } else if (!m_authoritiesPath.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_authoritiesPath.constData());
    }
    if (!m_settings.keepAlive) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
}

QByteArrayList Transport::cookieLines() const
{
    QByteArrayList lines;
    curl_slist *cookies = nullptr;
    curl_easy_getinfo(m_cookieHandle, CURLINFO_COOKIELIST, &cookies);
    for (curl_slist *each = cookies; each; each = each->next)
        lines.append(QByteArray(each->data));
    curl_slist_free_all(cookies);
    return lines;
}

void Transport::addCookieLine(const QByteArray &line)
{
    curl_easy_setopt(m_cookieHandle, CURLOPT_COOKIELIST, line.constData());
}

Transport::Handle Transport::takeHandle()
{
    if (m_idleHandles.empty())
        return {curl_easy_init(), {}};
    const Handle handle = m_idleHandles.back();
    m_idleHandles.pop_back();
    return handle;
}

void Transport::giveBack(const Handle &handle)
{
    // As many as were ever in flight at once stay.
    m_idleHandles.push_back(handle);
}
