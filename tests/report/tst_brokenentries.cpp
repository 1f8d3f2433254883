// The folding of broken links into entries, the one rule the reports for
// people share: a URL broken on many pages is one entry with its page count
// and first places; links to fragments of a broken page fold into the page's
// entry; a missing fragment of a fine page stays an entry of its own.
#include "report/brokenentries.h"

#include <QTest>

namespace {

using V = CheckResult::Verdict;

CheckResult result(const QString &url, V verdict, int status, const QString &detail, const QList<LinkSource> &sources)
{
    CheckResult made;
    made.url = url;
    made.verdict = verdict;
    made.status = status;
    made.category = status == 404 ? QStringLiteral("not found") : status == 200 ? QStringLiteral("OK") : QStringLiteral("other");
    made.detail = detail;
    made.sources = sources;
    made.source = sources.isEmpty() ? QString() : sources.first().text();
    return made;
}

CheckResult broken(const QString &url, int status, const QList<LinkSource> &sources, const QString &detail = {})
{
    return result(url, V::Broken, status, detail, sources);
}

// An entry as "URL | results' URLs | fragment links | pages | places | shown
// places as NAME:LINE:COLUMN=URL".
QString described(const BrokenEntry &entry)
{
    QStringList urls;
    for (const CheckResult *each : entry.results)
        urls += each->url;
    QStringList shown;
    for (const EntryPlace &place : entry.shown)
        shown += place.source.text() + u'=' + place.result->url;
    return QStringList{entry.url, urls.join(u' '), QString::number(entry.fragmentLinks), QString::number(entry.pages),
                       QString::number(entry.places), shown.join(u' ')}
        .join(QStringLiteral(" | "));
}

QList<LinkSource> onPages(int count, const QString &prefix = QStringLiteral("https://h/p"))
{
    QList<LinkSource> places;
    for (int i = 0; i < count; ++i)
        places.append({prefix + QString::number(i) + QStringLiteral(".html"), 40, 3});
    return places;
}

} // namespace

class TstBrokenEntries : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void placesShown_data();
    void placesShown();
    void linkAt_data();
    void linkAt();
};

