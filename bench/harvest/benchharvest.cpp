// Benchmark program for the harvest library, driven by bench/scan.sh.
//   gen-page FILE MB     writes a realistic HTML page of about MB megabytes
//   scan FILE            loads the page text, scans it, prints figures
//   gen-urls FILE LINES  writes a URL file of LINES lines
//   load FILE            loads a URL file through LineBuffer, prints figures
// Figures are printed as key=value lines for the script to pick up.

#include "anchorscanner.h"
#include "linebuffer.h"
#include "pagetext.h"

#include <QFile>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A small fixed-seed generator, so every run writes the same page.
struct Random
{
    quint64 state = 0x9e3779b97f4a7c15ull;
    quint32 next(quint32 bound)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return quint32(state >> 33) % bound;
    }
};

const char *const Words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                             "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore",
                             "et", "dolore", "magna", "aliqua", "links", "checker", "page"};

void appendWords(QByteArray &out, Random &random, int count)
{
    for (int i = 0; i < count; ++i) {
        out += Words[random.next(std::size(Words))];
        out += ' ';
    }
}

// One section of a typical page: text, plain anchors in both cases, anchors
// the pattern skips (an attribute before the target), single quotes, an
// image, a comment and a script holding an anchor.
void appendSection(QByteArray &out, Random &random, quint64 n)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "<div class=\"section\" id=\"s%llu\">\r\n<h2>Section %llu</h2>\r\n<p>",
                  (unsigned long long)n, (unsigned long long)n);
    out += buf;
    appendWords(out, random, 8 + int(random.next(30)));
    std::snprintf(buf, sizeof buf, "<a href=\"https://www.example.com/docs/%llu/page.html\" title=\"Doc %llu\">doc</a> ",
                  (unsigned long long)n, (unsigned long long)n);
    out += buf;
    appendWords(out, random, 5 + int(random.next(20)));
    out += "<b>";
    appendWords(out, random, 2);
    out += "</b> <em>";
    appendWords(out, random, 3);
    out += "</em></p>\r\n<ul>\r\n";
    const int items = 2 + int(random.next(5));
    for (int i = 0; i < items; ++i) {
        std::snprintf(buf, sizeof buf, "<li><a href=\"/wiki/Item_%llu_%d\">item %d</a></li>\r\n",
                      (unsigned long long)n, i, i);
        out += buf;
    }
    out += "</ul>\r\n";
    std::snprintf(buf, sizeof buf,
                  "<img src=\"/img/%llu.png\" alt=\"picture %llu\" width=\"120\" height=\"80\">\r\n"
                  "<A HREF=\"UP/%llu.HTM\">Up</A> | <a class=\"nav\" href=\"#top\">top</a> | "
                  "<a href='rel/%llu.html'>rel</a>\r\n",
                  (unsigned long long)n, (unsigned long long)n, (unsigned long long)n, (unsigned long long)n);
    out += buf;
    if (n % 16 == 0)
        out += "<!-- <a href=\"old.html\">old</a> -->\r\n<script>var s = \"<a href='js'>\"; if (a < b) f();</script>\r\n";
    out += "</div>\r\n";
}

int genPage(const char *path, long megabytes)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return std::fprintf(stderr, "cannot write %s\n", path), 1;
    const qint64 target = qint64(megabytes) * 1000 * 1000;
    Random random;
    QByteArray chunk;
    file.write("<!DOCTYPE html>\r\n<html><head><title>Bench page</title></head>\r\n<body>\r\n");
    qint64 written = file.pos();
    for (quint64 n = 0; written < target; ++n) {
        appendSection(chunk, random, n);
        if (chunk.size() > (1 << 20) || written + chunk.size() >= target) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    file.write("</body></html>\r\n");
    return 0;
}

// How fast this machine hands out memory never touched before, in MB/s. On
// some virtual machines the first touch of a page costs far more than the
// work done on it, and every figure that allocates pays it.
double freshMemoryMbps()
{
    const size_t size = size_t(256) << 20;
    auto start = Clock::now();
    void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return 0;
    for (size_t i = 0; i < size; i += 4096)
        static_cast<volatile char *>(block)[i] = 1;
    const double seconds = secondsSince(start);
    munmap(block, size);
    return double(size) / 1e6 / seconds;
}

int scan(const char *path)
{
    // Freed memory stays with the process, so that later passes show the
    // scanner's own speed on memory already in use.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);

    auto start = Clock::now();
    const QByteArray page = loadPageText(QString::fromLocal8Bit(path));
    const double loadSeconds = secondsSince(start);

    double cold = 0;
    double best = 1e9;
    qsizetype links = 0;
    for (int pass = 0; pass < 6; ++pass) {
        start = Clock::now();
        const QList<QByteArray> found = ScanAnchorLinks(page);
        const double seconds = secondsSince(start);
        if (pass == 0)
            cold = seconds;
        else
            best = std::min(best, seconds);
        links = found.size();
    }
    std::printf("bytes=%lld\nlinks=%lld\nload_s=%.4f\nscan_cold_s=%.4f\nscan_s=%.4f\n"
                "end_to_end_s=%.4f\nfresh_memory_mbps=%.0f\n",
                (long long)page.size(), (long long)links, loadSeconds, cold, best, loadSeconds + cold,
                freshMemoryMbps());
    return 0;
}

int genUrls(const char *path, long lines)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return std::fprintf(stderr, "cannot write %s\n", path), 1;
    Random random;
    QByteArray chunk;
    char buf[256];
    for (long i = 0; i < lines; ++i) {
        const int n = std::snprintf(buf, sizeof buf, "http://host%u.example.com/section/%ld/page-%u.html\r\n",
                                    random.next(500), i, random.next(100000));
        chunk.append(buf, n);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return 0;
}

int load(const char *path)
{
    const long baseRss = peakRssKiB();
    LineBuffer buffer;
    auto start = Clock::now();
    buffer.loadFile(QString::fromLocal8Bit(path));
    const double loadSeconds = secondsSince(start);
    // What the window does next: one byte array per line for its rows.
    start = Clock::now();
    const QList<QByteArray> lines = buffer.lines();
    const double linesSeconds = secondsSince(start);
    std::printf("lines=%lld\nload_s=%.4f\nlines_s=%.4f\npeak_rss_mb=%.0f\nbase_rss_mb=%.0f\n",
                (long long)lines.size(), loadSeconds, linesSeconds, peakRssKiB() / 1024.0, baseRss / 1024.0);
    std::printf("fresh_memory_mbps=%.0f\n", freshMemoryMbps());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        if (argc == 4 && !std::strcmp(argv[1], "gen-page"))
            return genPage(argv[2], std::atol(argv[3]));
        if (argc == 3 && !std::strcmp(argv[1], "scan"))
            return scan(argv[2]);
        if (argc == 4 && !std::strcmp(argv[1], "gen-urls"))
            return genUrls(argv[2], std::atol(argv[3]));
        if (argc == 3 && !std::strcmp(argv[1], "load"))
            return load(argv[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s gen-page FILE MB | scan FILE | gen-urls FILE LINES | load FILE\n", argv[0]);
    return 2;
}
