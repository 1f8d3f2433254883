#include "inputs/inputcollector.h"

#include "inputs/folderwalk.h"
#include "core/linktarget.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

using Kind = CollectedInput::Kind;

void addPath(const QString &path, CollectedInputs &collected, bool fromGlob)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        const QStringList files = siteDocumentsUnder(path);
        if (files.isEmpty() && !fromGlob)
            collected.warnings.append(QStringLiteral("no HTML or Markdown file in folder %1").arg(path));
        for (const QString &file : files)
            collected.inputs.append({Kind::Document, file});
    } else {
        collected.inputs.append({Kind::Document, path});
    }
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
            addPath(text, collected, false);
        } else if (isGlobPattern(text)) {
            const QStringList paths = pathsMatching(text);
            if (paths.isEmpty())
                collected.warnings.append(QStringLiteral("no file matches %1").arg(text));
            for (const QString &path : paths)
                addPath(path, collected, true);
        } else {
            collected.error = QStringLiteral("'%1' is no file, folder, glob or URL (a URL needs its scheme, such as "
                                             "https://)")
                                  .arg(text);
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
                collected.error = QStringLiteral("not a usable sitemap address: %1").arg(sitemap);
                return collected;
            }
            path = target.url.toLocalFile();
        }
        const QFileInfo info(path);
        if (info.isDir()) {
            collected.error = QStringLiteral("'%1' is a folder, not a sitemap (--sitemap takes a sitemap's URL or file)")
                                  .arg(sitemap);
            return collected;
        }
        if (!info.isFile()) {
            collected.error = QStringLiteral("'%1' is no sitemap file or URL (a URL needs its scheme, such as https://)")
                                  .arg(sitemap);
            return collected;
        }
        if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
            collected.error = QStringLiteral("cannot read sitemap %1: %2").arg(sitemap, file.errorString());
            return collected;
        }
        collected.files.append(path);
    }
    return collected;
}