void TstBrokenEntries::entries_data()
{
    QTest::addColumn<QList<CheckResult>>("results");
    QTest::addColumn<QStringList>("entries");

    const QString a = QStringLiteral("https://h/a.html");
    const QString b = QStringLiteral("https://h/b.html");
    QTest::newRow("nothing broken") << QList<CheckResult>{result("https://h/ok", V::Ok, 200, {}, {{a, 1, 1}}),
                                                          result("mailto:x@y", V::Skipped, 0, "not a web link", {{a, 2, 1}})}
                                    << QStringList();
    QTest::newRow("a footer link broken on 527 pages: one entry, its first three places")
        << QList<CheckResult>{broken("https://h/gone", 404, onPages(527))}
        << QStringList{"https://h/gone | https://h/gone | 0 | 527 | 527 | https://h/p0.html:40:3=https://h/gone "
                       "https://h/p1.html:40:3=https://h/gone https://h/p2.html:40:3=https://h/gone"};
    QTest::newRow("twice on one page, once on the command line: two pages")
        << QList<CheckResult>{broken("https://h/gone", 404, {{a, 1, 2}, {a, 9, 4}, {"argument"}})}
        << QStringList{"https://h/gone | https://h/gone | 0 | 2 | 3 | https://h/a.html:1:2=https://h/gone "
                       "https://h/a.html:9:4=https://h/gone argument=https://h/gone"};
    QTest::newRow("links to fragments of a missing page fold into its entry, the page itself too")
        << QList<CheckResult>{broken("https://h/gone.html#one", 404, {{a, 3, 1}}),
                              result("https://h/ok", V::Ok, 200, {}, {{a, 4, 1}}),
                              broken("https://h/gone.html", 404, {{b, 5, 1}}),
                              broken("https://h/gone.html#two", 404, {{a, 6, 1}, {b, 7, 1}})}
        << QStringList{"https://h/gone.html | https://h/gone.html#one https://h/gone.html https://h/gone.html#two | 2 | 2 | 4 | "
                       "https://h/a.html:3:1=https://h/gone.html#one https://h/b.html:5:1=https://h/gone.html "
                       "https://h/a.html:6:1=https://h/gone.html#two"};
    QTest::newRow("1,008 links to fragments of a missing page: one entry")
        << [] {
               QList<CheckResult> many;
               for (int i = 0; i < 1008; ++i)
                   many.append(broken(QStringLiteral("http://127.0.0.1:9/changelog.html#v%1").arg(i), 404,
                                      {{QStringLiteral("http://127.0.0.1:9/index.html"), i + 1, 5}}));
               return many;
           }()
        << QStringList{"http://127.0.0.1:9/changelog.html | " + [] {
               QStringList urls;
               for (int i = 0; i < 1008; ++i)
                   urls += QStringLiteral("http://127.0.0.1:9/changelog.html#v%1").arg(i);
               return urls.join(u' ');
           }() + " | 1008 | 1 | 1008 | http://127.0.0.1:9/index.html:1:5=http://127.0.0.1:9/changelog.html#v0 "
                 "http://127.0.0.1:9/index.html:2:5=http://127.0.0.1:9/changelog.html#v1 "
                 "http://127.0.0.1:9/index.html:3:5=http://127.0.0.1:9/changelog.html#v2"};
    QTest::newRow("one link to a missing page's fragment keeps its fragment")
        << QList<CheckResult>{broken("https://h/gone.html#one", 404, {{a, 3, 1}})}
        << QStringList{"https://h/gone.html#one | https://h/gone.html#one | 0 | 1 | 1 | https://h/a.html:3:1=https://h/gone.html#one"};
    QTest::newRow("missing fragments of a fine page stay apart")
        << QList<CheckResult>{broken("https://h/a.html#x", 200, {{b, 1, 1}}, "fragment #x not found"),
                              broken("https://h/a.html#y", 200, {{b, 2, 1}}, "fragment #y not found")}
        << QStringList{"https://h/a.html#x | https://h/a.html#x | 0 | 1 | 1 | https://h/b.html:1:1=https://h/a.html#x",
                       "https://h/a.html#y | https://h/a.html#y | 0 | 1 | 1 | https://h/b.html:2:1=https://h/a.html#y"};
    QTest::newRow("a local file's missing page folds; its missing fragment does not")
        << QList<CheckResult>{broken("file:///s/gone.html#a", 0, {{"s/x.md", 1, 1}}, "no such file"),
                              broken("file:///s/gone.html#b", 0, {{"s/x.md", 2, 1}}, "no such file"),
                              broken("file:///s/here.html#c", 0, {{"s/x.md", 3, 1}}, "fragment #c not found")}
        << QStringList{"file:///s/gone.html | file:///s/gone.html#a file:///s/gone.html#b | 2 | 1 | 2 | "
                       "s/x.md:1:1=file:///s/gone.html#a s/x.md:2:1=file:///s/gone.html#b",
                       "file:///s/here.html#c | file:///s/here.html#c | 0 | 1 | 1 | s/x.md:3:1=file:///s/here.html#c"};
    QTest::newRow("fragments of one page that say different things stay apart")
        << QList<CheckResult>{broken("https://h/slow.html#a", 0, {{a, 1, 1}}, "Operation timed out"),
                              broken("https://h/slow.html#b", 503, {{a, 2, 1}})}
        << QStringList{"https://h/slow.html#a | https://h/slow.html#a | 0 | 1 | 1 | https://h/a.html:1:1=https://h/slow.html#a",
                       "https://h/slow.html#b | https://h/slow.html#b | 0 | 1 | 1 | https://h/a.html:2:1=https://h/slow.html#b"};
    QTest::newRow("text that is no URL is never split at a #")
        << QList<CheckResult>{broken("http//h/x#a", 0, {{a, 1, 1}}, "not a valid URL"),
                              broken("http//h/x#b", 0, {{a, 2, 1}}, "not a valid URL")}
        << QStringList{"http//h/x#a | http//h/x#a | 0 | 1 | 1 | https://h/a.html:1:1=http//h/x#a",
                       "http//h/x#b | http//h/x#b | 0 | 1 | 1 | https://h/a.html:2:1=http//h/x#b"};
    QTest::newRow("entries in the order of their first result")
        << QList<CheckResult>{broken("https://h/1#a", 404, {{a, 1, 1}}), broken("https://h/2", 404, {{a, 2, 1}}),
                              broken("https://h/1#b", 404, {{b, 3, 1}})}
        << QStringList{"https://h/1 | https://h/1#a https://h/1#b | 2 | 2 | 2 | https://h/a.html:1:1=https://h/1#a "
                       "https://h/b.html:3:1=https://h/1#b",
                       "https://h/2 | https://h/2 | 0 | 1 | 1 | https://h/a.html:2:1=https://h/2"};
    QTest::newRow("a result without places is where its source says")
        << QList<CheckResult>{[] {
               CheckResult made = broken("https://h/x", 404, {});
               made.source = QStringLiteral("urls.txt:4");
               return made;
           }()}
        << QStringList{"https://h/x | https://h/x | 0 | 1 | 1 | urls.txt:4=https://h/x"};
}

