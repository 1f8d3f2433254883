#include "documentreader.h"

#include "htmllinks.h"
#include "markdowndocument.h"
#include "texturls.h"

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
    bool cut = false;
    document.links = readDocument(document.kind, view, &cut);
    document.truncated = document.truncated || cut;
    return document;
}
