#include "reader/quran_db_open.h"

#include "platform/jet/jet_reader.h"
#include "platform/paths.h"

namespace zumirel::reader {

QuranTables openQuranTables(const QString& path, const QString& password, QString* why) {
  const QString found = platform::resolvePath(path);
  if (found.isEmpty()) {
    *why = QStringLiteral("the file is missing");
    return {};
  }
  platform::JetResult result =
      platform::loadJetTables(found, password, {QStringLiteral("qrn"), QStringLiteral("ayas")});
  switch (result.error) {
    case platform::JetError::None:
      break;
    case platform::JetError::Missing:
      *why = QStringLiteral("the file is missing");
      return {};
    case platform::JetError::NotJet:
      *why = QStringLiteral("the file is not an Access database");
      return {};
    case platform::JetError::WrongPassword:
      *why = QStringLiteral("the database password does not open it");
      return {};
    case platform::JetError::Damaged:
      *why = QStringLiteral("the file is damaged");
      return {};
    case platform::JetError::NoSuchTable:
      *why = QStringLiteral("a table is missing: ") + result.detail;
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

}  // namespace zumirel::reader
