// The INI reader on a file holding the input, with the keys the skins ask for and with
// names taken from the input itself, and the leading-number parse of what it gives and of
// the input as text.
#include "fuzz_support.h"
#include "platform/ini.h"

#include <cmath>

namespace {

void check(const QString& section, const QString& key, const QString& path,
           std::initializer_list<int> buffers = {500}) {
  for (int buffer : buffers) {
    const QString value = zumirel::platform::profileString(section, key, path, QStringLiteral("fallback"), buffer);
    FUZZ_REQUIRE(value.size() <= std::max(0, buffer - 1));
    FUZZ_REQUIRE(std::isfinite(zumirel::platform::leadingNumber(value)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QString path = fuzzing::writeInput(QStringLiteral("pic.ini"), data, size);
  check(QStringLiteral("xy"), QStringLiteral("1l"), path, {500, 8, 1, 0});
  check(QStringLiteral(" XY "), QStringLiteral("7T"), path);
  check(QString(), QString(), path);
  // The letter case of the file name does not matter: the same file, asked another way.
  check(QStringLiteral("xy"), QStringLiteral("2t"), fuzzing::scratch() + QStringLiteral("PIC.INI"));
  // A section and a key named by the input: the text between the first '[' and ']', and
  // the first name before a '='.
  const QString text =
      QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 4096)));
  const qsizetype open = text.indexOf('['), close = text.indexOf(']');
  const QString section = open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : QString();
  const qsizetype eq = text.indexOf('=', close < 0 ? 0 : close);
  const qsizetype lineStart = eq < 0 ? -1 : text.lastIndexOf('\n', eq);
  const QString key = eq < 0 ? QString() : text.mid(lineStart + 1, eq - lineStart - 1);
  check(section, key, path);

  FUZZ_REQUIRE(std::isfinite(zumirel::platform::leadingNumber(text)));
  FUZZ_REQUIRE(std::isfinite(zumirel::platform::leadingNumber(
      QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 4096))))));
  return 0;
}
