#include "inputs/documentbatch.h"

#include "core/messagetext.h"
#include "core/parallelfor.h"
#include "core/repositoryroot.h"
#include "inputs/documentreader.h"
#include "inputs/ignoredlink.h"
#include "inputs/linkmemo.h"
#include "url/linkresolver.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// What a worker thread hands back of one local document (its links go
// straight into its segment).
struct ReadDocument
{
    QString error;
    QString path; // absolute and clean
    bool truncated = false;
    DocumentKind kind = DocumentKind::Text; // as it was read
    std::vector<std::string> anchors;
    std::vector<TargetTable::Added> added; // URLs new to the run
};

// A document's plain links (LinkResolver::plainLink()), resolved and waiting
// to be looked up together: their texts and fragments lie end to end in one
// string that keeps its memory from document to document.
struct PlainLinks
{
    struct Link
    {
        qsizetype item;     // in the segment's items
        qsizetype at;       // its text, then its fragment, in chars
        qsizetype textSize;
        qsizetype fragmentSize;
        bool keyed;         // its key holds "#" and the fragment
        std::string_view memoKey; // the link as written, for the memo; empty: not kept there
    };
    std::vector<Link> links;
    QString chars;
    std::vector<QStringView> keys;
    std::vector<TargetIndex::Found> found;

    void clear()
    {
        links.clear();
        chars.resize(0);
    }
    void add(qsizetype item, const QString &text, const QString &fragment, bool keyed, std::string_view memoKey)
    {
        links.push_back({item, chars.size(), text.size(), fragment.size(), keyed, memoKey});
        chars.append(text).append(u'#').append(fragment);
    }
    QStringView text(const Link &link) const { return QStringView(chars).sliced(link.at, link.textSize); }
    QStringView fragment(const Link &link) const
    {
        return QStringView(chars).sliced(link.at + link.textSize + 1, link.fragmentSize);
    }
    // Each link's index in `index`, added where it is new.
    const std::vector<TargetIndex::Found> &lookUp(TargetIndex &index)
    {
        keys.clear();
        for (const Link &link : links)
            keys.push_back(QStringView(chars).sliced(link.at, link.keyed ? link.textSize + 1 + link.fragmentSize
                                                                           : link.textSize));
        found.resize(links.size());
        index.findOrAdd(keys, found);
        return found;
    }
};

// Where a Markdown file's root-relative links point without --root-dir, as
// GitHub resolves them: the root of the git work tree that holds it, else
// the folder argument that found it, else (a file argument, a glob's match)
// its own folder.
QString markdownRootOf(const QString &folder, const CollectedInput &input)
{
    const QString workTree = workTreeRoot(folder);
    if (!workTree.isEmpty())
        return workTree;
    if (!input.foundIn.isEmpty()) {
        const QFileInfo argument(input.foundIn);
        if (argument.isDir())
            return argument.absoluteFilePath();
    }
    return folder;
}

} // namespace

