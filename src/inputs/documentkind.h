#pragma once

#include <QStringView>

#include <string_view>

// How a local document is read for its links.
enum class DocumentKind {
    Html,     // by its tags
    Markdown, // by its links, images and autolinks
    Text,     // the URLs written in it
};

// A file's kind by its name (.html, .htm, .xhtml, .shtml; .md, .markdown),
// else by its first bytes: text that opens with an HTML doctype or tag is
// HTML, anything else plain text.
DocumentKind documentKindOf(QStringView fileName, std::string_view head);

// Whether a file met in a folder is one a site is made of: HTML or Markdown
// by its name.
bool isSiteDocument(QStringView fileName);
