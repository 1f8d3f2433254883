// Benchmark program for the HTML tokenizer, driven by bench/html.sh.
//   gen-pages DIR COUNT   writes COUNT generated pages (about 60 KB each)
//   tokenize LISTFILE     reads the files named one a line in LISTFILE into
//                         memory, then times, on one core:
//                           - the tokenizer reporting tags only,
//                           - the tokenizer reporting text as well,
//                           - readHtmlLinks (tokenizer, links, positions)
//                         each the best of five passes, in CPU seconds
// Figures are printed as key=value lines for the script to pick up.

#include "html/htmllinks.h"
#include "html/htmltokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// CPU time of this process: on a machine shared with other work, the time
// the tokenizer itself ran, which is what "MB/s on one core" means.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A small fixed-seed generator, so every run writes the same pages.
struct Random
{
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    std::uint32_t next(std::uint32_t bound)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 33) % bound;
    }
};

const char *const Words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                             "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore",
                             "et", "dolore", "magna", "aliqua", "links", "checker", "page", "caf\xc3\xa9"};

void appendWords(std::string &out, Random &random, int count)
{
    for (int i = 0; i < count; ++i) {
        out += Words[random.next(std::size(Words))];
        out += ' ';
    }
}

// A page as static site generators write them: a head with styles and
// scripts, navigation, sections of text with links, images with srcset,
// entities, a comment and an inline script.
std::string generatePage(Random &random, int page)
{
    std::string out;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<title>Page %d &mdash; Docs</title>\n"
                  "<link rel=\"stylesheet\" href=\"/css/site.css\">\n<script src=\"/js/site.js\" defer></script>\n"
                  "<style>\nbody { margin: 0; background: url(/img/bg.png) }\n.nav a { color: #333 }\n</style>\n"
                  "</head>\n<body>\n<nav class=\"nav\">",
                  page);
    out += buf;
    for (int i = 0; i < 12; ++i) {
        std::snprintf(buf, sizeof buf, "<a href=\"/docs/section-%d.html\" class=\"nav-link\">Section %d</a>\n", i, i);
        out += buf;
    }
    out += "</nav>\n<main>\n";
    for (int s = 0; out.size() < 58000; ++s) {
        std::snprintf(buf, sizeof buf, "<section id=\"s%d\">\n<h2 id=\"heading-%d\">Heading %d</h2>\n<p>", s, s, s);
        out += buf;
        appendWords(out, random, 20 + int(random.next(40)));
        std::snprintf(buf, sizeof buf,
                      "<a href=\"../p%u.html#s%u\">see also</a> &amp; <a href='https://example.com/x?a=1&amp;b=%u'>"
                      "out</a> ",
                      random.next(2000), random.next(20), random.next(100));
        out += buf;
        appendWords(out, random, 10 + int(random.next(30)));
        out += "<code>x &lt; y</code></p>\n";
        if (s % 3 == 0) {
            std::snprintf(buf, sizeof buf,
                          "<img src=\"/img/p%d-%d.png\" srcset=\"/img/p%d-%d@2x.png 2x\" alt=\"figure %d\" "
                          "width=640 height=480 loading=lazy>\n",
                          page, s, page, s, s);
            out += buf;
        }
        if (s % 5 == 0)
            out += "<!-- generated <a href=\"old.html\">old</a> -->\n"
                   "<script>if (a < b && c > d) { document.write('<a href=\"js.html\">'); }</script>\n";
        out += "<ul>\n";
        const int items = 2 + int(random.next(6));
        for (int i = 0; i < items; ++i) {
            std::snprintf(buf, sizeof buf, "<li><a href=\"item-%d-%d.html\">item %d</a> ", s, i, i);
            out += buf;
            appendWords(out, random, 3 + int(random.next(8)));
            out += "</li>\n";
        }
        out += "</ul>\n</section>\n";
    }
    out += "</main>\n<footer><p>&copy; 2026 Example</p></footer>\n</body>\n</html>\n";
    return out;
}

int genPages(const char *dir, int count)
{
    Random random;
    for (int page = 0; page < count; ++page) {
        const std::string path = std::string(dir) + "/p" + std::to_string(page) + ".html";
        std::ofstream file(path, std::ios::binary);
        if (!file)
            return std::fprintf(stderr, "cannot write %s\n", path.c_str()), 1;
        file << generatePage(random, page);
    }
    return 0;
}

// Counts start tags and anchors with an href, to keep the work honest.
class TagCounter : public HtmlEmitter
{
public:
    explicit TagCounter(bool text) : m_text(text) {}
    bool wantsText() const override { return m_text; }
    void characters(std::string_view piece, std::size_t) override { textBytes += piece.size(); }
    void startTag(const HtmlTag &tag) override
    {
        ++tags;
        if (tag.name == "a" && tag.attribute("href"))
            ++anchors;
    }
    long tags = 0;
    long anchors = 0;
    long textBytes = 0;

private:
    bool m_text;
};

template <class Pass> double bestOf(int passes, Pass pass)
{
    double best = 1e9;
    for (int i = 0; i < passes; ++i) {
        const double start = cpuSeconds();
        pass();
        best = std::min(best, cpuSeconds() - start);
    }
    return best;
}

int tokenize(const char *listFile)
{
    std::vector<std::string> pages;
    std::ifstream list(listFile);
    std::size_t bytes = 0;
    for (std::string path; std::getline(list, path);) {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return std::fprintf(stderr, "cannot read %s\n", path.c_str()), 1;
        std::ostringstream content;
        content << file.rdbuf();
        pages.push_back(std::move(content).str());
        bytes += pages.back().size();
    }

    TagCounter tags(false), text(true);
    long links = 0, anchors = 0;
    const double tagsSeconds = bestOf(5, [&] {
        tags = TagCounter(false);
        HtmlTokenizer tokenizer(tags);
        for (const std::string &page : pages)
            tokenizer.run(page);
    });
    const double textSeconds = bestOf(5, [&] {
        text = TagCounter(true);
        HtmlTokenizer tokenizer(text);
        for (const std::string &page : pages)
            tokenizer.run(page);
    });
    const double linksSeconds = bestOf(5, [&] {
        links = anchors = 0;
        for (const std::string &page : pages) {
            const DocumentLinks found = readHtmlLinks(page);
            links += long(found.links.size());
            anchors += long(found.anchors.size());
        }
    });
    std::printf("files=%zu\nbytes=%zu\ntags=%ld\nanchors_with_href=%ld\ntext_bytes=%ld\nlinks=%ld\nids=%ld\n"
                "tokenize_s=%.5f\ntokenize_text_s=%.5f\nread_links_s=%.5f\n",
                pages.size(), bytes, tags.tags, tags.anchors, text.textBytes, links, anchors, tagsSeconds,
                textSeconds, linksSeconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "gen-pages") == 0)
        return genPages(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "tokenize") == 0)
        return tokenize(argv[2]);
    std::fprintf(stderr, "usage: %s gen-pages DIR COUNT | tokenize LISTFILE\n", argv[0]);
    return 2;
}
