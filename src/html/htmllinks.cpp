#include "htmllinks.h"

#include "htmllinkreader.h"
#include "htmltokenizer.h"

DocumentLinks readHtmlLinks(std::string_view page)
{
    HtmlLinkReader reader(page);
    HtmlTokenizer tokenizer(reader);
    tokenizer.run(page);
    return reader.take();
}
