#include "reader/voice_name.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zumirel::reader {

QString voiceNameOf(const QByteArray& bytes, VoiceName::Status* status) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    *status = VoiceName::Status::NotUtf8;
    return {};
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // The first line, whichever way lines end.
  qsizetype end = 0;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != QChar(0x2028) &&
         text[end] != QChar(0x2029))
    ++end;
  QString name;
  for (qsizetype i = 0; i < end; ++i) {
    const QChar c = text[i];
    if (c.isSpace())
      name += QChar(' ');
    else if (c.category() != QChar::Other_Control)
      name += c;
  }
  name = name.simplified();
  *status = name.isEmpty() ? VoiceName::Status::Empty : VoiceName::Status::Named;
  return name;
}

VoiceName readVoiceName(const QString& data) {
  const QString found = platform::resolvePath(data + QStringLiteral("sNd/") + QLatin1String(kVoiceNameFile));
  if (found.isEmpty()) return {};
  return readVoiceNameFile(found);
}

VoiceName readVoiceNameFile(const QString& found) {
  VoiceName voice;
  voice.path = found;
  const QFileInfo info(found);
  QFile file(found);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    voice.status = VoiceName::Status::Unreadable;
    return voice;
  }
  // One byte past the bound is enough to know it is too big.
  const QByteArray bytes = file.read(kVoiceNameMaxBytes + 1);
  voice.bytes = std::max<qint64>(info.size(), bytes.size());
  if (bytes.size() > kVoiceNameMaxBytes) {
    voice.status = VoiceName::Status::TooBig;
    return voice;
  }
  if (file.error() != QFile::NoError) {
    voice.status = VoiceName::Status::Unreadable;
    return voice;
  }
  voice.name = voiceNameOf(bytes, &voice.status);
  return voice;
}

}  // namespace zumirel::reader
