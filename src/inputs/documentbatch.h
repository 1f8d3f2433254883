#pragma once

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
// again, and a link found before in a thread's folder costs one look. Each
// document's fragment names go to `anchorsRead` (path, sorted names, and
// whether its kind has names), when one is given; a document only partly
// read adds a warning. False, with the user's message, when one cannot be
// read.
using AnchorsRead = std::function<void(const QString &path, std::vector<std::string> names, bool known)>;
bool readDocuments(LinkPlaces &places, TargetTable &targets, const LinkResolver &resolver, qint64 maxBytes,
                   const AnchorsRead &anchorsRead, QStringList &warnings, QString *error);
