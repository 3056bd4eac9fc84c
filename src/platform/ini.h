// Reading INI files with the rules of the Windows profile reader.
#pragma once

#include <QString>

namespace zumirel::platform {

// The value of `key` in `[section]` of the INI file `path`, as the Windows profile reader
// gives it: section and key names match without regard to case, blanks around names and
// values are ignored, a value enclosed in a pair of double or single quotes loses them,
// lines starting with ';' are comments, the first matching key of the first matching
// section wins. A missing file, section or key gives `fallback`. At most `bufferSize - 1`
// characters are returned.
QString profileString(const QString& section, const QString& key, const QString& path, const QString& fallback = {},
                      int bufferSize = 500);

// The longest leading decimal number of `text` ("120" -> 120, "12.5" -> 12.5,
// "120abc" -> 120, " -3" -> -3); text that does not begin with a number gives 0.
double leadingNumber(const QString& text);

}  // namespace zumirel::platform
