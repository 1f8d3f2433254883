#pragma once

#include "html/htmltoken.h"

#include <cstddef>
#include <string_view>

// What an HtmlTokenizer reports as it reads: override what you need. Text
// comes in pieces (adjacent pieces belong together) and only when the
// emitter asks for it: a reader of tags alone lets the tokenizer skip text at
// full speed.
class HtmlEmitter
{
public:
    virtual ~HtmlEmitter() = default;

    // Whether characters() is wanted; asked once per run.
    virtual bool wantsText() const { return false; }
    // A piece of text; offset is where it starts in the input.
    virtual void characters(std::string_view, std::size_t /*offset*/) {}
    virtual void startTag(const HtmlTag &) {}
    virtual void endTag(const HtmlTag &) {}
    // A comment's text; offset is where its '<' is in the input.
    virtual void comment(std::string_view, std::size_t /*offset*/) {}
    virtual void doctype(const HtmlDoctype &) {}
};
