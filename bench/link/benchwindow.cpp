// The window's own costs, measured on the real TForm1 shown headless:
//   load URLS_FILE        time and peak memory of "Open text file with URLs"
//                         on a URL file, then selecting a category over all
//                         rows and scrolling to the last row;
//   run N                 a check run of N rows against a fast local server,
//                         beside N bare requests of the component to the same
//                         server.
// Prints key=value lines for bench/window.sh.

#include "linkcheckerapplication.h"
#include "modalservices.h"
#include "scriptedserver.h"
#include "tform1.h"
#include "thttpclient.h"
#include "urllistmodel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Answers the open dialog with one file and stays silent otherwise.
class FixedAnswers : public ModalServices
{
public:
    QString file;
    bool executeFileDialog(FileDialogSettings &dialog) override
    {
        dialog.fileName = file;
        return true;
    }
    void showMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void showError(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void openUrl(const QString &) override {}
};

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

int load(const QString &file)
{
    FixedAnswers answers;
    answers.file = file;
    TForm1 form(answers);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    const double rssBefore = peakRssMb();

    QElapsedTimer timer;
    timer.start();
    form.Button3Click();
    QCoreApplication::processEvents();
    const double loadS = timer.nsecsElapsed() / 1e9;
    const double rssAfter = peakRssMb();

    UrlListModel &rows = form.urlList();
    for (int i = 0; i < rows.rowCount(); i += 2)
        rows.setImageIndex(i, 1);
    timer.restart();
    form.Button4Click();
    QCoreApplication::processEvents();
    const double selectS = timer.nsecsElapsed() / 1e9;

    auto *view = form.findChild<QTreeView *>(QStringLiteral("ListView1"));
    timer.restart();
    view->scrollToBottom();
    view->repaint();
    const double scrollS = timer.nsecsElapsed() / 1e9;

    std::printf("rows=%d\nload_s=%.3f\npeak_rss_mb=%.1f\nrss_before_mb=%.1f\nselect_s=%.3f\n"
                "scroll_s=%.4f\n",
                rows.rowCount(), loadS, rssAfter, rssBefore, selectS, scrollS);
    return 0;
}

int run(int n)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    ScriptedServer server;
    server.start();
    server.answer(ScriptedServer::AnyPath, "HTTP/1.0 200 OK\r\nServer: bench\r\n\r\n");

    const QByteArray url = server.url("/page");
    THttpClient bare;
    FixedAnswers answers;
    TForm1 form(answers);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    QByteArrayList captions;
    for (int i = 0; i < n; ++i)
        captions.append(url);

    // Alternated twice, best of each, so neither side gets the warm-up alone.
    double bareS = 1e9;
    double runS = 1e9;
    QElapsedTimer timer;
    for (int round = 0; round < 2; ++round) {
        timer.start();
        for (int i = 0; i < n; ++i)
            bare.head(url);
        bareS = std::min(bareS, timer.nsecsElapsed() / 1e9);

        // The same requests as a check run of the window, rows updating.
        form.urlList().clear();
        form.urlList().appendRows(captions);
        timer.restart();
        form.Button2Click();
        runS = std::min(runS, timer.nsecsElapsed() / 1e9);
    }

    std::printf("requests=%d\nbare_s=%.3f\nrun_s=%.3f\n", n, bareS, runS);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LinkCheckerApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("load"))
        return load(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("run"))
        return run(args[2].toInt());
    std::fprintf(stderr, "usage: korvel_bench_window load URLS_FILE | run N\n");
    return 2;
}
