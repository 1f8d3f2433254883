#include "inputs/inputcollector.h"

#include "core/linktarget.h"
#include "core/messagetext.h"
#include "inputs/folderwalk.h"
#include "inputs/inputfilter.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

using Kind = CollectedInput::Kind;

// Adds the documents of a path an argument named or a glob matched: a file,
// or the HTML and Markdown files under a folder; returns how many. `glob`
// is the glob's argument, empty for a path named itself. *leftOut is set
// when the filter left any out.
qsizetype addPath(const QString &path, const QString &glob, InputFilter &filter, CollectedInputs &collected,
                  bool *leftOut)
{
    if (!QFileInfo(path).isDir()) {
        // A file named itself is checked though git ignores it, as asked;
        // --exclude-path is the user's own word and holds for it too (a hook
        // hands over every file it was given).
        if (filter.excludes(path)) {
            *leftOut = true;
            return 0;
        }
        collected.inputs.append({Kind::Document, path, false, glob});
        return 1;
    }
    bool walkLeftOut = false;
    const QStringList files = siteDocumentsUnder(path, filter, &walkLeftOut);
    *leftOut = *leftOut || walkLeftOut;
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

// What is said of a folder or glob whose every document the ignore rules
// left out.
QString leftOutWarning(const QString &argument)
{
    return QStringLiteral("nothing to check in %1: .gitignore or --exclude-path leaves out all it holds "
                          "(--no-ignore checks what git ignores)")
        .arg(quotedForMessage(argument));
}

} // namespace

CollectedInputs collectInputs(const QList<InputArgument> &inputs)
{
    InputFilter nothingLeftOut;
    return collectInputs(inputs, nothingLeftOut);
}

CollectedInputs collectInputs(const QList<InputArgument> &inputs, InputFilter &filter)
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
            bool leftOut = false;
            if (addPath(text, QString(), filter, collected, &leftOut) == 0) {
                if (leftOut) {
                    // A file the user both named and excluded is no news.
                    if (info.isDir())
                        collected.warnings.append(leftOutWarning(text));
                    continue;
                }
                collected.error = nothingFound(text, false, 0);
                return collected;
            }
        } else if (isGlobPattern(text)) {
            bool leftOut = false;
            const QStringList paths = pathsMatching(text, filter, &leftOut);
            qsizetype documents = 0;
            for (const QString &path : paths)
                documents += addPath(path, text, filter, collected, &leftOut);
            if (documents == 0) {
                if (leftOut) {
                    collected.warnings.append(leftOutWarning(text));
                    continue;
                }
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
    collected.warnings += filter.takeWarnings();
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
