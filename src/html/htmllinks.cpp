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
