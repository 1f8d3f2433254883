#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The links of a page text, in page order: for every anchor pattern met while
// seeking ('<', A, exactly one space, H, R, E, F; letters in either ASCII
// case, nothing required after the F), the bytes between the next two double
// quotes, taken as they stand (empty values and CR LF included). Anchors met
// before that value closes start nothing; a value the text ends inside is
// dropped. Never reads beyond the text; never fails.
QList<QByteArray> ScanAnchorLinks(QByteArrayView page);
