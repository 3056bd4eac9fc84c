// The Jet loader (over mdbtools, in this process) on a file holding the input, asking for
// the tables of the sample database and of the public Access-made files, with each of
// their passwords. What it loads keeps its shape and survives the helper's answer format.
#include "fuzz_support.h"
#include "platform/jet/jet_reader.h"
#include "platform/jet/jet_wire.h"

namespace {

void CheckShape(const platform::JetResult& r, const QStringList& names) {
  if (r.error != platform::JetError::None) {
    FUZZ_REQUIRE(r.tables.empty());
    FUZZ_REQUIRE(!r.detail.isEmpty());
    return;
  }
  FUZZ_REQUIRE(r.tables.size() == size_t(names.size()));
  for (const platform::Table& t : r.tables) {
    FUZZ_REQUIRE(!t.columns.isEmpty());
    for (const auto& row : t.rows) FUZZ_REQUIRE(row.size() == size_t(t.columns.size()));
  }
  const std::optional<platform::JetResult> back = platform::jetwire::DecodeAnswer(platform::jetwire::EncodeAnswer(r));
  FUZZ_REQUIRE(back && back->error == r.error && back->tables.size() == r.tables.size());
  for (size_t i = 0; i < r.tables.size(); ++i) {
    const platform::Table &a = r.tables[i], &b = back->tables[i];
    FUZZ_REQUIRE(a.name == b.name && a.columns == b.columns && a.rows.size() == b.rows.size());
    for (size_t row = 0; row < a.rows.size(); ++row)
      for (size_t c = 0; c < a.rows[row].size(); ++c) FUZZ_REQUIRE(fuzzing::SameValue(a.rows[row][c], b.rows[row][c]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QString path = fuzzing::WriteInput(QStringLiteral("db.mdb"), data, size);
  const QStringList tableSets[] = {
      {QStringLiteral("qrn"), QStringLiteral("ayas")},
      {QStringLiteral("Table1"), QStringLiteral("Table2"), QStringLiteral("Table3"), QStringLiteral("Table4")},
      {QStringLiteral("Table1")},
      {QStringLiteral("Table")},
  };
  for (const QString& password : {QString(), QStringLiteral("QLV_5813"), QStringLiteral("password")}) {
    for (const QStringList& names : tableSets) {
      const platform::JetResult r = platform::LoadJetTables(path, password, names);
      CheckShape(r, names);
      if (r.error == platform::JetError::WrongPassword) break;
      if (r.error != platform::JetError::NoSuchTable) return 0;
    }
  }
  return 0;
}
