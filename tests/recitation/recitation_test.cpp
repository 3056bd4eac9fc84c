#include "check/sound_probe.h"
#include "platform/jet/jet_reader.h"
#include "recitation/database_rewrite.h"
#include "recitation/mp3_frames.h"
#include "recitation/source.h"
#include "recitation/voice.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace {

using namespace zumirel;
using testing_support::binDir;
using testing_support::ScratchFolder;

const QString kPassword = QStringLiteral("QLV_5813");
constexpr int kPartAyas = 564;
// The part's surahs and their aya counts, 78 to 114.
const int kCounts[] = {40, 46, 42, 29, 19, 36, 25, 22, 17, 19, 26, 30, 20, 15, 21, 11, 8, 8, 19,
                       5,  8,  8,  11, 11, 8,  3,  9,  5,  4,  7,  3,  6,  3,  5,  4,  5, 6};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A tone as an MP3 file (22050 Hz mono, 32 kbit/s, as the sample's tones), made with sox
// and lame; `volume` 0 gives silence.
QByteArray tone(double seconds, double pitch, double volume, bool lameTag) {
  QTemporaryDir dir;
  const QString wav = dir.path() + "/t.wav", mp3 = dir.path() + "/t.mp3";
  QProcess sox;
  sox.start("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", wav, "synth", QString::number(seconds), "sine",
                    QString::number(pitch), "vol", QString::number(volume)});
  if (!sox.waitForFinished(30000) || sox.exitCode() != 0) return {};
  QProcess lame;
  QStringList args = {"--quiet", "-b", "32", "-m", "m"};
  if (!lameTag) args << "-t";
  lame.start("lame", args << wav << mp3);
  if (!lame.waitForFinished(30000) || lame.exitCode() != 0) return {};
  return readAll(mp3);
}

struct Tones {
  QByteArray a, b, basmala, silent;
};

const Tones& tones() {
  static const Tones t = {tone(0.3, 440, 0.3, false), tone(0.45, 660, 0.3, false), tone(0.5, 330, 0.3, false),
                          tone(0.3, 440, 0, false)};
  return t;
}

// The part's 564 files (and the basmala) as name -> bytes.
std::map<QString, QByteArray> partFiles(bool basmala) {
  std::map<QString, QByteArray> files;
  for (int s = 0; s < 37; ++s)
    for (int a = 1; a <= kCounts[s]; ++a) files[recitation::layoutName(78 + s, a)] = (a % 2 ? tones().a : tones().b);
  if (basmala) files["001001.mp3"] = tones().basmala;
  return files;
}

void writeFolder(const QString& folder, const std::map<QString, QByteArray>& files) {
  for (const auto& [n, bytes] : files) ASSERT_TRUE(writeAll(folder + "/" + n, bytes)) << n;
}

struct Entry {
  QString name;
  QByteArray bytes;
  int type = AE_IFREG;
  QString link;  // for a symbolic link
};

void writeZip(const QString& path, const std::vector<Entry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.toUtf8().constData());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, 0644);
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.link.toUtf8().constData());
    archive_entry_set_size(entry, e.type == AE_IFREG ? e.bytes.size() : 0);
    archive_write_header(a, entry);
    if (e.type == AE_IFREG) archive_write_data(a, e.bytes.constData(), size_t(e.bytes.size()));
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

std::vector<Entry> entriesOf(const std::map<QString, QByteArray>& files) {
  std::vector<Entry> entries;
  for (const auto& [n, bytes] : files) entries.push_back({n, bytes, AE_IFREG, {}});
  return entries;
}

// A copy of the sample content without its pictures' 2x and 3x variants.
bool copyContent(const QString& to) { return testing_support::copyContentWithoutVariants(binDir() + "/data/", to); }

// Every file below `folder` with a digest of its bytes.
std::map<QString, QByteArray> tree(const QString& folder) {
  std::map<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[QDir(folder).relativeFilePath(path)] = QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1);
  }
  return out;
}

struct ToolRun {
  int code = -1;
  QString out, err;
};

