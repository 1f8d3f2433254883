#pragma once

#include <QByteArray>
#include <QString>

// Whole files for fixtures and for reading back what a program wrote.

// Writes the bytes to the path, making its folders first; false when any
// step fails, so a test can QVERIFY it and stop at the real cause.
bool writeTestFile(const QString &path, const QByteArray &bytes);

// The whole content of the file; a null array when it cannot be read, which
// a test tells from an empty file with isNull().
QByteArray readTestFile(const QString &path);
