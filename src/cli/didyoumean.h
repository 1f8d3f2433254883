#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The one of `names` that a mistyped `given` most likely means: the nearest
// within two edits (a letter added, dropped, changed, or two swapped; one
// edit for a word of four letters or fewer), the first of the nearest in
// `names`' order; else the only name that `given` is the start of. Empty
// when no name is that close.
QString closestName(QStringView given, const QStringList &names);

// A message's second line for a mistyped name, in git's words: "did you
// mean '--accept'?" (`prefix` and the closest name); empty when no name is
// close.
QString didYouMean(QStringView given, const QStringList &names, QStringView prefix = {});
