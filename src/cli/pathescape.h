#pragma once

#include <QString>

// How a path, read from a folder, leads out of it, if it does.
enum class PathEscape {
    None,         // it stays inside
    Absolute,     // it starts at the root
    Parent,       // its ".." steps climb above the folder
    SymbolicLink, // a symbolic link on its way points out of the folder
};

// Follows path from folder as the system will when the file is opened or
// written: every symbolic link on the way, the last one too and one whose
// target does not exist yet (a file written through it lands there), each
// ".." taken after the links before it. What does not exist yet is taken as
// written. A folder that cannot be found, or links that go round in a
// circle, count as leading out.
PathEscape pathEscape(const QString &folder, const QString &path);
