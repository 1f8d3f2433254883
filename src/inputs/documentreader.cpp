#include "inputs/documentreader.h"

#include "core/messagetext.h"
#include "html/htmllinks.h"
#include "markdown/markdowndocument.h"
#include "document/texturls.h"

#include <QFile>

#include <algorithm>

DocumentLinks readDocument(DocumentKind kind, std::string_view bytes, bool *truncated)
{
    bool cut = false;
    DocumentLinks links;
    switch (kind) {
    case DocumentKind::Html:
        links = readHtmlLinks(bytes);
        break;
    case DocumentKind::Markdown:
        links = readMarkdownDocument(bytes, &cut);
        break;
    case DocumentKind::Text:
        links.links = findTextUrls(bytes);
        break;
    }
    if (truncated)
        *truncated = cut;
    return links;
}

LocalDocument readLocalDocument(const QString &path, const QString &name, std::optional<DocumentKind> kind,
                                qint64 maxBytes)
{
    LocalDocument document;
    QFile file(path);
    // Unbuffered: read once, straight into the bytes kept, not through
    // QIODevice's buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        document.error = QStringLiteral("cannot open %1: %2").arg(escapedForMessage(name), fileFailureReason(file));
        return document;
    }
    // Read what is there: a buffer of the limit's size for every small file
    // would cost more than reading it. A file that says it is empty may be a
    // device or a pipe: read up to the limit.
    const qint64 size = file.size();
    QByteArray bytes;
    if (size > 0) {
        bytes.resize(qsizetype(std::min(size, maxBytes)));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const qint64 read = file.read(bytes.data() + got, bytes.size() - got);
            if (read <= 0)
                break; // shorter than it said (or an error, told below)
            got += qsizetype(read);
        }
        bytes.truncate(got);
    } else {
        bytes = file.read(maxBytes);
    }
    if (file.error() != QFileDevice::NoError) {
        document.error = QStringLiteral("cannot read %1: %2").arg(escapedForMessage(name), fileFailureReason(file));
        return document;
    }
    document.truncated = size > maxBytes;
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    document.kind = kind ? *kind : documentKindOf(path, view.substr(0, 1024));
    bool cut = false;
    document.links = readDocument(document.kind, view, &cut);
    document.truncated = document.truncated || cut;
    return document;
}
