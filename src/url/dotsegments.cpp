#include "url/dotsegments.h"

#include <algorithm>

namespace {

// One loop for paths of bytes (links as read) and of UTF-16 (URLs' paths).
template <typename Char>
void write(QString &out, QStringView folder, qsizetype floor, std::basic_string_view<Char> path)
{
    Q_ASSERT(floor >= 0 && floor <= folder.size() && (floor == 0 || folder[floor - 1] == u'/'));
    Q_ASSERT(folder.isEmpty() || folder.back() == u'/');
    // Segments only shrink or keep their length: this is enough room.
    out.resize(folder.size() + qsizetype(path.size()));
    char16_t *const chars = reinterpret_cast<char16_t *>(out.data());
    std::copy(folder.utf16(), folder.utf16() + folder.size(), chars);
    // Each segment but the last is written with the '/' after it, so that
    // what is written always ends with a '/' (or is nothing) before the
    // next segment.
    qsizetype n = folder.size();
    std::size_t p = 0;
    for (;;) {
        std::size_t end = path.find(Char('/'), p);
        const bool last = end == std::basic_string_view<Char>::npos;
        if (last)
            end = path.size();
        const std::basic_string_view<Char> segment = path.substr(p, end - p);
        if (segment.size() == 1 && segment[0] == Char('.')) {
            // stays in the folder; a final "." names the folder itself
        } else if (segment.size() == 2 && segment[0] == Char('.') && segment[1] == Char('.')) {
            // chars[n - 1] is '/': back to the '/' before the segment it
            // ends, or to the floor. Nothing above the floor: a relative
            // path's leading ".." goes (step 2A of section 5.2.4).
            if (n > floor) {
                qsizetype slash = n - 2;
                while (slash >= floor && chars[slash] != u'/')
                    --slash;
                n = slash + 1;
                // What is left ends with the '/' that led the ".."; a
                // relative path's first segment had none before it
                // ("a/../b" gives "/b", as step 2C does).
                if (n == 0)
                    chars[n++] = u'/';
            }
        } else {
            for (const Char c : segment)
                chars[n++] = char16_t(c);
            if (!last)
                chars[n++] = u'/';
        }
        if (last)
            break;
        p = end + 1;
    }
    out.resize(n);
}

} // namespace

void writeWithoutDotSegments(QString &out, QStringView folder, qsizetype floor, std::string_view path)
{
    write(out, folder, floor, path);
}

void writeWithoutDotSegments(QString &out, QStringView folder, qsizetype floor, QStringView path)
{
    write(out, folder, floor, std::u16string_view(path.utf16(), std::size_t(path.size())));
}

bool hasDotSegments(QStringView path)
{
    qsizetype start = 0; // of the segment that ends at the next '/' or the end
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/')
            continue;
        const qsizetype length = i - start;
        if ((length == 1 || length == 2) && path[start] == u'.' && path[i - 1] == u'.')
            return true;
        start = i + 1;
    }
    return false;
}

QString removeDotSegments(QStringView path)
{
    QString out;
    if (path.startsWith(u'/'))
        writeWithoutDotSegments(out, u"/", 1, path.sliced(1));
    else
        writeWithoutDotSegments(out, QStringView(), 0, path);
    return out;
}
