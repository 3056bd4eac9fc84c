#include "reader/quran_db_open.h"

#include "platform/jet/jet_isolated.h"
#include "platform/paths.h"

namespace reader {

QuranTables OpenQuranTables(const QString& path, const QString& password, QString* why) {
  const QString found = platform::ResolvePath(path);
  if (found.isEmpty()) {
    *why = QStringLiteral("the file is missing");
    return {};
  }
  // mdbtools may crash or loop on a damaged file: the tables are loaded by the helper
  // program beside this one, in a process of its own.
  platform::JetResult result = platform::LoadJetTablesApart(platform::ProgramFolder() + kJetLoaderProgram, found, password,
                                                            {QStringLiteral("qrn"), QStringLiteral("ayas")});
  switch (result.error) {
    case platform::JetError::None: break;
    case platform::JetError::Missing: *why = QStringLiteral("the file is missing"); return {};
    case platform::JetError::NotJet: *why = QStringLiteral("the file is not an Access database"); return {};
    case platform::JetError::WrongPassword:
      *why = QStringLiteral("the database password does not open it");
      return {};
    case platform::JetError::Damaged: *why = QStringLiteral("the file is damaged"); return {};
    case platform::JetError::NoSuchTable: *why = QStringLiteral("a table is missing: ") + result.detail; return {};
    case platform::JetError::HelperFailed:
      *why = QStringLiteral("the program that reads it cannot be started: ") + result.detail;
      return {};
  }
  if (result.tables.size() != 2) {
    *why = QStringLiteral("the file is damaged");
    return {};
  }
  QuranTables tables;
  tables.qrn = std::make_shared<const platform::Table>(std::move(result.tables[0]));
  tables.ayas = std::make_shared<const platform::Table>(std::move(result.tables[1]));
  return tables;
}

}  // namespace reader
