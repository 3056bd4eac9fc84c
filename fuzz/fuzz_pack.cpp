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
QStringList Written() {
  QStringList found;
  QDirIterator it(fuzzing::Scratch(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next().mid(fuzzing::Scratch().size());
    if (path != QLatin1String("pack") && path != QLatin1String("pack/p.jpg") && path != QLatin1String("out")) found << path;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::SetMsgBoxHandler([](const platform::MsgBoxRequest&) {
    ++messages;
    return platform::MsgAnswer::Ok;
  });
  QDir().mkpath(fuzzing::Scratch() + QStringLiteral("pack"));
  QDir().mkpath(fuzzing::Scratch() + QStringLiteral("out"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::vector<reader::PackEntry> entries;
  const bool valid = reader::ReadPackIndex(bytes, &entries);
  qint64 unpacked = 0;
  if (valid) {
    FUZZ_REQUIRE(!entries.empty());
    for (const reader::PackEntry& e : entries) {
      FUZZ_REQUIRE(platform::IsPlainFileName(e.name));
      FUZZ_REQUIRE(e.size >= 0 && e.position >= 1 && qint64(e.position) - 1 + e.size <= qint64(size));
      unpacked += e.size;
    }
    FUZZ_REQUIRE(unpacked <= qint64(size));
  }

  const QString pack = fuzzing::WriteInput(QStringLiteral("pack/p.jpg"), data, size);
  const QString out = fuzzing::Scratch() + QStringLiteral("out/");
  messages = 0;
  const reader::PackResult result = reader::ExtractPackFile(pack, out);
  const QStringList written = Written();
  if (result == reader::PackResult::Invalid || !valid) {
    FUZZ_REQUIRE(result == reader::PackResult::Invalid);
    FUZZ_REQUIRE(written.isEmpty());
    FUZZ_REQUIRE(messages == 1);
  } else {
    FUZZ_REQUIRE(result == reader::PackResult::Extracted);
    FUZZ_REQUIRE(messages == 0);
    std::set<QString> names;
    for (const reader::PackEntry& e : entries) names.insert(QStringLiteral("out/") + e.name);
    FUZZ_REQUIRE(size_t(written.size()) == names.size());
    for (const QString& w : written) FUZZ_REQUIRE(names.count(w) == 1);
    // The last entry of a name wins; its file holds exactly its bytes.
    std::map<QString, const reader::PackEntry*> last;
    for (const reader::PackEntry& e : entries) last[e.name] = &e;
    for (const auto& [name, e] : last) {
      QFile f(out + name);
      FUZZ_REQUIRE(f.open(QIODevice::ReadOnly));
      FUZZ_REQUIRE(f.readAll() == bytes.mid(e->position - 1, e->size));
    }
  }
  for (const QString& w : written) QFile::remove(fuzzing::Scratch() + w);
  return 0;
}
