#include "loopback_http.h"
#include "mount_support.h"
#include "platform/jet/jet_reader.h"
#include "platform/sound/sound_decoding.h"
#include "reader/user_voices.h"
#include "recitation/database_rewrite.h"
#include "recitation/mp3_frames.h"
#include "recitation/source.h"
#include "recitation/voice.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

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

QProcessEnvironment toolEnvironment(const QString& settings, const QString& temp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", settings);
  if (!temp.isEmpty()) env.insert("TMPDIR", temp);
  return env;
}

ToolRun runTool(const QString& program, const QStringList& args, const QString& settings,
                const QString& temp = QString()) {
  QProcess p;
  p.setProcessEnvironment(toolEnvironment(settings, temp));
  p.start(program.startsWith('/') ? program : binDir() + "/" + program, args);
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
  const platform::SoundResult r = platform::decodeSound(dir.path() + "/x.mp3", 30000);
  return r.ok ? r.seconds : -1;
}

class Recitation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(copyContent(data()));
    ASSERT_TRUE(QDir().mkpath(temp()));
    original_ = readAll(db());
    before_ = tree(data());
  }
  QString data() const { return scratch_.path() + "data/"; }
  QString db() const { return data() + "txt/dbqrn.mdb"; }
  // The temporary folder the command is given (TMPDIR).
  QString temp() const { return temp_.isEmpty() ? scratch_.path() + "tmp/" : temp_; }
  ToolRun tool(const QStringList& args) const {
    return runTool("zumirel-recitation", args, scratch_.path() + "settings", temp());
  }
  // Nothing in the data folder changed, and nothing was written beside it nor left in the
  // temporary folder (the user's private folder there aside).
  void expectUnchanged() const {
    EXPECT_EQ(tree(data()), before_);
    EXPECT_EQ(QDir(scratch_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"data", "sources", "tmp"}));
    EXPECT_EQ(leftInTemp(), QStringList());
  }
  QStringList leftInTemp() const {
    QStringList left;
    QDirIterator it(temp(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString relative = QDir(temp()).relativeFilePath(it.next());
      if (relative != QStringLiteral("zumirel-%1").arg(::getuid())) left << relative;
    }
    return left;
  }
  ScratchFolder scratch_;
  QString temp_;  // another temporary folder than scratch's tmp, when set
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

// The command run while this thread's event loop turns (the loopback server answers in
// it), with the user's folders below `home`.
ToolRun runWithServer(const QStringList& args, const QString& home, const QString& temp) {
  QProcess p;
  QProcessEnvironment env = toolEnvironment(home + "config", temp);
  env.insert("XDG_DATA_HOME", home + "share");
  env.insert("XDG_CACHE_HOME", home + "cache");
  p.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  p.start(binDir() + "/zumirel-recitation", args);
  if (!p.waitForStarted(10000)) return {};
  QTimer::singleShot(300000, &loop, &QEventLoop::quit);
  if (p.state() != QProcess::NotRunning) loop.exec();
  ToolRun r;
  if (p.state() != QProcess::NotRunning || p.exitStatus() != QProcess::NormalExit) return r;
  r.code = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// A voice fetched from the web folder of a per-aya archive (a server on the loopback) is
// installed for the user alone, the data folder untouched; a file the server lacks fails
// the fetch by its name, and the next run fetches only what is still missing.
TEST_F(Recitation, AWebFolderIsFetchedAndInstalledForTheUserAlone) {
  QDir().mkpath(scratch_.path() + "sources");
  testing_support::LoopbackHttp server;
  const std::map<QString, QByteArray> files = partFiles(true);
  for (const auto& [n, bytes] : files)
    if (n != "078010.mp3") server.serve("/voice/" + n, bytes);
  ScratchFolder home;
  const QString url = server.url("/voice/").toString();
  const QStringList args = {"add",    url,         data(),        "--name",          "صوت من الشبكة",
                            "--user", "net-voice", "--typed-url", "--progress-lines"};
  const ToolRun first = runWithServer(args, home.path(), temp());
  EXPECT_EQ(first.code, 1);
  EXPECT_TRUE(first.err.contains("078010.mp3")) << first.err;
  EXPECT_TRUE(first.out.contains("progress fetch ")) << first.out;
  EXPECT_FALSE(QFileInfo::exists(home.path() + "share/zumirel/voices/net-voice"));

  server.serve("/voice/078010.mp3", files.at("078010.mp3"));
  server.clearRequests();
  QElapsedTimer took;
  took.start();
  const ToolRun second = runWithServer(args, home.path(), temp());
  const qint64 ms = took.elapsed();
  ASSERT_EQ(second.code, 0) << second.err;
  QStringList asked;
  for (const auto& r : server.requests()) asked << r.path;
  EXPECT_EQ(asked, QStringList({"/voice/078010.mp3"}));  // the rest came in the first run
  // Every file checked: the last check line counts them all (the files, then aya 1 of each
  // surah joined after the basmala).
  const QStringList checks = second.out.split('\n').filter(QRegularExpression("^progress check "));
  ASSERT_FALSE(checks.isEmpty()) << second.out.right(400);
  const QStringList last = checks.back().split(' ');
  EXPECT_EQ(last.value(2), last.value(3)) << checks.back();
  EXPECT_GT(last.value(3).toInt(), kPartAyas) << checks.back();
  RecordProperty("install_ms", int(ms));

  const std::optional<reader::UserVoice> voice = reader::readUserVoice(home.path() + "share/zumirel/voices/net-voice");
  ASSERT_TRUE(voice.has_value());
  EXPECT_EQ(voice->name, QString::fromUtf8("صوت من الشبكة"));
  EXPECT_EQ(voice->lengths.size(), kPartAyas);
  const double basmala = decodedSeconds(tones().basmala), a = decodedSeconds(tones().a);
  ASSERT_TRUE(voice->ayaFile(78, 1).has_value());
  EXPECT_NEAR(voice->ayaFile(78, 1)->second, basmala + a, 576.0 / 22050);  // aya 1 after the basmala
  EXPECT_EQ(readAll(voice->folder + "078003.mp3"), tones().a);
  expectUnchanged();  // the data folder as it was
}

TEST_F(Recitation, AWebFolderOverPlainHttpIsTakenOnlyWhenTyped) {
  QDir().mkpath(scratch_.path() + "sources");
  ScratchFolder home;
  const ToolRun r =
      runWithServer({"add", "http://127.0.0.1:9/voice/", data(), "--name", "x", "--user", "x"}, home.path(), temp());
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("http")) << r.err;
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
  recitation::AddRequest request{source, data(), "Tones", kPassword, {}, {}, [] { return false; }, {}, false, {}};
  const recitation::Outcome o = recitation::addVoice(request);
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(o.errors.join(" ").contains("cannot be put in the place")) << o.errors.join("\n");
  EXPECT_EQ(readAll(db()), original_);
  EXPECT_FALSE(QFile::exists(db() + ".new-voice"));
  EXPECT_FALSE(QFile::exists(data() + "snd/voice_name.txt"));
  const QStringList listed = QString::fromUtf8(readAll(db() + ".voice-files")).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(listed.filter(QRegularExpression("^[0-9]{6}\\.mp3$")).size(), kPartAyas);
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

// A voice's name file of the user's own, which add keeps and remove puts back.
const QByteArray kOwnName = "The user's own name\n";

// Runs `program` and kills it (SIGKILL) the moment an entry whose name matches `entry`
// appears in `folder`, or in a folder made there when `inNewFolder`. False when it ended
// before that moment came.
bool killAt(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& folder,
            const QRegularExpression& entry, bool inNewFolder) {
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return false;
  const uint32_t mask = IN_CREATE | IN_MOVED_TO;
  const int top = inotify_add_watch(fd, QFile::encodeName(folder).constData(), mask);
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  bool killed = false;
  const auto killNow = [&] {
    ::kill(pid_t(p.processId()), SIGKILL);
    killed = true;
  };
  alignas(inotify_event) char buffer[64 * 1024];
  while (top >= 0 && !killed && p.state() != QProcess::NotRunning && !p.waitForFinished(0)) {
    pollfd wait = {fd, POLLIN, 0};
    if (::poll(&wait, 1, 20) <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n && !killed;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
      if (inNewFolder && event->wd == top) {
        if (!(event->mask & IN_ISDIR)) continue;
        const QString made = folder + "/" + name;
        inotify_add_watch(fd, QFile::encodeName(made).constData(), mask);
        // What was made in it before the watch began.
        for (const QString& e : QDir(made).entryList(QDir::Files | QDir::Hidden))
          if (entry.match(e).hasMatch()) killNow();
      } else if (entry.match(name).hasMatch()) {
        killNow();
      }
    }
  }
  p.waitForFinished(60000);
  ::close(fd);
  return killed && p.exitStatus() == QProcess::CrashExit;
}

struct KillPoint {
  const char* name;
  const char* folder;  // below the scratch folder; "tmp/zumirel" is the private temporary folder
  const char* entry;   // the entry whose appearance is the moment
  bool inNewFolder;
};

class InterruptedAdd : public Recitation, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(InterruptedAdd, RemoveThenLeavesEverythingAsItWasAndNothingBehind) {
  ASSERT_TRUE(writeAll(data() + "snd/voice_name.txt", kOwnName));
  before_ = tree(data());
  const QString zip = scratch_.path() + "sources/voice.zip";
  QDir().mkpath(scratch_.path() + "sources");
  writeZip(zip, entriesOf(partFiles(true)));
  const QString privateTemp = temp() + QStringLiteral("zumirel-%1").arg(::getuid());
  ASSERT_TRUE(QDir().mkpath(privateTemp));
  const QString folder =
      QString(GetParam().folder) == "tmp/zumirel" ? privateTemp : scratch_.path() + GetParam().folder;
  ASSERT_TRUE(killAt(binDir() + "/zumirel-recitation", {"add", zip, data(), "--name", "Tones"},
                     toolEnvironment(scratch_.path() + "settings", temp()), folder,
                     QRegularExpression(GetParam().entry), GetParam().inNewFolder))
      << "add ended before the moment came";
  const ToolRun removed = tool({"remove", data()});
  EXPECT_EQ(removed.code, 0) << removed.out << removed.err;
  expectUnchanged();
  EXPECT_EQ(readAll(data() + "snd/voice_name.txt"), kOwnName);
}

INSTANTIATE_TEST_SUITE_P(
    KilledAt, InterruptedAdd,
    ::testing::Values(KillPoint{"WhileTheArchiveIsUnpacked", "tmp/zumirel", "^[0-9]{6}\\.mp3", true},
                      KillPoint{"WhenTheNewDatabaseIsWritten", "data/txt", "^dbqrn\\.mdb\\.new-voice$", false},
                      KillPoint{"WhenTheListIsWritten", "data/txt", "^dbqrn\\.mdb\\.voice-files$", false},
                      KillPoint{"WhenTheNameFileIsKept", "data/snd", "^voice_name\\.txt\\.before-voice$", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Recitation, ARemoveThatStoppedOnAFileAndTheNextOneKeepTheUsersNameFile) {
  ASSERT_TRUE(writeAll(data() + "snd/voice_name.txt", kOwnName));
  before_ = tree(data());
  const QString source = scratch_.path() + "sources/voice";
  writeFolder(source, partFiles(false));
  ASSERT_EQ(tool({"add", source, data(), "--name", "Tones"}).code, 0);
  // A listed file that cannot be removed: a folder in its place.
  ASSERT_TRUE(QFile::remove(data() + "snd/078001.mp3") && QDir().mkdir(data() + "snd/078001.mp3"));
  const ToolRun stopped = tool({"remove", data()});
  EXPECT_EQ(stopped.code, 1);
  EXPECT_TRUE(stopped.err.contains("078001.mp3")) << stopped.err;
  EXPECT_EQ(readAll(data() + "snd/voice_name.txt"), kOwnName);
  ASSERT_TRUE(QDir().rmdir(data() + "snd/078001.mp3"));
  const ToolRun removed = tool({"remove", data()});
  EXPECT_EQ(removed.code, 0) << removed.err;
  expectUnchanged();
  EXPECT_EQ(readAll(data() + "snd/voice_name.txt"), kOwnName);
}

TEST_F(Recitation, ANameFileThatIsALinkIsReplacedAndPutBackNeverWrittenThrough) {
  const QString outside = scratch_.path() + "sources/outside-name.txt";
  ASSERT_TRUE(writeAll(outside, kOwnName));
  const QString nameFile = data() + "snd/voice_name.txt";
  ASSERT_TRUE(QFile::link(outside, nameFile));
  before_ = tree(data());
  const QString source = scratch_.path() + "sources/voice";
  writeFolder(source, partFiles(false));
  const ToolRun added = tool({"add", source, data(), "--name", "Tones"});
  ASSERT_EQ(added.code, 0) << added.err;
  EXPECT_TRUE(added.out.contains("was a symbolic link")) << added.out;
  EXPECT_EQ(readAll(outside), kOwnName);
  EXPECT_FALSE(QFileInfo(nameFile).isSymLink());
  EXPECT_EQ(readAll(nameFile), "Tones\n");
  ASSERT_EQ(tool({"remove", data()}).code, 0);
  EXPECT_EQ(QFileInfo(nameFile).symLinkTarget(), outside);
  EXPECT_EQ(readAll(outside), kOwnName);
  expectUnchanged();
}

TEST_F(Recitation, ASecondRunOnTheSameDataFolderRefusesWhileTheFirstWorks) {
  ASSERT_TRUE(QDir().mkpath(scratch_.path() + "sources"));
  const int held = ::open(QFile::encodeName(data()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ToolRun refused = tool({"remove", data()});
  ::close(held);
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(refused.err.contains("Another zumirel-recitation is working on")) << refused.err;
  expectUnchanged();
}

// A small file system of its own over `folder` (which must be there, empty), or why not.
std::unique_ptr<testing_support::TestMount> smallDisk(const QString& folder, qint64 bytes, QString* why) {
  return testing_support::TestMount::tmpfs(folder, bytes, why);
}

TEST_F(Recitation, AFullSoundFolderIsSaidAndRemoveKeepsTheUsersNameFile) {
  const QString sound = data() + "snd", was = data() + "snd-was";
  ASSERT_TRUE(QDir().rename(sound, was) && QDir().mkdir(sound));
  QString why;
  const auto disk = smallDisk(sound, 16 << 20, &why);
  if (!disk) GTEST_SKIP() << why.toStdString();
  ASSERT_TRUE(testing_support::copyContentWithoutVariants(was + "/", sound + "/"));
  ASSERT_TRUE(QDir(was).removeRecursively());
  ASSERT_TRUE(writeAll(sound + "/voice_name.txt", kOwnName));
  ASSERT_TRUE(testing_support::fillUp(sound + "/", "filler"));
  before_ = tree(data());
  const QString source = scratch_.path() + "sources/voice";
  writeFolder(source, partFiles(false));
  const ToolRun added = tool({"add", source, data(), "--name", "Tones"});
  EXPECT_EQ(added.code, 1);
  EXPECT_TRUE(added.err.contains("(the disk is full: No space left on device)")) << added.err;
  EXPECT_TRUE(added.err.contains("zumirel-recitation remove")) << added.err;
  const ToolRun removed = tool({"remove", data()});
  EXPECT_EQ(removed.code, 0) << removed.err;
  expectUnchanged();
  EXPECT_EQ(readAll(sound + "/voice_name.txt"), kOwnName);
}

TEST_F(Recitation, AFullTemporaryFolderIsSaid) {
  QString why;
  const auto disk = smallDisk(temp(), 64 * 1024, &why);
  if (!disk) GTEST_SKIP() << why.toStdString();
  const QString zip = scratch_.path() + "sources/voice.zip";
  QDir().mkpath(scratch_.path() + "sources");
  writeZip(zip, entriesOf(partFiles(false)));
  const ToolRun added = tool({"add", zip, data(), "--name", "Tones"});
  EXPECT_EQ(added.code, 1);
  EXPECT_TRUE(added.err.contains("cannot be unpacked into")) << added.err;
  EXPECT_TRUE(added.err.contains("(the disk is full: No space left on device)")) << added.err;
  expectUnchanged();
}

// Names of nothing that is seen, of more than one line, turned or isolated by
// bidirectional controls, or not UTF-8: given to add as the bytes a shell passes.
TEST_F(Recitation, NamesTheReaderWouldShowBlankOrOutOfOrderAreRefused) {
  struct Name {
    const char* what;
    QByteArray bytes;
    const char* said;
  };
  const Name names[] = {
      {"marks of direction", "\u200E\u200F\u061C", "no character that is seen"},
      {"joiners and fillers", "\u200B \u200D\u2060\u3164\uFEFF", "no character that is seen"},
      {"a line separator", "Qari\u2028Second line", "U+2028, a control character or a line or paragraph separator"},
      {"a paragraph separator", "Qari\u2029Second", "U+2029, a control character or a line or paragraph separator"},
      {"an override", "\u202Eysafala yrahsim", "U+202E, a bidirectional embedding, override or isolate control"},
      {"an embedding", "\u202Bمشاري\u202C", "U+202B, a bidirectional"},
      {"an isolate", "Qari \u2067مشاري\u2069", "U+2067, a bidirectional"},
      {"bytes that are not UTF-8", "Qari \xff\xfe", "not UTF-8 text"},
  };
  const QString source = scratch_.path() + "sources/voice";
  writeFolder(source, partFiles(false));
  const QString given = scratch_.path() + "sources/name";
  for (const Name& n : names) {
    SCOPED_TRACE(n.what);
    ASSERT_TRUE(writeAll(given, n.bytes));
    const ToolRun r = runTool("/bin/sh",
                              {"-c", "exec \"$0\" add \"$1\" \"$2\" --name \"$(cat \"$3\")\"",
                               binDir() + "/zumirel-recitation", source, data(), given},
                              scratch_.path() + "settings", temp());
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_TRUE(r.err.contains(n.said)) << r.err;
  }
  expectUnchanged();
}

// Sets what the entry `name` of a zip archive claims to unpack to: in its local header,
// its data descriptor and the central directory.
void claim(QByteArray& zip, const QByteArray& name, quint32 bytes) {
  const auto put = [&](qsizetype at) { qToLittleEndian(bytes, zip.data() + at); };
  const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
  for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
    if (zip.mid(at + 46, u16(at + 28)) != name) continue;
    put(at + 24);
    const qsizetype local = qFromLittleEndian<quint32>(zip.constData() + at + 42);
    put(local + 22);
    const qsizetype descriptor =
        local + 30 + u16(local + 26) + u16(local + 28) + qFromLittleEndian<quint32>(zip.constData() + at + 20);
    if (zip.mid(descriptor, 4) == "PK\x07\x08") put(descriptor + 12);
  }
}

TEST(RecitationArchive, AnEntryStopsAtWhatItClaimsAndAtWhatAnAyasFileMayHave) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/voice.zip";
  writeZip(path, {{"078001.mp3", QByteArray(16 << 20, '\0'), AE_IFREG, {}},
                  {"078002.mp3", tones().a, AE_IFREG, {}},
                  {"078003.mp3", tones().b, AE_IFREG, {}}});
  QByteArray zip = readAll(path);
  claim(zip, "078001.mp3", 1463);
  claim(zip, "078002.mp3", 100u << 20);
  ASSERT_TRUE(writeAll(path, zip));
  QTemporaryDir unpack;
  const recitation::SourceFiles got =
      recitation::readSource(path, {"078001.mp3", "078002.mp3", "078003.mp3"}, unpack.path());
  EXPECT_EQ(got.error, QString());
  EXPECT_EQ(got.files.keys(), QStringList({"078003.mp3"}));
  const QString notTaken = got.notTaken.join("\n");
  EXPECT_TRUE(notTaken.contains("078001.mp3: it unpacks to more than the 1463 bytes it claims")) << notTaken;
  EXPECT_TRUE(notTaken.contains("078002.mp3: claims 100 MiB, more than the 64 MiB")) << notTaken;
  EXPECT_EQ(QDir(unpack.path()).entryList(QDir::Files), QStringList({"078003.mp3"}));
}

}  // namespace
