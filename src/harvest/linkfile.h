#pragma once

#include "compactbytelist.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Writes a link file: each entry as it stands followed by CR LF (the last
// one too); no entries give an empty file. The new content replaces the old
// in one step, so a failure leaves an existing file as it was. Throws
// "Cannot create file <path>" (the path as given) when the file cannot be
// created or replaced: a folder without write access, a read-only file, a
// folder in the way, a full disk.
void writeLinkFile(const QString &path, const QList<QByteArray> &entries);
void writeLinkFile(const QString &path, const CompactByteList &entries);
