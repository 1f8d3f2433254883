// The window's own costs, measured on the real TForm1:
//   load URLS_FILE        time and peak memory of "Open text file with URLs"
//                         on a URL file, then selecting a category over all
//                         rows and scrolling to the last row;
//   grab PAGE_FILE        time and peak memory of "Grab all links from the
//                         above page" on a page file, from the click to the
//                         filled list; then the time of "Check these links"
//                         from the click until the URL list holds every link;
//   run URL N [ROUNDS]    the best of ROUNDS (3) check runs of N rows, each
//                         row URL, against a server of the caller's.
// Headless unless a display is given (the check run is measured under Xvfb,
// with and without the accessibility bridge). Prints key=value lines for
// bench/window.sh.

#include "linkcheckerapplication.h"
#include "modalservices.h"
#include "tform1.h"
#include "httpcomponent.h"
#include "urllistmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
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

// The component for the transfer: the first request marks the moment the URL
// list is full, and ends the check run there.
class StopAtFirstRequest : public HttpComponent
{
public:
    QElapsedTimer *clock = nullptr;
    double firstRequestS = -1;
    void head(const QByteArray &) override
    {
        firstRequestS = clock->nsecsElapsed() / 1e9;
        throw std::runtime_error("stopped");
    }
    void get(const QByteArray &) override {}
    void options(const QByteArray &) override {}
    void abort() noexcept override {}
    void disconnect() override {}
};

// Processor time of the process so far, user and system, in seconds: beside
// the wall time, it shows how much a busy machine stretched a figure.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("the window was not shown; figures may include its first paint");
    const double rssBefore = peakRssMb();

    QElapsedTimer timer;
    double cpu = cpuSeconds();
    timer.start();
    form.Button3Click();
    QCoreApplication::processEvents();
    const double loadS = timer.nsecsElapsed() / 1e9;
    const double loadCpuS = cpuSeconds() - cpu;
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

    std::printf("rows=%d\nload_s=%.3f\nload_cpu_s=%.3f\npeak_rss_mb=%.1f\nrss_before_mb=%.1f\n"
                "select_s=%.3f\nscroll_s=%.4f\n",
                rows.rowCount(), loadS, loadCpuS, rssAfter, rssBefore, selectS, scrollS);
    return 0;
}

int grab(const QString &page)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    FixedAnswers answers;
    QElapsedTimer timer;
    auto http = std::make_unique<StopAtFirstRequest>();
    StopAtFirstRequest *stopper = http.get();
    stopper->clock = &timer;
    TForm1 form(answers, std::move(http));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("the window was not shown; figures may include its first paint");
    form.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(page);
    auto *list = form.findChild<QListView *>(QStringLiteral("List1"));
    const double rssBefore = peakRssMb();

    double cpu = cpuSeconds();
    timer.start();
    form.Button9Click();
    list->repaint();
    const double grabS = timer.nsecsElapsed() / 1e9;
    const double grabCpuS = cpuSeconds() - cpu;
    const double rssAfter = peakRssMb();

    cpu = cpuSeconds();
    timer.restart();
    try {
        form.Button15Click();
    } catch (const std::exception &) {
    }
    const double transferCpuS = cpuSeconds() - cpu;
    std::printf("links=%d\ngrab_s=%.3f\ngrab_cpu_s=%.3f\npeak_rss_mb=%.1f\nrss_before_mb=%.1f\n"
                "rows=%d\ntransfer_s=%.3f\ntransfer_cpu_s=%.3f\n",
                list->model()->rowCount(), grabS, grabCpuS, rssAfter, rssBefore,
                form.urlList().rowCount(), stopper->firstRequestS, transferCpuS);
    return 0;
}

int run(const QByteArray &url, int n, int rounds)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    FixedAnswers answers;
    TForm1 form(answers);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("the window was not shown; figures may include its first paint");
    QByteArrayList captions;
    for (int i = 0; i < n; ++i)
        captions.append(url);

    double best = 1e9;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        form.urlList().clear();
        form.urlList().appendRows(captions);
        timer.start();
        form.Button2Click();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    int checked = 0;
    for (int i = 0; i < form.urlList().rowCount(); ++i)
        checked += form.urlList().imageIndex(i) == 1;
    std::printf("requests=%d\nok_rows=%d\nrun_s=%.3f\n", n, checked, best);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LinkCheckerApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("load"))
        return load(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("grab"))
        return grab(QFileInfo(args[2]).absoluteFilePath());
    if ((args.size() == 4 || args.size() == 5) && args[1] == QLatin1String("run"))
        return run(args[2].toUtf8(), args[3].toInt(), args.size() == 5 ? args[4].toInt() : 3);
    std::fprintf(stderr, "usage: korvel_bench_window load URLS_FILE | grab PAGE_FILE | run URL N [ROUNDS]\n");
    return 2;
}
