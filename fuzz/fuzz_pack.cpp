// The page pack reader: the index of any bytes, then unpacking them into a folder of
// their own. A pack that is refused leaves the folder empty; one that is taken writes
// exactly its entries there, byte for byte, and nothing anywhere else.
#include "fuzz_support.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "reader/pack/pack.h"

#include <QDirIterator>

#include <set>

namespace {

int messages = 0;

// Every path below the scratch folder but the pack itself.
QStringList writtenFiles() {
  QStringList found;
  QDirIterator it(fuzzing::scratch(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next().mid(fuzzing::scratch().size());
    if (path != QLatin1String("pack") && path != QLatin1String("pack/p.jpg") && path != QLatin1String("out"))
      found << path;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zumirel::platform::setMsgBoxHandler([](const zumirel::platform::MsgBoxRequest&) {
    ++messages;
    return zumirel::platform::MsgAnswer::Ok;
  });
  QDir().mkpath(fuzzing::scratch() + QStringLiteral("pack"));
  QDir().mkpath(fuzzing::scratch() + QStringLiteral("out"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::vector<zumirel::reader::PackEntry> entries;
  const bool valid = zumirel::reader::readPackIndex(bytes, &entries);
  qint64 unpacked = 0;
  if (valid) {
    FUZZ_REQUIRE(!entries.empty());
    for (const zumirel::reader::PackEntry& e : entries) {
      FUZZ_REQUIRE(zumirel::platform::isPlainFileName(e.name));
      FUZZ_REQUIRE(e.size >= 0 && e.position >= 1 && qint64(e.position) - 1 + e.size <= qint64(size));
      unpacked += e.size;
    }
    FUZZ_REQUIRE(unpacked <= qint64(size));
  }

  const QString pack = fuzzing::writeInput(QStringLiteral("pack/p.jpg"), data, size);
  const QString out = fuzzing::scratch() + QStringLiteral("out/");
  messages = 0;
  const zumirel::reader::PackResult result = zumirel::reader::extractPackFile(pack, out);
  const QStringList written = writtenFiles();
  if (result == zumirel::reader::PackResult::Invalid || !valid) {
    FUZZ_REQUIRE(result == zumirel::reader::PackResult::Invalid);
    FUZZ_REQUIRE(written.isEmpty());
    FUZZ_REQUIRE(messages == 1);
  } else {
    FUZZ_REQUIRE(result == zumirel::reader::PackResult::Extracted);
    FUZZ_REQUIRE(messages == 0);
    std::set<QString> names;
    for (const zumirel::reader::PackEntry& e : entries) names.insert(QStringLiteral("out/") + e.name);
    FUZZ_REQUIRE(size_t(written.size()) == names.size());
    for (const QString& w : written) FUZZ_REQUIRE(names.count(w) == 1);
    // The last entry of a name wins; its file holds exactly its bytes.
    std::map<QString, const zumirel::reader::PackEntry*> last;
    for (const zumirel::reader::PackEntry& e : entries) last[e.name] = &e;
    for (const auto& [name, e] : last) {
      QFile f(out + name);
      FUZZ_REQUIRE(f.open(QIODevice::ReadOnly));
      FUZZ_REQUIRE(f.readAll() == bytes.mid(e->position - 1, e->size));
    }
  }
  for (const QString& w : written) QFile::remove(fuzzing::scratch() + w);
  return 0;
}
