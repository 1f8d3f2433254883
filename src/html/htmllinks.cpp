#include "html/htmllinks.h"

#include "html/htmllinkreader.h"
#include "html/htmltokenizer.h"

DocumentLinks readHtmlLinks(std::string_view page)
{
    HtmlLinkReader reader(page);
    HtmlTokenizer tokenizer(reader);
    tokenizer.run(page);
    return reader.take();
}

DocumentLinks readHtmlLinks(std::string_view piece, IgnoreRegions &regions, HtmlPlaces &places)
{
    HtmlLinkReader reader(piece, regions, places);
    HtmlTokenizer tokenizer(reader);
    tokenizer.run(piece);
    return reader.take();
}
