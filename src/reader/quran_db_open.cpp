#include "reader/quran_db_open.h"

#include "platform/jet/jet_reader.h"
#include "platform/paths.h"

#include <QFile>

#include <mutex>

namespace zumirel::reader {

namespace {

// The tables last read, with the bytes of the file they were read from: a file that still
// holds these very bytes is not read again.
struct TablesRead {
  std::mutex mutex;
  QString path;
  QString password;
  QByteArray bytes;
  QuranTables tables;
};

TablesRead& tablesRead() {
  static TablesRead read;
  return read;
}

// The bytes of the database file, to know it again; empty when it cannot be read whole.
QByteArray databaseBytes(const QString& found) {
  constexpr qint64 kLargestKept = qint64(16) << 20;
  QFile file(found);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestKept) return {};
  QByteArray bytes = file.readAll();
  return bytes.size() == file.size() ? bytes : QByteArray();
}

QuranTables loadQuranTables(const QString& found, const QString& password, QString* why);

}  // namespace

QuranTables openQuranTables(const QString& path, const QString& password, QString* why) {
  const QString found = platform::resolvePath(path);
  if (found.isEmpty()) {
    *why = QStringLiteral("the file is missing");
    return {};
  }
  const QByteArray bytes = databaseBytes(found);
  TablesRead& read = tablesRead();
  const std::lock_guard lock(read.mutex);
  if (!bytes.isEmpty() && read.path == found && read.password == password && read.bytes == bytes) return read.tables;
  QuranTables tables = loadQuranTables(found, password, why);
  // Kept only when the file did not change while it was read.
  if (tables.qrn && tables.ayas && !bytes.isEmpty() && databaseBytes(found) == bytes) {
    read.path = found;
    read.password = password;
    read.bytes = bytes;
    read.tables = tables;
  }
  return tables;
}

namespace {

QuranTables loadQuranTables(const QString& found, const QString& password, QString* why) {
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

}  // namespace

}  // namespace zumirel::reader