ToolRun runTool(const QString& program, const QStringList& args, const QString& settings) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", settings);
  p.setProcessEnvironment(env);
  p.start(binDir() + "/" + program, args);
  ToolRun r;
  if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit) return r;
  r.code = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

platform::Table table(const QString& db, const QString& name) {
  platform::JetResult r = platform::loadJetTables(db, kPassword, {name});
  return r.error == platform::JetError::None ? r.tables.front() : platform::Table{};
}

double decodedSeconds(const QByteArray& bytes) {
  QTemporaryDir dir;
  writeAll(dir.path() + "/x.mp3", bytes);
  const check::SoundResult r = check::decodeSound(dir.path() + "/x.mp3", 30000);
  return r.ok ? r.seconds : -1;
}

class Recitation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(copyContent(data()));
    original_ = readAll(db());
    before_ = tree(data());
  }
  QString data() const { return scratch_.path() + "data/"; }
  QString db() const { return data() + "txt/dbqrn.mdb"; }
  ToolRun tool(const QStringList& args) const {
    return runTool("zumirel-recitation", args, scratch_.path() + "settings");
  }
  // Nothing in the data folder changed, and nothing was written beside it.
  void expectUnchanged() const {
    EXPECT_EQ(tree(data()), before_);
    EXPECT_EQ(QDir(scratch_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"data", "sources"}));
  }
  ScratchFolder scratch_;
  QByteArray original_;
  std::map<QString, QByteArray> before_;
};

TEST_F(Recitation, AddsAFolderVoiceThatTheCheckPassesAndRemoveGivesTheDatabaseBack) {
  const QString source = scratch_.path() + "sources/voice";
  writeFolder(source, partFiles(false));
  const ToolRun added = tool({"add", source, data(), "--name", "  Tones for a test  "});
  ASSERT_EQ(added.code, 0) << added.err;
  EXPECT_TRUE(added.out.contains("Added the voice \"Tones for a test\": 564 ayas")) << added.out;
  EXPECT_EQ(readAll(data() + "snd/voice_name.txt"), "Tones for a test\n");
  EXPECT_EQ(readAll(db() + ".before-voice"), original_);

  const platform::Table was = table(db() + ".before-voice", "qrn"), now = table(db(), "qrn");
  ASSERT_EQ(now.rows.size(), size_t(kPartAyas));
  ASSERT_EQ(now.columns, was.columns);
  const double a = decodedSeconds(tones().a), b = decodedSeconds(tones().b);
  for (size_t r = 0; r < now.rows.size(); ++r) {
    for (int c = 0; c < now.columns.size(); ++c) {
      const QString column = now.columns[c];
      if (column == "sound_ZRQ" || column.startsWith("pos_")) continue;
      ASSERT_EQ(now.rows[r][size_t(c)], was.rows[r][size_t(c)]) << column << " row " << r;
    }
    const int aya = int(now.value(r, "aya").number());
    const QString file = now.value(r, "sound_ZRQ").text();
    EXPECT_TRUE(recitation::parseLayoutName(file)) << file;
    EXPECT_EQ(readAll(data() + "snd/" + file), aya % 2 ? tones().a : tones().b) << file;
    EXPECT_EQ(now.value(r, "pos_start_ZRQ_MO").number(), 0.0);
    EXPECT_EQ(now.value(r, "pos_end_ZRQ_MO").number(), std::round((aya % 2 ? a : b) * 10000) / 10000) << file;
  }
  EXPECT_EQ(table(db(), "ayas").rows, table(db() + ".before-voice", "ayas").rows);
  EXPECT_EQ(platform::loadJetTables(db(), "another", {"qrn"}).error, platform::JetError::WrongPassword);

  const ToolRun checked = runTool("zumirel-check", {data()}, scratch_.path() + "settings");
  EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
  EXPECT_TRUE(checked.out.contains("all is well")) << checked.out;

  const ToolRun removed = tool({"remove", data()});
  ASSERT_EQ(removed.code, 0) << removed.err;
  expectUnchanged();  // the database bytes-equal, the added files and the name gone
  EXPECT_EQ(tool({"remove", data()}).code, 1);
}