bool readDocuments(LinkPlaces &places, TargetTable &targets, const LinkResolver &resolver, qint64 maxBytes,
                   const AnchorsRead &anchorsRead, QStringList &warnings, QStringList &unreadable, QString *error)
{
    QList<int> pending;
    QList<LinkPlaces::Segment> &allSegments = places.segments();
    for (int i = 0; i < allSegments.size(); ++i) {
        if (allSegments.at(i).unreadDocument)
            pending.append(i);
    }
    // A few hundred at a time: all cores busy, and only those documents'
    // new URLs held apart at once before they join the run's list.
    constexpr qsizetype Batch = 256;
    // What each thread resolved in the folder of its last document: a
    // site's pages link to the same places from the same folder again and
    // again. Kept only for documents that name no base of their own.
    constexpr qsizetype MemoSize = 50000;
    std::vector<LinkMemo> memoByWorker(parallelWorkers());
    std::vector<PlainLinks> plainByWorker(parallelWorkers());
    std::vector<QString> folderByWorker(parallelWorkers());
    std::vector<QUrl> rootByWorker(parallelWorkers()); // a Markdown file's own root; empty for the others
    // The root of each Markdown file's folder, looked up once a folder.
    struct MarkdownRoot
    {
        QString folder;
        QString foundIn;
        QUrl root;
    };
    std::vector<MarkdownRoot> markdownRootByWorker(parallelWorkers());
    LinkPlaces::Segment *const segments = allSegments.data(); // detached here, not in the threads
    const QString workingFolder = QDir::currentPath();
    for (qsizetype first = 0; first < pending.size(); first += Batch) {
        const qsizetype count = std::min(Batch, pending.size() - first);
        std::vector<ReadDocument> read(static_cast<std::size_t>(count));
        // Each thread fills its documents' segments and numbers the URLs it
        // finds at once; the new ones' targets wait in `read` until all are
        // done, then take their places in the table.
        parallelFor(read.size(), [&](std::size_t i, std::size_t worker) {
            LinkPlaces::Segment &segment = segments[pending.at(first + qsizetype(i))];
            const CollectedInput &input = segment.document;
            // As QFileInfo::absoluteFilePath() makes it, without asking
            // for the working folder each time.
            const QString path = QDir::cleanPath(QDir::isAbsolutePath(input.text) ? input.text
                                                                                 : workingFolder + u'/' + input.text);
            std::optional<DocumentKind> kind;
            if (input.asHtml)
                kind = DocumentKind::Html;
            LocalDocument document = readLocalDocument(path, input.text, kind, maxBytes);
            ReadDocument &out = read[i];
            out.error = document.error;
            if (!out.error.isEmpty()) {
                // Found by a folder walk or a glob: the run goes on, and
                // reports the document itself broken, with why.
                if (!input.foundIn.isEmpty()) {
                    const LinkTarget broken = uncheckedTarget(LinkTarget::Kind::Invalid, input.text, out.error);
                    segment.items.append({targets.intern(broken, out.added), 0, 0});
                }
                return;
            }
            out.truncated = document.truncated;
            out.kind = document.kind;
            out.path = path;
            out.anchors = std::move(document.links.anchors);
            std::sort(out.anchors.begin(), out.anchors.end()); // here, not in the merge that waits for all
            const QUrl self = QUrl::fromLocalFile(path);
            const QStringView folder = QStringView(path).left(path.lastIndexOf(u'/') + 1);
            QUrl root;
            if (document.kind == DocumentKind::Markdown && !resolver.hasRootDir()) {
                MarkdownRoot &known = markdownRootByWorker[worker];
                if (known.root.isEmpty() || folder != known.folder || input.foundIn != known.foundIn) {
                    known.folder = folder.toString();
                    known.foundIn = input.foundIn;
                    known.root = LinkResolver::rootOf(markdownRootOf(known.folder, input));
                }
                root = known.root;
            }
            const QUrl base = resolver.baseOf(self, document.links.base, root);
            const bool cached = document.links.base.empty();
            LinkMemo &memo = memoByWorker[worker];
            // A root-relative link resolves by the document's root: the memo
            // serves one folder's documents with one root.
            if (memo.size() > MemoSize || folder != folderByWorker[worker] || root != rootByWorker[worker]) {
                memo.clear();
                folderByWorker[worker] = folder.toString();
                rootByWorker[worker] = root;
            }
            const LinkResolver::LocalBase local = LinkResolver::localBase(self);
            QString text, fragment;
            PlainLinks &plain = plainByWorker[worker];
            plain.clear();
            QList<LinkPlaces::Item> &items = segment.items;
            items.reserve(qsizetype(document.links.links.size()));
            for (const FoundLink &link : document.links.links) {
                if (link.ignoredBy != IgnoredBy::None) {
                    items.append({targets.intern(ignoredLinkTarget(link), out.added), link.line, link.column});
                    continue;
                }
                // A link that is only a fragment or a query depends on the
                // document itself, not only its folder.
                const bool reusable = cached && !link.url.empty() && link.url[0] != '#' && link.url[0] != '?';
                if (reusable) {
                    const int known = memo.find(link.url);
                    if (known >= 0) {
                        items.append({known, link.line, link.column});
                        continue;
                    }
                }
                // Most links of a site are plain relative paths: resolved by
                // string work into the thread's own strings, and looked up
                // among the URLs the run knows once all are resolved; a
                // known one costs no memory and no URL object.
                if (cached && resolver.plainLink(link.url, local, &text, &fragment)) {
                    const bool keyed = targets.linkKey().keepsFragment(fragment);
                    plain.add(items.size(), text, fragment, keyed, reusable ? link.url : std::string_view());
                    items.append({-1, link.line, link.column});
                    continue;
                }
                const int index = targets.intern(resolver.resolve(link.url, self, base, root), out.added);
                if (reusable)
                    memo.add(link.url, index);
                items.append({index, link.line, link.column});
            }
            const std::vector<TargetIndex::Found> &found = plain.lookUp(targets.index());
            for (std::size_t i = 0; i < found.size(); ++i) {
                const PlainLinks::Link &link = plain.links[i];
                if (found[i].added) {
                    // A new fragment of a known address shares its URL;
                    // only a new address is parsed.
                    const QStringView address = plain.text(link);
                    const TargetIndex::Address shared = targets.index().address(address, [&] {
                        const QString made = address.toString();
                        return TargetIndex::Address{made, QUrl::fromEncoded(made.toLatin1(), QUrl::StrictMode)};
                    });
                    LinkTarget target;
                    target.kind = LinkTarget::Kind::File;
                    target.text = shared.text;
                    target.url = shared.url;
                    if (link.fragmentSize > 0)
                        target.fragment = plain.fragment(link).toString();
                    out.added.push_back({found[i].index, shared.id, std::move(target)});
                }
                items[link.item].target = found[i].index;
                if (!link.memoKey.empty())
                    memo.add(link.memoKey, found[i].index);
            }
        });
        for (qsizetype i = 0; i < count; ++i) {
            LinkPlaces::Segment &segment = allSegments[pending.at(first + i)];
            ReadDocument &document = read[std::size_t(i)];
            segment.unreadDocument = false;
            if (!document.error.isEmpty()) {
                if (segment.document.foundIn.isEmpty()) {
                    *error = document.error; // named on the command line: a usage error
                    return false;
                }
                segment.sourceName = segment.document.foundIn;
                targets.place(document.added);
                unreadable.append(document.error);
                continue;
            }
            if (document.truncated)
                warnings.append(QStringLiteral("only the start of %1 was read: it is larger than a document "
                                                 "korvel-check reads")
                                      .arg(escapedForMessage(segment.document.text)));
            segment.sourceName = segment.document.text;
            targets.place(document.added);
            for (const LinkPlaces::Item &item : std::as_const(segment.items))
                targets.markLinkedFrom(item.target, document.kind == DocumentKind::Markdown);
            if (anchorsRead)
                anchorsRead(document.path, std::move(document.anchors), document.kind);
        }
    }
    return true;
}
