#pragma once

#include <QString>

// The detail of a link whose #fragment names no place in its target
// (fragment as written, percent-encoded): "fragment #NAME not found", the
// name decoded and without a fragment directive.
QString fragmentNotFound(const QString &fragment);
