// What a change touched, as --changed-since asks it: git's unified diff
// read into each file's changed lines, its paths as git writes them (blanks,
// quotes, bytes beyond ASCII) and removed lines that look like headers; and
// the questions the run asks of it: how much of a document to read, which
// lines changed, and which links elsewhere point at what was taken away.
#include "inputs/changedlines.h"
#include "inputs/diffhunks.h"

#include <QTest>

class TstChangedLines : public QObject
{
    Q_OBJECT

private slots:
    void diffs_data();
    void diffs();
    void quotedPaths_data();
    void quotedPaths();
    void scopes_data();
    void scopes();
    void changedLines_data();
    void changedLines();
    void touchedTargets_data();
    void touchedTargets();

private:
    static ChangedLines sample();
};

namespace {

// A file's diff on one line: "path < old path: first+count ...; removed | added".
QStringList shown(const QList<FileDiff> &files)
{
    QStringList out;
    for (const FileDiff &file : files) {
        QStringList spans;
        for (const LineSpan &span : file.lines)
            spans.append(QStringLiteral("%1+%2").arg(span.first).arg(span.count));
        out.append(QStringLiteral("%1 < %2: %3; %4| %5")
                       .arg(file.path, file.oldPath, spans.join(u' '), QString::fromUtf8(file.removed),
                            QString::fromUtf8(file.added)));
    }
    return out;
}

QByteArray header(const QByteArray &path)
{
    return "diff --git a/" + path + " b/" + path + "\nindex 1111111..2222222 100644\n--- a/" + path + "\n+++ b/"
           + path + "\n";
}

} // namespace

void TstChangedLines::diffs_data()
{
    QTest::addColumn<QByteArray>("diff");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("a changed line") << header("a.md") + "@@ -3 +3 @@\n-## Old\n+## New\n"
                                    << QStringList{"a.md < a.md: 3+1; ## Old\n| ## New\n"};
    QTest::newRow("hunks of lines added, changed and removed")
        << header("docs/a.md") + "@@ -2,0 +3,2 @@\n+x\n+y\n@@ -10,2 +12 @@ ## Section\n-p\n-q\n+r\n@@ -20 +21,0 @@\n-z\n"
        << QStringList{"docs/a.md < docs/a.md: 3+2 12+1; p\nq\nz\n| x\ny\nr\n"};
    QTest::newRow("context lines are not changed ones")
        << header("a.md") + "@@ -1,3 +1,4 @@\n a\n-b\n+B\n+C\n c\n" << QStringList{"a.md < a.md: 2+2; b\n| B\nC\n"};
    QTest::newRow("an added file")
        << QByteArray("diff --git a/n.md b/n.md\nnew file mode 100644\nindex 0000000..3333333\n--- /dev/null\n"
                      "+++ b/n.md\n@@ -0,0 +1,2 @@\n+# N\n+[x](y.md)\n")
        << QStringList{"n.md < : 1+2; | # N\n[x](y.md)\n"};
    QTest::newRow("a deleted file")
        << QByteArray("diff --git a/c.md b/c.md\ndeleted file mode 100644\nindex 4444444..0000000\n--- a/c.md\n"
                      "+++ /dev/null\n@@ -1,2 +0,0 @@\n-# C\n-text\n")
        << QStringList{" < c.md: ; # C\ntext\n| "};
    QTest::newRow("a deleted file without its lines")
        << QByteArray("diff --git a/c d.md b/c d.md\ndeleted file mode 100644\nindex 4444444..0000000\n")
        << QStringList{" < c d.md: ; | "};
    QTest::newRow("an empty file added, which has no hunk")
        << QByteArray("diff --git a/e.md b/e.md\nnew file mode 100644\nindex 0000000..e69de29\n")
        << QStringList{"e.md < : ; | "};
    QTest::newRow("removed lines that read as headers")
        << header("a.md") + "@@ -2,3 +1,0 @@\n--- a/x.md\n-+++ b/evil.md\n-diff --git a/e b/e\n"
        << QStringList{"a.md < a.md: ; -- a/x.md\n+++ b/evil.md\ndiff --git a/e b/e\n| "};
    QTest::newRow("no newline at the end")
        << header("a.md") + "@@ -5 +5 @@\n-old\n\\ No newline at end of file\n+new\n\\ No newline at end of file\n"
        << QStringList{"a.md < a.md: 5+1; old\n| new\n"};
    QTest::newRow("two files")
        << header("a.md") + "@@ -1 +1 @@\n-a\n+A\n" + header("b b.md") + "@@ -0,0 +7 @@\n+b\n"
        << QStringList{"a.md < a.md: 1+1; a\n| A\n", "b b.md < b b.md: 7+1; | b\n"};
    QTest::newRow("a name with blanks, its ---/+++ lines ending in a tab")
        << QByteArray("diff --git a/my file.md b/my file.md\n--- a/my file.md\t\n+++ b/my file.md\t\n@@ -0,0 +1 @@\n"
                      "+x\n")
        << QStringList{"my file.md < my file.md: 1+1; | x\n"};
    QTest::newRow("a quoted name")
        << QByteArray("diff --git \"a/caf\\303\\251 \\\"q\\\".md\" \"b/caf\\303\\251 \\\"q\\\".md\"\n"
                      "--- \"a/caf\\303\\251 \\\"q\\\".md\"\n+++ \"b/caf\\303\\251 \\\"q\\\".md\"\n@@ -1 +1 @@\n-a\n+b\n")
        << QStringList{QStringLiteral("caf\u00e9 \"q\".md < caf\u00e9 \"q\".md: 1+1; a\n| b\n")};
    QTest::newRow("a mode changed, no line") << QByteArray("diff --git a/a.md b/a.md\nold mode 100644\nnew mode 100755\n")
                                             << QStringList{"a.md < a.md: ; | "};
    QTest::newRow("a hunk header past any line number")
        << header("a.md") + "@@ -1 +99999999999 @@\n-a\n+b\n" << QStringList{"a.md < a.md: ; | "};
    QTest::newRow("a hunk shorter than its header says")
        << header("a.md") + "@@ -1,2 +1,2 @@\n-a\n+b\n" + header("b.md") + "@@ -4 +4 @@\n-c\n+d\n"
        << QStringList{"a.md < a.md: 1+1; a\n| b\n", "b.md < b.md: 4+1; c\n| d\n"};
    QTest::newRow("not a diff") << QByteArray("@@ -1 +1 @@\n-a\n+b\n") << QStringList{};
}

