#pragma once

#include "core/checkresult.h"
#include "inputs/inputargument.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What --fix does with the results that carry a mend (LinkMend): each place
// of such a link in a Markdown or HTML document is rewritten there, only the
// link's bytes, found at its line and column as written (references and
// percent-encoding and all). A document is mended only where that is safe:
// a regular file, not a symbolic link, whose real path lies under the real
// path of an input with no symbolic link on the way, that has not changed
// since the run began, read whole within the size a run reads.
class LinkMends
{
public:
    // The run's inputs (the only places written in), and when the run began:
    // a document changed after that is left alone.
    LinkMends(const QList<InputArgument> &inputs, const QDateTime &runStart);

    // Keeps the places of a result that carries a mend (every place: the
    // run is asked for them all).
    void add(const CheckResult &result);

    // A document with its links mended.
    struct MendedFile
    {
        QString name;      // as the run named it
        QString path;      // its real path: where it is written
        QByteArray before; // as read
        QByteArray after;
        int links = 0;     // links mended in it
    };
    // Reads every document that has a mend and mends it; what cannot be
    // mended, and why, goes to `warnings`.
    QList<MendedFile> mend(QStringList &warnings) const;

    // Whether the file holds still what was read of it: nothing came in
    // between, and it may be replaced with its mended bytes.
    static bool unchangedSinceRead(const MendedFile &file);

    // The document's name for a diff: from the current folder.
    static QString diffName(const MendedFile &file);

private:
    struct Place
    {
        int line = 0;
        int column = 0;
        LinkMend mend;
    };
    struct Root
    {
        QString absolute;  // the input's folder as given, made absolute
        QString canonical; // its real path
    };

    // Why a document may not be written; empty when it may (its real path in *real).
    QString refusal(const QString &name, QString *real) const;

    QList<Root> m_roots;
    QDateTime m_runStart;
    QHash<QString, QList<Place>> m_places; // by document, in the order found
    QStringList m_order;                    // the documents, in the order first found
};