TEST_F(Recitation, AZipWithTheBasmalaJoinsItBeforeAya1AndASecondAddKeepsTheFirstBackup) {
  const QString zip = scratch_.path() + "sources/voice.zip";
  QDir().mkpath(scratch_.path() + "sources");
  writeZip(zip, entriesOf(partFiles(true)));
  const ToolRun added = tool({"add", zip, data(), "--name", "قارئ التجربة"});
  ASSERT_EQ(added.code, 0) << added.err;
  EXPECT_TRUE(added.out.contains("Aya 1 of 37 surahs is heard after the basmala")) << added.out;
  EXPECT_EQ(QString::fromUtf8(readAll(data() + "snd/voice_name.txt")), "قارئ التجربة\n");

  const double frame = 576.0 / 22050;
  const double basmala = decodedSeconds(tones().basmala), a = decodedSeconds(tones().a);
  const platform::Table qrn = table(db(), "qrn");
  for (size_t r = 0; r < qrn.rows.size(); ++r) {
    if (qrn.value(r, "aya").number() != 1) continue;
    const QString file = qrn.value(r, "sound_ZRQ").text();
    const QByteArray joined = readAll(data() + "snd/" + file);
    EXPECT_EQ(joined, recitation::frameStream(tones().basmala).frames + recitation::frameStream(tones().a).frames);
    EXPECT_NEAR(qrn.value(r, "pos_end_ZRQ_MO").number(), basmala + a, frame) << file;
    EXPECT_EQ(qrn.value(r, "pos_end_ZRQ_MO").number(), std::round(decodedSeconds(joined) * 10000) / 10000);
  }
  EXPECT_FALSE(QFile::exists(data() + "snd/001001.mp3"));

  const QString folder = scratch_.path() + "sources/other";
  writeFolder(folder, partFiles(false));
  ASSERT_EQ(tool({"add", folder, data(), "--name", "Second"}).code, 0);
  EXPECT_EQ(readAll(db() + ".before-voice"), original_);
  EXPECT_EQ(readAll(data() + "snd/078001.mp3"), tones().a);
  ASSERT_EQ(tool({"remove", data()}).code, 0);
  expectUnchanged();
}

struct BadArchive {
  const char* name;
  bool zip;
  std::function<void(std::vector<Entry>&)> spoil;
  QStringList named;  // what the refusal names
};

class BadArchives : public Recitation, public ::testing::WithParamInterface<BadArchive> {};

TEST_P(BadArchives, AreNamedAndChangeNothing) {
  std::vector<Entry> entries = entriesOf(partFiles(false));
  GetParam().spoil(entries);
  const QString source = scratch_.path() + (GetParam().zip ? "sources/voice.zip" : "sources/voice");
  QDir().mkpath(scratch_.path() + "sources");
  if (GetParam().zip) {
    writeZip(source, entries);
  } else {
    for (const Entry& e : entries) ASSERT_TRUE(writeAll(source + "/" + e.name, e.bytes));
  }
  const ToolRun r = tool({"add", source, data(), "--name", "Bad"});
  EXPECT_EQ(r.code, 1) << r.out;
  for (const QString& n : GetParam().named) EXPECT_TRUE(r.err.contains(n)) << n.toStdString() << "\n" << r.err;
  EXPECT_TRUE(r.err.contains("Nothing was changed") || r.err.contains("nothing was changed")) << r.err;
  expectUnchanged();
  EXPECT_FALSE(QFile::exists("/tmp/zumirel-climbed.mp3"));
}

void drop(std::vector<Entry>& e, const QString& name) {
  std::erase_if(e, [&](const Entry& x) { return x.name == name; });
}
Entry& find(std::vector<Entry>& e, const QString& name) {
  return *std::find_if(e.begin(), e.end(), [&](const Entry& x) { return x.name == name; });
}