void TstChangedLines::diffs()
{
    QFETCH(QByteArray, diff);
    QFETCH(QStringList, files);
    QCOMPARE(shown(parseUnifiedDiff(diff)), files);
}

void TstChangedLines::quotedPaths_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("as it is") << QByteArray("b/a b.md") << true << QByteArray("b/a b.md");
    QTest::newRow("escapes") << QByteArray("\"b/\\t\\n\\\\\\\"x\"") << true << QByteArray("b/\t\n\\\"x");
    QTest::newRow("octal bytes") << QByteArray("\"b/\\303\\251\"") << true << QByteArray("b/\xc3\xa9");
    QTest::newRow("a backslash at the end") << QByteArray("\"b/x\\\"") << false << QByteArray();
    QTest::newRow("not octal") << QByteArray("\"b/\\389\"") << false << QByteArray();
    QTest::newRow("octal past a byte") << QByteArray("\"b/\\777\"") << false << QByteArray();
    QTest::newRow("a quote inside") << QByteArray("\"b/\"x\"") << false << QByteArray();
    QTest::newRow("unended") << QByteArray("\"b/x") << false << QByteArray();
}

void TstChangedLines::quotedPaths()
{
    QFETCH(QByteArray, written);
    QFETCH(bool, readable);
    QFETCH(QByteArray, path);
    const std::optional<QByteArray> unquoted = unquotedGitPath(written);
    QCOMPARE(unquoted.has_value(), readable);
    if (readable)
        QCOMPARE(*unquoted, path);
}

ChangedLines TstChangedLines::sample()
{
    const QByteArray diff =
        header("docs/a.md") + "@@ -3 +3 @@\n-## Old heading\n+## New heading\n@@ -8,0 +9,3 @@\n+x\n+y\n+z\n"
        + "diff --git a/gone.md b/gone.md\ndeleted file mode 100644\n--- a/gone.md\n+++ /dev/null\n@@ -1 +0,0 @@\n"
          "-# Gone\n"
        + header("page.html") + "@@ -4 +3,0 @@\n-<p id=\"intro\">x</p>\n" + header("Setup.md")
        + "@@ -1 +0,0 @@\n-## Step\n" + header("refs.md") + "@@ -7 +7 @@\n-[docs]: old.md\n+  [the docs]: new.md\n"
        + header("based.html") + "@@ -2 +1,0 @@\n-<BASE href=\"/v1/\">\n"
        + header("split.html") + "@@ -3 +3 @@\n-  id=\"later\" class=\"x\">\n+  class=\"x\">\n"
        + header("underlined.md") + "@@ -4 +4 @@\n-The Old Title\n+The New Title\n"
        // A file named again with no line changed keeps the lines it had.
        + "diff --git a/docs/a.md b/docs/a.md\nold mode 100644\nnew mode 100755\n";
    return ChangedLines(QStringLiteral("/repo"), parseUnifiedDiff(diff),
                        {QStringLiteral("new.md"), QStringLiteral("node_modules/")});
}

