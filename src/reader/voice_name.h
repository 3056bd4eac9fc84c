// The name of the recitation's voice, as the content may give it: a small UTF-8 text file
// "voice_name.txt" in the recitation sound folder ("sNd/", letter case aside), its first
// line being the name. Without one, or with one that cannot be used, the reader shows its
// fixed text. The reader and the content check read it the same way.
#pragma once

#include <QString>

namespace zumirel::reader {

inline constexpr char kVoiceNameFile[] = "voice_name.txt";
// A larger file is not a name.
inline constexpr qint64 kVoiceNameMaxBytes = 4096;

struct VoiceName {
  enum class Status {
    Absent,      // no such file: the content names no voice
    Named,       // `name` holds the name
    TooBig,      // over kVoiceNameMaxBytes
    NotUtf8,     // not valid UTF-8 text
    Empty,       // no name on its first line (nothing on it that is seen)
    Unshowable,  // the first line holds controls that reorder the text around them
    Unreadable,  // there, but it cannot be read (or is not a file)
  };
  Status status = Status::Absent;
  QString name;  // the first line, trimmed, with its control characters taken out
  QString path;  // the file as found on disk (empty when absent)
  qint64 bytes = 0;
};

// Reads the voice name of the data folder `data` (ending in "/").
VoiceName readVoiceName(const QString& data);
// Reads the voice name file found at `path` (never Absent).
VoiceName readVoiceNameFile(const QString& path);

// The name out of the file's bytes: its first line, without a byte order mark, control
// characters taken out, trimmed. Sets `status` to Named, NotUtf8, Empty (also when the
// line holds only characters that are not seen: direction marks, joiners, fillers) or
// Unshowable (a bidirectional embedding, override or isolate control is on it).
QString voiceNameOf(const QByteArray& bytes, VoiceName::Status* status);

// U+202A to U+202E and U+2066 to U+2069: they turn or isolate the text that follows, so a
// name holding one is laid out other than it is written.
bool isBidiControl(char32_t c);
// Whether `text` holds a character that is seen: a letter, digit, punctuation mark or
// symbol that is not one of Unicode's default-ignorable characters (fillers, marks of
// direction, joiners, variation selectors).
bool hasVisibleCharacter(QStringView text);

}  // namespace zumirel::reader
