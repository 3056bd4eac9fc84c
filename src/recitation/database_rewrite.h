// Writing a content database back with some of its values changed, keeping everything
// else: every table, its columns (names, kinds, order), every value and the password.
// What the Jet 4 writer cannot keep (a Jet 3 file, columns of kinds other than Long
// Integer, Integer, Double and Text, queries, links, relationships, forms) is refused
// with the reason rather than lost. Indexes are not written back (no program here uses
// them).
#pragma once

#include "platform/jet/jet_writer.h"

#include <QString>

#include <functional>
#include <vector>

namespace zumirel::recitation {

// Changes the tables as they were read; returns false with the reason to write nothing.
using TableChange = std::function<bool(std::vector<jet::TableData>& tables, QString* why)>;

// Reads the database at `path` (with `password`), applies `change`, writes the result to
// `outPath` (a new file; an existing one is replaced whole) and reads it back: every
// value must read as it was or as `change` made it. On any failure nothing is left at
// `outPath` and `why` says what went wrong.
bool rewriteDatabase(const QString& path, const QString& password, const QString& outPath, const TableChange& change,
                     QString* why);

// Reads every user table of the database whole, with its column kinds, as the writer
// takes them; false with the reason when something the writer cannot keep is there.
bool readWritableTables(const QString& path, const QString& password, std::vector<jet::TableData>& tables,
                        double& creationDate, QString* why);

}  // namespace zumirel::recitation