void TstChangedLines::scopes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ChangedLines::Scope>("scope");

    using Scope = ChangedLines::Scope;
    QTest::newRow("changed") << "/repo/docs/a.md" << Scope::Lines;
    QTest::newRow("only lines removed") << "/repo/page.html" << Scope::Lines;
    QTest::newRow("not in the diff") << "/repo/docs/b.md" << Scope::Unchanged;
    QTest::newRow("untracked") << "/repo/new.md" << Scope::Whole;
    QTest::newRow("in an untracked folder") << "/repo/node_modules/x/README.md" << Scope::Whole;
    QTest::newRow("a folder's name is no prefix of a file's") << "/repo/node_modulesx.md" << Scope::Unchanged;
    QTest::newRow("a link's definition changed") << "/repo/refs.md" << Scope::Whole;
    QTest::newRow("its <base> taken away") << "/repo/based.html" << Scope::Whole;
    QTest::newRow("outside the work tree") << "/elsewhere/a.md" << Scope::Whole;
    QTest::newRow("a sibling folder named like the root") << "/repository/docs/a.md" << Scope::Whole;
}

void TstChangedLines::scopes()
{
    QFETCH(QString, path);
    QFETCH(ChangedLines::Scope, scope);
    QCOMPARE(sample().scopeOf(path), scope);
}

void TstChangedLines::changedLines_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("changed");

    const QString a = QStringLiteral("/repo/docs/a.md");
    QTest::newRow("before the first") << a << 2 << false;
    QTest::newRow("a changed line") << a << 3 << true;
    QTest::newRow("between") << a << 8 << false;
    QTest::newRow("first added") << a << 9 << true;
    QTest::newRow("last added") << a << 11 << true;
    QTest::newRow("after the last") << a << 12 << false;
    QTest::newRow("a file only lines were taken from") << "/repo/page.html" << 3 << false;
    QTest::newRow("another file") << "/repo/docs/b.md" << 3 << false;
}

void TstChangedLines::changedLines()
{
    QFETCH(QString, path);
    QFETCH(int, line);
    QFETCH(bool, changed);
    QCOMPARE(sample().isChangedLine(path, line), changed);
}

void TstChangedLines::touchedTargets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("touched");

    const QString a = QStringLiteral("/repo/docs/a.md");
    QTest::newRow("a removed heading") << a << "old-heading" << true;
    QTest::newRow("as GitHub's page finds it") << a << "user-content-Old-Heading" << true;
    QTest::newRow("percent-encoded") << a << "old%2Dheading" << true;
    QTest::newRow("a later heading of that name, renumbered") << a << "old-heading-2" << true;
    QTest::newRow("the heading that took its place") << a << "new-heading" << false;
    QTest::newRow("no fragment") << a << "" << false;
    QTest::newRow("the top") << a << "top" << false;
    QTest::newRow("a removed id of a page") << "/repo/page.html" << "intro" << true;
    QTest::newRow("an id, in the case written") << "/repo/page.html" << "INTRO" << true;
    QTest::newRow("a removed heading of another file") << "/repo/Setup.md" << "step" << true;
    QTest::newRow("an id of a tag written over lines") << "/repo/split.html" << "later" << true;
    QTest::newRow("a heading's text, underlined on the next line") << "/repo/underlined.md" << "the-old-title"
                                                                    << true;
    QTest::newRow("the text that took its place") << "/repo/underlined.md" << "the-new-title" << false;
    QTest::newRow("a deleted file") << "/repo/gone.md" << "" << true;
    QTest::newRow("a removed name of another file") << "/repo/docs/b.md" << "old-heading" << false;
    QTest::newRow("outside the work tree") << "/elsewhere/gone.md" << "" << false;
}

void TstChangedLines::touchedTargets()
{
    QFETCH(QString, path);
    QFETCH(QString, fragment);
    QFETCH(bool, touched);
    QCOMPARE(sample().touchesTarget(path, fragment), touched);
}

QTEST_GUILESS_MAIN(TstChangedLines)
#include "tst_changedlines.moc"
