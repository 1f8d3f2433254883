#pragma once

#include <QByteArray>
#include <QString>

// The unified diff of a file whose lines were changed in place (as many
// lines after as before: no line break added or taken away), with three
// lines of context, under `--- a/PATH` and `+++ b/PATH`, as `git apply` and
// `patch -p1` read it. Each line keeps its own bytes (a CR before its LF
// too); a last line without a line break is marked so. Empty when nothing
// changed.
QByteArray unifiedDiff(const QString &path, const QByteArray &before, const QByteArray &after);
