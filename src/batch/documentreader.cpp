#include "documentreader.h"

#include "htmllinks.h"
#include "texturls.h"

#include <QFile>

#include <algorithm>

DocumentLinks readDocument(DocumentKind kind, std::string_view bytes)
{
    switch (kind) {
    case DocumentKind::Html:
        return readHtmlLinks(bytes);
    case DocumentKind::Markdown:
    case DocumentKind::Text:
        break;
    }
    DocumentLinks links;
    links.links = findTextUrls(bytes);
    return links;
}

LocalDocument readLocalDocument(const QString &path, const QString &name, std::optional<DocumentKind> kind,
                                qint64 maxBytes)
{
    LocalDocument document;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        document.error = QStringLiteral("Cannot open file %1").arg(name);
        return document;
    }
    // Read what is there: a buffer of the limit's size for every small file
    // would cost more than reading it. A file that says it is empty may be a
    // device or a pipe: read up to the limit.
    const qint64 size = file.size();
    const QByteArray bytes = file.read(size > 0 ? std::min(size, maxBytes) : maxBytes);
    if (file.error() != QFileDevice::NoError) {
        document.error = QStringLiteral("Cannot read file %1").arg(name);
        return document;
    }
    document.truncated = size > maxBytes;
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    document.kind = kind ? *kind : documentKindOf(path, view.substr(0, 1024));
    document.links = readDocument(document.kind, view);
    return document;
}
