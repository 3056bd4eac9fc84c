#include "platform/ini.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace zumirel::platform {

namespace {

// INI files of old content are single-byte text; take UTF-8 when the bytes are valid
// UTF-8 and Latin-1 otherwise, so that no byte is lost.
QString decodeText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (utf8.hasError()) return QString::fromLatin1(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QString unquote(const QString& value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == '"' || first == '\'') && value.back() == first) return value.mid(1, value.size() - 2);
  }
  return value;
}

}  // namespace

QString profileString(const QString& section, const QString& key, const QString& path, const QString& fallback,
                      int bufferSize) {
  const auto limit = [bufferSize](const QString& s) { return bufferSize <= 0 ? QString() : s.left(bufferSize - 1); };
  const QString found = resolvePath(path);
  // Only a plain file is read: opening a pipe would wait for a writer, a device may
  // never end.
  if (found.isEmpty() || !QFileInfo(found).isFile()) return limit(fallback);
  QFile file(found);
  // INI files are a few lines; anything past a megabyte is not one we read.
  if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) return limit(fallback);
  const QString text = decodeText(file.read(file.size()));

  const QString wantedSection = section.trimmed();
  const QString wantedKey = key.trimmed();
  bool inSection = false;
  bool sectionSeen = false;
  for (QStringView line : QStringView(text).split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (sectionSeen) break;  // only the first matching section is searched
      qsizetype close = line.indexOf(']');
      QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
      sectionSeen = inSection;
      continue;
    }
    if (!inSection) continue;
    const qsizetype eq = line.indexOf('=');
    QStringView name = (eq < 0 ? line : line.left(eq)).trimmed();
    if (name.compare(wantedKey, Qt::CaseInsensitive) != 0) continue;
    QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed().toString();
    return limit(unquote(value));
  }
  return limit(fallback);
}

double leadingNumber(const QString& text) {
  const QByteArray s = text.toLatin1();
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  const qsizetype start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  qsizetype digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  qsizetype end = i;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    qsizetype j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    qsizetype expDigits = 0;
    while (j < n && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    if (expDigits > 0) end = j;
  }
  bool ok = false;
  const double value = s.mid(start, end - start).toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0;
}

}  // namespace zumirel::platform
