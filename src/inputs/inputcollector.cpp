#include "inputs/inputcollector.h"

#include "core/linktarget.h"
#include "core/messagetext.h"
#include "inputs/folderwalk.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

using Kind = CollectedInput::Kind;

// Adds the documents of a path an argument named or a glob matched: a file,
// or the HTML and Markdown files under a folder; returns how many. `glob`
// is the glob's argument, empty for a path named itself.
qsizetype addPath(const QString &path, const QString &glob, CollectedInputs &collected)
{
    if (!QFileInfo(path).isDir()) {
        collected.inputs.append({Kind::Document, path, false, glob});
        return 1;
    }
    const QStringList files = siteDocumentsUnder(path);
    const QString foundIn = glob.isEmpty() ? path : glob;
    for (const QString &file : files)
        collected.inputs.append({Kind::Document, file, false, foundIn});
    return files.size();
}

// Why a folder or glob argument that gave no document stops the run, naming
// it, even beside arguments that gave some: a CI job whose documents moved
// must fail, not pass with nothing checked. An argument whose documents are
// there but hold no links is fine.
// Documents the user's own rules leave out (ignore files, --exclude-path,
// --changed-since, once there are such) are to be told apart here from
// documents there are none of: an argument whose every document they left
// out is said in CollectedInputs::warnings, and the run goes on.
QString nothingFound(const QString &argument, bool glob, qsizetype matches)
{
    if (!glob)
        return QStringLiteral("no HTML or Markdown file in folder %1").arg(escapedForMessage(argument));
    if (matches == 0)
        return QStringLiteral("no file matches %1").arg(escapedForMessage(argument));
    return QStringLiteral("no HTML or Markdown file in the folders %1 matches").arg(escapedForMessage(argument));
}

} // namespace

CollectedInputs collectInputs(const QList<InputArgument> &inputs)
{
    CollectedInputs collected;
    for (const InputArgument &input : inputs) {
        const QString &text = input.text;
        switch (input.kind) {
        case InputArgument::Kind::UrlFile:
            collected.inputs.append({Kind::UrlLines, text});
            continue;
        case InputArgument::Kind::Page:
            if (text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
                || text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
                collected.inputs.append({Kind::WebPage, text});
            else if (text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
                collected.inputs.append({Kind::Document, QUrl(text).toLocalFile(), true});
            else
                collected.inputs.append({Kind::Document, text, true});
            continue;
        case InputArgument::Kind::Url:
            break;
        }
        // A positional argument.
        const QFileInfo info(text);
        if (text == u"-") {
            collected.inputs.append({Kind::UrlLines, text});
        } else if (!urlSchemeOf(text).isEmpty() && !info.exists()) {
            collected.inputs.append({Kind::Url, text});
        } else if (info.exists()) {
            if (addPath(text, QString(), collected) == 0) {
                collected.error = nothingFound(text, false, 0);
                return collected;
            }
        } else if (isGlobPattern(text)) {
            const QStringList paths = pathsMatching(text);
            qsizetype documents = 0;
            for (const QString &path : paths)
                documents += addPath(path, text, collected);
            if (documents == 0) {
                collected.error = nothingFound(text, true, paths.size());
                return collected;
            }
        } else {
            collected.error = QStringLiteral("%1 is no file, folder, glob or URL (a URL needs its scheme, such as "
                                             "https://)")
                                  .arg(quotedForMessage(text));
            return collected;
        }
    }
    return collected;
}

CollectedSitemaps collectSitemaps(const QStringList &values)
{
    CollectedSitemaps collected;
    for (const QString &sitemap : values) {
        QString path = sitemap;
        if (!urlSchemeOf(sitemap).isEmpty() && !QFileInfo::exists(sitemap)) {
            const LinkTarget target = targetFromArgument(sitemap);
            if (target.kind == LinkTarget::Kind::Http) {
                collected.urls.append(sitemap);
                continue;
            }
            if (target.kind != LinkTarget::Kind::File) {
                collected.error = QStringLiteral("not a usable sitemap address: %1").arg(escapedForMessage(sitemap));
                return collected;
            }
            path = target.url.toLocalFile();
        }
        const QFileInfo info(path);
        if (info.isDir()) {
            collected.error = QStringLiteral("%1 is a folder, not a sitemap (--sitemap takes a sitemap's URL or file)")
                                  .arg(quotedForMessage(sitemap));
            return collected;
        }
        if (!info.isFile()) {
            collected.error = QStringLiteral("%1 is no sitemap file or URL (a URL needs its scheme, such as https://)")
                                  .arg(quotedForMessage(sitemap));
            return collected;
        }
        if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
            collected.error =
                QStringLiteral("cannot read sitemap %1: %2").arg(escapedForMessage(sitemap), fileFailureReason(file));
            return collected;
        }
        collected.files.append(path);
    }
    return collected;
}
