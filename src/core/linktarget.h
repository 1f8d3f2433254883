#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>

// What one URL of the input turns into: a web address to ask, a local file to
// look for, a link that is not checked, or text that is no usable URL.
struct LinkTarget
{
    enum class Kind {
        Http,    // http or https, with a host
        File,    // a local file (from a local page, or a file: URL given)
        Skipped, // fragment only, empty, or another scheme: never "broken"
        Invalid, // no usable URL: reported broken, nothing is asked
    };

    Kind kind = Kind::Invalid;
    QUrl url;       // absolute, without fragment; empty for Skipped/Invalid
    QString text;   // how the report shows it: the URL without its user part, or the text as given
    QString detail; // why it is skipped or invalid
    QString fragment; // the #fragment as written (percent-encoded), without '#'; empty without one

    // Two targets with the same key are one URL: it is checked once. Of
    // skipped ones, those skipped for the same reason.
    QString key() const;
    // The URL with its "#fragment", when it has one.
    QString textWithFragment() const;
};

// Its members move as bytes: a list of many thousand targets grows by copying
// memory, not by moving each.
Q_DECLARE_TYPEINFO(LinkTarget, Q_RELOCATABLE_TYPE);

// A link that is not checked: Skipped (detail says why) or Invalid (no
// usable URL, reported broken with detail). Every input kind makes these
// through here, so that the text shown is always the link as written with
// the password of any login it holds left out (withoutPassword()).
LinkTarget uncheckedTarget(LinkTarget::Kind kind, const QString &written, const QString &detail);

// Text as written with the password of a URL's login left out
// ("scheme://user:password@host" and "//user:password@host" keep
// "user@"): the login's end is the last "@" before the authority ends, as
// URL parsers take it, so a password holding "@" goes whole. A report, an
// error or a log never shows a password, even of text that is no URL.
QString withoutPassword(const QString &written);

// The scheme `text` starts with, in lower case: letters (then letters,
// digits, "+-.") before a ':' not followed by a digit ("localhost:8080" names
// a port); empty when it has none. The one rule of what counts as a URL
// with its scheme, for arguments, URL lines and --remap rules alike.
QString urlSchemeOf(const QString &text);

// A URL as given on the command line or in a URL file: blanks around it are
// dropped, and text with no scheme is taken as http:// ("example.com/x",
// "localhost:8080/" and "127.0.0.1/" included).
LinkTarget targetFromArgument(const QString &text);

// A link harvested from a page, resolved against the page's address (a web
// page's final URL, or a local page's file: URL). The bytes are read as UTF-8;
// "&amp;" is read as "&"; blanks around the link and line breaks and tabs
// inside it are dropped, as browsers do. A web page's links to file: URLs are
// skipped.
LinkTarget targetFromLink(QByteArrayView link, const QUrl &page);

// An absolute URL after resolving: a web address, a local file, or another
// scheme (skipped). `given` is the text shown when it is no usable URL.
LinkTarget targetFromUrl(const QUrl &url, const QString &given);
