// Files are never half lost: a save or a transfer that fails on a full disk
// or in a read-only folder leaves every existing file as it was and says so.
// Uses a tiny tmpfs, so it needs root; elsewhere it is skipped.

#include "formfixture.h"
#include "workingfiles.h"

#include <QDir>
#include "linklistmodel.h"
#include <QProcess>
#include <QTabWidget>
#include <QTreeView>
#include <unistd.h>

namespace {

// A small file system mounted for one test, unmounted afterwards.
class SmallMount
{
public:
    explicit SmallMount(const QString &path) : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = geteuid() == 0
                    && QProcess::execute(QStringLiteral("mount"),
                                         {"-t", "tmpfs", "-o", "size=64k", "tmpfs", path})
                           == 0;
    }
    ~SmallMount()
    {
        // A working directory inside the mount would keep it busy.
        if (QDir::currentPath().startsWith(m_path))
            QDir::setCurrent(m_path + QStringLiteral("/.."));
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    bool isMounted() const { return m_mounted; }

    // Leaves less than a kilobyte free.
    bool fill() const
    {
        QFile filler(m_path + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }
    bool makeReadOnly() const
    {
        return QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", m_path}) == 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

QByteArrayList manyUrls()
{
    QByteArrayList urls;
    for (int i = 0; i < 2000; ++i)
        urls.append("http://www.example.org/a/rather/long/path/to/page" + QByteArray::number(i));
    return urls;
}

const QByteArray OldContent = "old content that must survive\r\n";

} // namespace

class TestFileSafety : public QObject
{
    Q_OBJECT

private slots:
    void aFailedSaveKeepsTheOldFile_data();
    void aFailedSaveKeepsTheOldFile();
    void aFailedTransferKeepsTheUrlList();
};

void TestFileSafety::aFailedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("save selected, disk full") << "full" << QByteArray("Button18");
    QTest::newRow("save selected, read-only folder") << "read-only" << QByteArray("Button18");
    QTest::newRow("save the links, disk full") << "full" << QByteArray("Button11");
    QTest::newRow("save the links, read-only folder") << "read-only" << QByteArray("Button11");
}

void TestFileSafety::aFailedSaveKeepsTheOldFile()
{
    QFETCH(QString, where);
    QFETCH(QByteArray, button);

    FormFixture f;
    SmallMount mount(f.path(QStringLiteral("small")));
    if (!mount.isMounted())
        QSKIP("mounting a small tmpfs needs root");
    const QString target = f.path(QStringLiteral("small/links.txt"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(OldContent);
    }
    QVERIFY(where == "full" ? mount.fill() : mount.makeReadOnly());

    f.form->urlList().appendRows(manyUrls());
    auto *view = f.control<QTreeView>("ListView1");
    view->selectAll();
    CompactByteList links;
    for (const QByteArray &url : manyUrls())
        links.append(url);
    f.form->localLinks().setEntries(links);
    f.services.fileAnswers.enqueue(target);
    f.click(button.constData());

    QCOMPARE(f.services.errors, QStringList{"Cannot create file " + target + "."});
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), OldContent);
    QCOMPARE(QDir(f.path(QStringLiteral("small"))).entryList(QDir::Files | QDir::Hidden).size(),
             where == "full" ? 2 : 1);
}

void TestFileSafety::aFailedTransferKeepsTheUrlList()
{
    FormFixture f;
    SmallMount mount(f.path(QStringLiteral("small")));
    if (!mount.isMounted())
        QSKIP("mounting a small tmpfs needs root");
    QVERIFY(QDir::setCurrent(f.path(QStringLiteral("small"))));
    {
        QFile old(WorkingFiles::Transfer);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(OldContent);
    }
    QVERIFY(mount.fill());

    f.form->urlList().appendRows({"kept row"});
    CompactByteList links;
    for (const QByteArray &url : manyUrls())
        links.append(url);
    f.form->localLinks().setEntries(links);
    f.click("Button15");

    QCOMPARE(f.services.errors, QStringList{"Cannot create file " + WorkingFiles::Transfer + "."});
    QCOMPARE(f.captions(), QByteArrayList{"kept row"});
    QCOMPARE(f.control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
             QStringLiteral("TabSheet3"));
    QFile kept(WorkingFiles::Transfer);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), OldContent);
    QVERIFY(QDir::setCurrent(f.workDir.path()));
}

KORVEL_WINDOW_TEST_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
