#pragma once

#include "inputs/documentkind.h"
#include "inputs/linkplaces.h"
#include "inputs/targettable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class LinkResolver;

// Reads the local documents of the run (the segments of `places` marked
// unread) on all cores, a few hundred at a time: each thread reads a
// document, resolves its links and numbers their targets in `targets` at
// once; a site's pages link to the same places from one folder again and
// again, and a link found before in a thread's folder costs one look. A
// Markdown file's root-relative links resolve under its own root where no
// --root-dir is given (the git work tree's, as GitHub resolves them), and
// the targets it links to are marked so (TargetTable::markLinkedFrom()).
// Each document's fragment names go to `anchorsRead` (path, sorted names,
// and the kind it was read as: plain text has none), when one is given; a
// document only partly read adds a warning. A document a folder walk or a
// glob found that cannot be read is the one item of its segment, found at
// that argument: a target that is no URL, reported broken with why (its
// message is added to `unreadable` too); the others go on. False, with the
// user's message, when a document named on the command line cannot be read.
using AnchorsRead = std::function<void(const QString &path, std::vector<std::string> names, DocumentKind kind)>;
bool readDocuments(LinkPlaces &places, TargetTable &targets, const LinkResolver &resolver, qint64 maxBytes,
                   const AnchorsRead &anchorsRead, QStringList &warnings, QStringList &unreadable, QString *error);
