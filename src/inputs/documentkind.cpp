#include "inputs/documentkind.h"

#include <QString>

namespace {

bool endsWithAny(QStringView name, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes) {
        if (name.endsWith(QLatin1StringView(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool startsFolded(std::string_view text, std::string_view lowerWord)
{
    if (text.size() < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

bool looksLikeHtml(std::string_view head)
{
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\n' || head[0] == '\r' || head[0] == '\f'))
        head.remove_prefix(1);
    return startsFolded(head, "<!doctype html") || startsFolded(head, "<html") || startsFolded(head, "<head")
           || startsFolded(head, "<body") || startsFolded(head, "<!--");
}

} // namespace

bool isSiteDocument(QStringView fileName)
{
    return endsWithAny(fileName, {".html", ".htm", ".xhtml", ".shtml", ".md", ".markdown"});
}

DocumentKind documentKindOf(QStringView fileName, std::string_view head)
{
    if (endsWithAny(fileName, {".html", ".htm", ".xhtml", ".shtml"}))
        return DocumentKind::Html;
    if (endsWithAny(fileName, {".md", ".markdown"}))
        return DocumentKind::Markdown;
    return looksLikeHtml(head) ? DocumentKind::Html : DocumentKind::Text;
}
