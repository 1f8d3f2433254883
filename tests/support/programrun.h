#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What a run of the program gave back.
struct Run
{
    int exitCode = -1; // -1 when it did not start, crashed or ran over 30 s
    QByteArray out;
    QByteArray err;
};

// Runs korvel-check while this thread's event loop keeps the test servers
// answering. With standardOutputFile, its standard output goes to that file
// (such as /dev/full) instead of Run::out. childSetup, when given, runs in
// the child process before the program starts (it may call only what is
// safe after fork(), such as system calls).
Run runProgram(const QStringList &arguments, const QByteArray &input = {}, const QString &workDir = {},
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
               const QString &standardOutputFile = {}, const std::function<void()> &childSetup = {});
