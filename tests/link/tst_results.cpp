// The tools that work on a finished run: selecting a category, saving the
// selected URLs, clearing the list and deleting rows.

#include "formfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTreeView>

namespace {

// Five rows, one of each category: a (unchecked), b (OK), c (404), d (405),
// e (other).
void fillOneOfEachCategory(UrlListModel &rows)
{
    rows.appendRows({"a", "b", "c", "d", "e"});
    for (int i = 0; i < 5; ++i)
        rows.setImageIndex(i, i);
}

QByteArrayList selectedCaptions(const FormFixture &f)
{
    auto *view = f.control<QTreeView>("ListView1");
    QByteArrayList captions;
    for (int i = 0; i < f.form->urlList().rowCount(); ++i) {
        if (view->selectionModel()->isRowSelected(i))
            captions.append(f.form->urlList().caption(i));
    }
    return captions;
}

void selectRows(const FormFixture &f, std::initializer_list<int> rows)
{
    auto *view = f.control<QTreeView>("ListView1");
    for (int row : rows)
        view->selectionModel()->select(f.form->urlList().index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TestResults : public QObject
{
    Q_OBJECT

private slots:
    void selectButtonsAddTheirCategory_data();
    void selectButtonsAddTheirCategory();
    void saveSelectedWritesTheSelectedCaptions_data();
    void saveSelectedWritesTheSelectedCaptions();
    void twoSavesWriteWhatWasSelectedEachTime();
    void cancellingTheSaveWritesNothing();
    void aFileThatCannotBeCreatedIsReportedAndNothingChanges();
    void deleteRemovesOnlyTheTopmostSelectedRow_data();
    void deleteRemovesOnlyTheTopmostSelectedRow();
    void clearListRemovesEveryRow();
};

void TestResults::selectButtonsAddTheirCategory_data()
{
    QTest::addColumn<QByteArrayList>("buttons");
    QTest::addColumn<QByteArrayList>("selected");

    QTest::newRow("Select OK") << QByteArrayList{"Button4"} << QByteArrayList{"b"};
    QTest::newRow("Select ?") << QByteArrayList{"Button5"} << QByteArrayList{"e"};
    QTest::newRow("Select 404") << QByteArrayList{"Button6"} << QByteArrayList{"c"};
    QTest::newRow("Select Forbidden picks the 405 rows")
        << QByteArrayList{"Button7"} << QByteArrayList{"d"};
    QTest::newRow("OK then 404 keeps both")
        << QByteArrayList{"Button4", "Button6"} << QByteArrayList{"b", "c"};
    QTest::newRow("all four never pick unchecked rows")
        << QByteArrayList{"Button4", "Button5", "Button6", "Button7"}
        << QByteArrayList{"b", "c", "d", "e"};
}

void TestResults::selectButtonsAddTheirCategory()
{
    QFETCH(QByteArrayList, buttons);
    QFETCH(QByteArrayList, selected);

    FormFixture f;
    fillOneOfEachCategory(f.form->urlList());
    for (const QByteArray &button : buttons) {
        f.click(button.constData());
        QCOMPARE(QApplication::focusWidget(), f.control("ListView1"));
    }
    QCOMPARE(selectedCaptions(f), selected);
}

void TestResults::saveSelectedWritesTheSelectedCaptions_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("three of five, in list order") << QList<int>{4, 0, 2} << QByteArray("a\r\nc\r\ne\r\n");
    QTest::newRow("nothing selected gives an empty file") << QList<int>{} << QByteArray("");
}

void TestResults::saveSelectedWritesTheSelectedCaptions()
{
    QFETCH(QList<int>, rows);
    QFETCH(QByteArray, file);

    FormFixture f;
    fillOneOfEachCategory(f.form->urlList());
    for (int row : rows)
        selectRows(f, {row});
    // An existing file is replaced without a question.
    QVERIFY(f.workDir.write(QStringLiteral("chosen.txt"), "old content\r\n"));
    f.services.fileAnswers.enqueue(f.path(QStringLiteral("chosen")));

    f.click("Button18");

    QCOMPARE(f.workDir.read(QStringLiteral("chosen.txt")), file);
    QVERIFY(f.services.replaceQuestions.isEmpty());
    QVERIFY(f.services.errors.isEmpty());
    QCOMPARE(f.form->urlList().rowCount(), 5);
    QCOMPARE(selectedCaptions(f).size(), rows.size());
}

void TestResults::twoSavesWriteWhatWasSelectedEachTime()
{
    FormFixture f;
    fillOneOfEachCategory(f.form->urlList());
    f.click("Button4");
    f.services.fileAnswers.enqueue(f.path(QStringLiteral("first.txt")));
    f.click("Button18");
    f.click("Button6");
    f.services.fileAnswers.enqueue(f.path(QStringLiteral("second.txt")));
    f.click("Button18");

    QCOMPARE(f.workDir.read(QStringLiteral("first.txt")), QByteArray("b\r\n"));
    QCOMPARE(f.workDir.read(QStringLiteral("second.txt")), QByteArray("b\r\nc\r\n"));
    // The dialog offers the name chosen last.
    QCOMPARE(f.services.dialogsShown[1].fileName, f.path(QStringLiteral("first.txt")));
}

void TestResults::cancellingTheSaveWritesNothing()
{
    FormFixture f;
    fillOneOfEachCategory(f.form->urlList());
    selectRows(f, {1});
    f.services.fileAnswers.enqueue(std::nullopt);
    f.click("Button18");
    QCOMPARE(f.services.dialogsShown.size(), 1);
    QCOMPARE(QDir(f.workDir.path()).entryList(QDir::Files), QStringList{});
}

void TestResults::aFileThatCannotBeCreatedIsReportedAndNothingChanges()
{
    FormFixture f;
    fillOneOfEachCategory(f.form->urlList());
    selectRows(f, {1, 3});
    // A folder stands where the file should be.
    QVERIFY(QDir(f.workDir.path()).mkdir(QStringLiteral("taken.txt")));
    const QString name = f.path(QStringLiteral("taken.txt"));
    f.services.fileAnswers.enqueue(name);

    f.click("Button18");

    QCOMPARE(f.services.errors, QStringList{"Cannot create file " + name + "."});
    QVERIFY(QFileInfo(name).isDir());
    QCOMPARE(selectedCaptions(f), (QByteArrayList{"b", "d"}));
    QCOMPARE(f.form->urlList().rowCount(), 5);
}

void TestResults::deleteRemovesOnlyTheTopmostSelectedRow_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArrayList>("rowsLeft");

    QTest::newRow("three selected, one press")
        << QList<int>{1, 3, 4} << 1 << int(Qt::NoModifier)
        << QByteArrayList{"a", "c", "d", "e"};
    QTest::newRow("three selected, three presses")
        << QList<int>{1, 3, 4} << 3 << int(Qt::NoModifier) << QByteArrayList{"a", "c"};
    QTest::newRow("nothing selected") << QList<int>{} << 1 << int(Qt::NoModifier)
                                      << QByteArrayList{"a", "b", "c", "d", "e"};
    QTest::newRow("modifiers don't matter")
        << QList<int>{2} << 1 << int(Qt::ShiftModifier | Qt::ControlModifier)
        << QByteArrayList{"a", "b", "d", "e"};
}

void TestResults::deleteRemovesOnlyTheTopmostSelectedRow()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, presses);
    QFETCH(int, modifiers);
    QFETCH(QByteArrayList, rowsLeft);

    FormFixture f;
    fillOneOfEachCategory(f.form->urlList());
    auto *view = f.control<QTreeView>("ListView1");
    f.click("Button4"); // brings the page to the front and the focus to the list
    view->selectionModel()->clearSelection();
    for (int row : selected)
        selectRows(f, {row});
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(view, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(f.captions(), rowsLeft);
    QVERIFY(f.services.errors.isEmpty());
    QVERIFY(f.services.messages.isEmpty());
}

void TestResults::clearListRemovesEveryRow()
{
    FormFixture f;
    f.click("Button16");
    QVERIFY(f.captions().isEmpty());
    fillOneOfEachCategory(f.form->urlList());
    f.click("Button16");
    QVERIFY(f.captions().isEmpty());
    QVERIFY(f.services.errors.isEmpty());
}

KORVEL_WINDOW_TEST_MAIN(TestResults)
#include "tst_results.moc"
