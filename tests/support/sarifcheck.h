#pragma once

#include <QByteArray>
#include <QString>

// Exit status of the check when Debian's validator lacks a part it needs
// (python3-jsonschema, or python3-rfc3987 for the URI formats).
constexpr int SarifValidatorIncomplete = 3;

// Validates the JSON document at path against the SARIF 2.1.0 schema
// (tests/data/sarif) with tests/cli/schemacheck.py, formats included: 0 when
// valid, 1 when not, with the faults it names, one a line, in faults; -1 when
// the check did not run to its end.
int validateSarif(const QString &path, QByteArray *faults);
