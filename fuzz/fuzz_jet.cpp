// The Jet loader (over mdbtools, in this process) on a file holding the input, asking for
// the tables of the sample database and of the public Access-made files, with each of
// their passwords. What it loads keeps its shape: an error with a reason, or the asked
// tables, each row one value per column.
#include "fuzz_support.h"
#include "platform/jet/jet_reader.h"

namespace {

void checkShape(const zumirel::platform::JetResult& r, const QStringList& names) {
  if (r.error != zumirel::platform::JetError::None) {
    FUZZ_REQUIRE(r.tables.empty());
    FUZZ_REQUIRE(!r.detail.isEmpty());
    return;
  }
  FUZZ_REQUIRE(r.tables.size() == size_t(names.size()));
  for (const zumirel::platform::Table& t : r.tables) {
    FUZZ_REQUIRE(!t.columns.isEmpty());
    for (const auto& row : t.rows) FUZZ_REQUIRE(row.size() == size_t(t.columns.size()));
  }
  // Every column is found by its own name, as the reader looks columns up.
  for (const zumirel::platform::Table& t : r.tables)
    for (const QString& c : t.columns) FUZZ_REQUIRE(t.column(c) >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QString path = fuzzing::writeInput(QStringLiteral("db.mdb"), data, size);
  const QStringList tableSets[] = {
      {QStringLiteral("qrn"), QStringLiteral("ayas")},
      {QStringLiteral("Table1"), QStringLiteral("Table2"), QStringLiteral("Table3"), QStringLiteral("Table4")},
      {QStringLiteral("Table1")},
      {QStringLiteral("Table")},
  };
  for (const QString& password : {QString(), QStringLiteral("QLV_5813"), QStringLiteral("password")}) {
    for (const QStringList& names : tableSets) {
      const zumirel::platform::JetResult r = zumirel::platform::loadJetTables(path, password, names);
      checkShape(r, names);
      if (r.error == zumirel::platform::JetError::WrongPassword) break;
      if (r.error != zumirel::platform::JetError::NoSuchTable) return 0;
    }
  }
  return 0;
}
