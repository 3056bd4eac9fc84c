/*
 * Finds, reads and cleans the name a content folder gives its voice. The file is read up to a
 * bound, decoded strictly as UTF-8, cut to its first line and stripped of control characters; the
 * outcome is a status, and the name is filled in only when that status is Named. The character
 * tests work on whole code points, not on UTF-16 units, so that characters beyond U+FFFF are
 * judged rightly.
 */
#include "reader/voice_name.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace zumirel::reader {

namespace {

// Unicode's Default_Ignorable_Code_Point, and the braille blank: drawn as nothing.
bool isIgnorable(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  // Both ends of a range belong to it.
  static constexpr Range kRanges[] = {
      {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
      {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x2800, 0x2800},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
      {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
  for (const Range& r : kRanges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

bool isSeen(char32_t c) {
  // Tested before the category, because some blank characters are classed as visible ones: the
  // Hangul filler U+3164 counts as a letter and the braille blank U+2800 as a symbol.
  if (isIgnorable(c)) return false;
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
      return true;
    // Combining marks, spaces, controls, format characters, and private or unassigned code points
    // do not make a name by themselves.
    default:
      return false;
  }
}

}  // namespace

bool isBidiControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool hasVisibleCharacter(QStringView text) {
  const QList<uint> codes = text.toUcs4();
  return std::any_of(codes.begin(), codes.end(), [](uint c) { return isSeen(char32_t(c)); });
}

QString voiceNameOf(const QByteArray& bytes, VoiceName::Status* status) {
  // Stateless makes a sequence cut off at the end of the bytes an error too, rather than something
  // held for a next call. The error is asked for only after the text is stored, as that is when
  // the decoding happens.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    *status = VoiceName::Status::NotUtf8;
    return {};
  }
  // The mark is a format character, not a control, so the loop below would leave it in the name.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // The first line, whichever way lines end.
  qsizetype end = 0;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != QChar(0x2028) &&
         text[end] != QChar(0x2029))
    ++end;
  QString name;
  for (qsizetype i = 0; i < end; ++i) {
    const QChar c = text[i];
    // Spaces are tested before controls because a tab is both: "A\tB" becomes "A B", where
    // dropping the tab would give "AB".
    if (c.isSpace())
      name += QChar(' ');
    else if (c.category() != QChar::Other_Control)
      name += c;
  }
  name = name.simplified();
  const QList<uint> codes = name.toUcs4();
  // Visibility is tested first, so a line holding nothing but a direction override is Empty, not
  // Unshowable.
  if (!hasVisibleCharacter(name))
    *status = VoiceName::Status::Empty;
  else if (std::any_of(codes.begin(), codes.end(), [](uint c) { return isBidiControl(char32_t(c)); }))
    *status = VoiceName::Status::Unshowable;
  else
    *status = VoiceName::Status::Named;
  return *status == VoiceName::Status::Named ? name : QString();
}

VoiceName readVoiceName(const QString& data) {
  const QString found = platform::resolvePath(data + QStringLiteral("sNd/") + QLatin1String(kVoiceNameFile));
  // A default VoiceName has the status Absent.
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
  // For a file of 10000 bytes only 4097 are read, but 10000 is reported; the larger of the two
  // also holds when the file grew after its size was taken.
  voice.bytes = std::max<qint64>(info.size(), bytes.size());
  if (bytes.size() > kVoiceNameMaxBytes) {
    voice.status = VoiceName::Status::TooBig;
    return voice;
  }
  // A failed read can return no bytes, which without this test would pass for an empty file.
  if (file.error() != QFile::NoError) {
    voice.status = VoiceName::Status::Unreadable;
    return voice;
  }
  voice.name = voiceNameOf(bytes, &voice.status);
  return voice;
}

}  // namespace zumirel::reader