INSTANTIATE_TEST_SUITE_P(
    One, BadArchives,
    ::testing::Values(BadArchive{"AFewAyasShort",
                                 true,
                                 [](auto& e) {
                                   for (QString n : {"078005.mp3", "078006.mp3", "078007.mp3", "114006.mp3"})
                                     drop(e, n);
                                 },
                                 {"Missing (4 of the 564", "078005.mp3 to 078007.mp3", "114006.mp3"}},
                      BadArchive{"OneDamaged",
                                 false,
                                 [](auto& e) { find(e, "090003.mp3").bytes = QByteArray(3000, 'x'); },
                                 {"Damaged (1)", "090003.mp3"}},
                      BadArchive{"OneSilent",
                                 true,
                                 [](auto& e) { find(e, "100002.mp3").bytes = tones().silent; },
                                 {"Silent (1", "100002.mp3"}},
                      BadArchive{"ClimbingNamesAndALink",
                                 true,
                                 [](auto& e) {
                                   drop(e, "078001.mp3");
                                   e.push_back({"../zumirel-climbed.mp3", tones().a, AE_IFREG, {}});
                                   e.push_back({"/tmp/zumirel-climbed.mp3", tones().a, AE_IFREG, {}});
                                   e.push_back({"sub/../../078001.mp3", tones().a, AE_IFREG, {}});
                                   e.push_back({"078001.mp3", {}, AE_IFLNK, "/etc/passwd"});
                                 },
                                 {"078001.mp3: is a symbolic link", "../zumirel-climbed.mp3: names a path",
                                  "/tmp/zumirel-climbed.mp3: names a path", "Missing (1 of the 564"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recitation, AnArchiveClaimingMoreThanTheBoundIsRefusedBeforeAnythingIsUnpacked) {
  const QString zip = scratch_.path() + "sources/voice.zip";
  QDir().mkpath(scratch_.path() + "sources");
  writeZip(zip, entriesOf(partFiles(false)));
  QTemporaryDir unpack;
  const QSet<QString> wanted = {"078001.mp3"};
  const recitation::SourceFiles big = recitation::readSource(zip, wanted, unpack.path(), 100000, 20000);
  EXPECT_TRUE(big.error.contains("claims more than")) << big.error;
  const recitation::SourceFiles many = recitation::readSource(zip, wanted, unpack.path(), qint64(1) << 30, 100);
  EXPECT_TRUE(many.error.contains("claims more than")) << many.error;
  EXPECT_TRUE(QDir(unpack.path()).isEmpty());
  const recitation::SourceFiles fine = recitation::readSource(zip, wanted, unpack.path());
  EXPECT_EQ(fine.files.keys(), QStringList({"078001.mp3"}));
}

TEST_F(Recitation, AnInterruptedAddLeavesTheReaderAsBeforeAndRemoveTakesItsFilesAway) {
  const QString source = scratch_.path() + "sources/voice";
  writeFolder(source, partFiles(false));
  recitation::AddRequest request{source, data(), "Tones", kPassword, {}, {}, [] { return false; }};
  const recitation::Outcome o = recitation::addVoice(request);
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(o.errors.join(" ").contains("cannot be put in the place")) << o.errors.join("\n");
  EXPECT_EQ(readAll(db()), original_);
  EXPECT_FALSE(QFile::exists(db() + ".new-voice"));
  EXPECT_FALSE(QFile::exists(data() + "snd/voice_name.txt"));
  EXPECT_EQ(readAll(db() + ".voice-files").count('\n'), kPartAyas);
  const ToolRun checked = runTool("zumirel-check", {data()}, scratch_.path() + "settings");
  EXPECT_EQ(checked.code, 0) << checked.out;
  EXPECT_EQ(recitation::removeVoice(data()).code, 0);
  expectUnchanged();
}

TEST(RecitationFrames, TagsAndTheInfoFrameAreDroppedAndTheFramesKept) {
  const QByteArray plain = tones().a;
  ASSERT_FALSE(plain.isEmpty());
  const recitation::FrameStream p = recitation::frameStream(plain);
  ASSERT_TRUE(p.ok) << p.why;
  EXPECT_EQ(p.frames, plain);
  EXPECT_EQ(p.format, (recitation::FrameFormat{2, 3, 22050, true}));
  // An Info frame as encoders write it in front: the tone's header without padding, "Info"
  // after the 9 bytes of mono MPEG-2 side information, 104 bytes in all at 32 kbit/s.
  QByteArray info = plain.left(4) + QByteArray(100, '\0');
  info[2] = char(info[2] & ~0x02);
  info.replace(13, 4, "Info");
  const QByteArray id3 = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + QByteArray(5, 'z');
  const QByteArray v1 = "TAG" + QByteArray(125, ' ');
  QByteArray apeFooter = "APETAGEX" + QByteArray(24, '\0');
  apeFooter[12] = 32;  // the footer alone: 32 bytes
  for (const QByteArray& file : {info + plain, id3 + info + plain + v1, id3 + plain + apeFooter + v1}) {
    const recitation::FrameStream t = recitation::frameStream(file);
    ASSERT_TRUE(t.ok) << t.why;
    EXPECT_EQ(t.frames, plain);
  }
  QString why;
  EXPECT_TRUE(recitation::joinMp3(QByteArray(400, 'x'), plain, &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(recitation::joinMp3(info + tones().basmala, plain, &why), tones().basmala + plain);
}

// Rewriting keeps every table, column and value of databases made by Access, or refuses.
TEST(RecitationDatabase, AccessFilesAreWrittenBackValueEqualOrRefused) {
  const QString fixtures = testing_support::sourceDir() + "/../shared/fixtures/jet/";
  struct Case {
    const char* file;
    const char* password;
    const char* refusal;  // empty: written back
  };
  for (const Case& c :
       {Case{"mdbreader_V2000_with-password.mdb", "password", ""},
        Case{"mdbreader_V2003_with-password.mdb", "password", ""},
        // Access keeps attachments in a hidden table of OLE objects.
        Case{"jackcess_testUnicodeCompV2003.mdb", "", "is of the kind OLE Object"},
        Case{"jackcess_testV1997.mdb", "", "Access 97"}, Case{"mdbreader_V1997_no-password.mdb", "", "Access 97"}}) {
    SCOPED_TRACE(c.file);
    const QString path = fixtures + c.file;
    if (!QFile::exists(path)) GTEST_SKIP() << "no fixtures at " << fixtures.toStdString();
    QTemporaryDir dir;
    const QString out = dir.path() + "/out.mdb";
    QString why;
    const bool done = recitation::rewriteDatabase(path, c.password, out, {}, &why);
    EXPECT_EQ(done, *c.refusal == 0) << why;
    if (*c.refusal != 0) {
      EXPECT_TRUE(why.contains(c.refusal)) << why;
      EXPECT_FALSE(QFile::exists(out));
      continue;
    }
    const platform::JetDatabaseInfo a = platform::describeJetDatabase(path, c.password),
                                    b = platform::describeJetDatabase(out, c.password);
    ASSERT_EQ(b.error, platform::JetError::None);
    EXPECT_EQ(b.creationDate, a.creationDate);
    ASSERT_EQ(a.tables.size(), b.tables.size());
    for (size_t t = 0; t < a.tables.size(); ++t) {
      ASSERT_EQ(a.tables[t].columns.size(), b.tables[t].columns.size());
      for (size_t k = 0; k < a.tables[t].columns.size(); ++k) {
        EXPECT_EQ(a.tables[t].columns[k].name, b.tables[t].columns[k].name);
        EXPECT_EQ(a.tables[t].columns[k].kind, b.tables[t].columns[k].kind);
        EXPECT_EQ(a.tables[t].columns[k].size, b.tables[t].columns[k].size);
      }
      const platform::Table x = platform::loadJetTables(path, c.password, {a.tables[t].name}).tables.at(0),
                            y = platform::loadJetTables(out, c.password, {a.tables[t].name}).tables.at(0);
      EXPECT_EQ(x.columns, y.columns);
      EXPECT_EQ(x.rows, y.rows);
      EXPECT_FALSE(x.rows.empty());
    }
    EXPECT_EQ(platform::loadJetTables(out, "not it", {a.tables[0].name}).error, platform::JetError::WrongPassword);
  }
}

}  // namespace
