#pragma once

#include "inputs/documentkind.h"
#include "document/foundlink.h"

#include <QString>

#include <optional>
#include <string_view>

// The links of a document's bytes, read as its kind says: HTML by its tags,
// Markdown as GitHub renders it (with the links of the HTML in it, and its
// heading anchors), plain text by the URLs written in it. *truncated, when
// asked, says whether the reader stopped at its own limit of size.
DocumentLinks readDocument(DocumentKind kind, std::string_view bytes, bool *truncated = nullptr);

// A local file read for its links; what one worker thread hands back.
struct LocalDocument
{
    QString error;          // "cannot open NAME: permission denied" when it could not be read
    bool truncated = false; // longer than a limit: only its start was read
    DocumentKind kind = DocumentKind::Text;
    DocumentLinks links;
};

// Reads the file at `path` (named `name` in an error), at most `maxBytes` of
// it, as `kind` or, without one, as its name and first bytes say.
LocalDocument readLocalDocument(const QString &path, const QString &name, std::optional<DocumentKind> kind,
                                qint64 maxBytes);
