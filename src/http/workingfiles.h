#pragma once

#include <QString>

// The window's working files: plain names with no folder, so they lie in the
// process's current directory. The HTTP component writes the header and the
// body of every answer; the window reads them back, and passes a link list on
// to the URL list through the transfer file. Every user takes the name from
// here. "head.txt" and "Head.txt" name one file where names are compared
// without regard to case: elsewhere every side uses "Head.txt".
namespace WorkingFiles {

inline const QString Header = QStringLiteral("Head.txt");
inline const QString Body = QStringLiteral("Body.htm");
inline const QString Transfer = QStringLiteral("temp.txt");

} // namespace WorkingFiles