void TstBrokenEntries::entries()
{
    QFETCH(QList<CheckResult>, results);
    QFETCH(QStringList, entries);

    QStringList got;
    for (const BrokenEntry &entry : brokenEntries(results))
        got += described(entry);
    QCOMPARE(got, entries);
}

void TstBrokenEntries::placesShown_data()
{
    QTest::addColumn<qsizetype>("asked");
    QTest::addColumn<qsizetype>("shown");

    QTest::newRow("none") << qsizetype(0) << qsizetype(0);
    QTest::newRow("the first few") << FirstPlaces << FirstPlaces;
    QTest::newRow("more than there are") << qsizetype(50) << qsizetype(12);
    QTest::newRow("all") << AllPlaces << qsizetype(12);
}

// Places are shown across the results of an entry, in input order.
void TstBrokenEntries::placesShown()
{
    QFETCH(qsizetype, asked);
    QFETCH(qsizetype, shown);

    const QList<CheckResult> results{broken("https://h/gone.html#a", 404, onPages(5)),
                                     broken("https://h/gone.html#b", 404, onPages(7, QStringLiteral("https://h/q")))};
    const QList<BrokenEntry> entries = brokenEntries(results, asked);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().places, 12);
    QCOMPARE(entries.first().pages, 12);
    QCOMPARE(entries.first().shown.size(), shown);
    for (qsizetype i = 0; i < shown; ++i) {
        const EntryPlace &place = entries.first().shown.at(i);
        QCOMPARE(place.result, i < 5 ? &results.at(0) : &results.at(1));
        QCOMPARE(place.source.name, i < 5 ? QStringLiteral("https://h/p%1.html").arg(i)
                                          : QStringLiteral("https://h/q%1.html").arg(i - 5));
    }
}

void TstBrokenEntries::linkAt_data()
{
    QTest::addColumn<QList<CheckResult>>("results");
    QTest::addColumn<QStringList>("links"); // at each shown place of the first entry

    const QString a = QStringLiteral("https://h/a.html");
    QTest::newRow("a URL alone: nothing more")
        << QList<CheckResult>{broken("https://h/gone", 404, {{a, 1, 1}})} << QStringList{QString()};
    QTest::newRow("written as the URL: nothing more")
        << QList<CheckResult>{broken("https://h/gone", 404, {{a, 1, 1, "https://h/gone"}})} << QStringList{QString()};
    QTest::newRow("a relative link as written")
        << QList<CheckResult>{broken("file:///s/gone.html", 0, {{"s/a.md", 1, 1, "gone.html"}, {"s/b.md", 2, 1}},
                                     "no such file")}
        << QStringList{"gone.html", QString()};
    QTest::newRow("a folded entry: each place's fragment, the page's own place nothing")
        << QList<CheckResult>{broken("https://h/gone.html#one", 404, {{a, 1, 1}}),
                              broken("https://h/gone.html", 404, {{a, 2, 1}}),
                              broken("https://h/gone.html#two", 404, {{a, 3, 1, "gone.html#two"}})}
        << QStringList{"#one", QString(), "gone.html#two"};
}

void TstBrokenEntries::linkAt()
{
    QFETCH(QList<CheckResult>, results);
    QFETCH(QStringList, links);

    const QList<BrokenEntry> entries = brokenEntries(results, AllPlaces);
    QStringList got;
    for (const EntryPlace &place : entries.first().shown)
        got += ::linkAt(place, entries.first());
    QCOMPARE(got, links);
}

QTEST_GUILESS_MAIN(TstBrokenEntries)
#include "tst_brokenentries.moc"
