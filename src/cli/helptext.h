#pragma once

#include <QString>

// The text of --help: every option of the table, under the heading of its
// section, with the inputs, the link rules, the report's fields, the exit
// status and examples between them.
QString helpText();
