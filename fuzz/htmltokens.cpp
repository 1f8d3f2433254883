// Prints the tags the HTML tokenizer finds in each file named on the
// command line, for the differential run against another tokenizer
// (html-differential). Per file: "== PATH", then one JSON array a tag:
// ["S" or "E", name, [[attribute, value], ...]].

#include "html/htmltokenizer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void printJsonString(std::string_view text)
{
    std::putchar('"');
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            std::printf("\\%c", c);
        else if (c < 0x20)
            std::printf("\\u%04x", c);
        else
            std::putchar(c);
    }
    std::putchar('"');
}

class TagPrinter : public HtmlEmitter
{
public:
    void startTag(const HtmlTag &tag) override { print("S", tag); }
    void endTag(const HtmlTag &tag) override { print("E", tag); }

private:
    void print(const char *kind, const HtmlTag &tag)
    {
        std::printf("[\"%s\",", kind);
        printJsonString(tag.name);
        std::printf(",[");
        bool first = true;
        // End tags carry no attributes in the other tokenizer.
        if (kind[0] == 'S') {
            for (const HtmlAttribute &a : tag.attributes) {
                std::printf(first ? "[" : ",[");
                printJsonString(a.name);
                std::putchar(',');
                printJsonString(a.value);
                std::putchar(']');
                first = false;
            }
        }
        std::printf("]]\n");
    }
};

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file)
            return std::fprintf(stderr, "cannot read %s\n", argv[i]), 1;
        std::ostringstream content;
        content << file.rdbuf();
        const std::string page = std::move(content).str();
        std::printf("== %s\n", argv[i]);
        TagPrinter printer;
        HtmlTokenizer tokenizer(printer);
        tokenizer.run(page);
    }
    return 0;
}
