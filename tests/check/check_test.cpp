// zumirel-check run as a program on the sample content and on copies of it with one
// thing damaged: each damage gives exactly its own finding, in the text report and in
// the JSON report alike.
#include "check/context.h"
#include "check/screen_checks.h"
#include "pack_writer.h"
#include "platform/jet/jet_reader.h"
#include "platform/jet/jet_writer.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "reader/pack/pack.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <gtest/gtest.h>

using testing_support::binDir;
using testing_support::ScratchFolder;

namespace {

// Opens the sample database in rewriteDatabase. Cases that damage something else in the database
// write it back with this same password, so that their own change is all there is to find.
const QString kPassword = QStringLiteral("QLV_5813");
// Relative to the content folder. It is also the file name that findings about the database are
// expected to carry, so it must be spelt as the check reports it.
const QString kDatabase = QStringLiteral("txt/dbqrn.mdb");

// The exit code stays -1 and the texts stay empty when the program could not be started, ran past
// the time limit or crashed, so a comparison with 0, 1 or 2 fails instead of passing by accident.
struct CheckRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// A settings folder of the tests' own, so that the reader's password setting is its
// default whatever the machine's user has set.
const ScratchFolder& settingsFolder() {
  // Made at the first call and kept until the test program ends, so all runs of the check are
  // given the same folder.
  static const ScratchFolder folder;
  return folder;
}

bool runningAsRoot() { return ::geteuid() == 0; }

// Runs the check with `arguments`. `cache` (when given) is its home and cache folder;
// `unprivileged` runs it as user nobody when the tests run as root (root reads every file
// whatever its permissions).
CheckRun runCheck(const QStringList& arguments, bool unprivileged = false, const QString& cache = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsFolder().path());
  // Both variables point at the given folder, so that a run as user nobody does not depend on the
  // home of whoever runs the tests. An empty `cache` leaves them as the tests got them.
  if (!cache.isEmpty()) {
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    environment.insert(QStringLiteral("HOME"), cache);
  }
  process.setProcessEnvironment(environment);
  // Without root the flag changes nothing: permissions already hold for an ordinary user.
  if (unprivileged && runningAsRoot())
    process.setChildProcessModifier([] {
      // The order matters: the groups must be given up while the process is still root, since
      // after setuid it may no longer change them. This runs in the child before the check is
      // started; if a step fails the child ends with 126, which no test expects, so the check
      // never runs with root's rights by mistake.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
    });
  process.start(binDir() + QStringLiteral("/zumirel-check"), arguments);
  CheckRun run;
  // Waits two minutes at most; waitForFinished also gives false when the program could not be
  // started. In these cases, and after a crash, `run` goes back untouched with exit code -1.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// One finding in the form that both reports are brought to, so that text and JSON can be compared
// field by field. In the cases' expected values `detail` stays empty; the words it must hold are
// listed apart.
struct Reported {
  QString screen;  // the heading of the text report, "screen_title" of the JSON
  QString problem;
  QString file;
  QString detail;
  bool operator==(const Reported&) const = default;
};

// gtest prints findings with this when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Reported& r) {
  return os << r.screen << " / " << r.problem << " / " << r.file << ": " << r.detail;
}

// The findings of the text report: "  problem  file: detail" lines under screen headings.
std::vector<Reported> textFindings(const QString& text) {
  // One pass that remembers the latest heading: a line indented by two spaces is a finding under
  // it, and any other line that is not empty becomes the heading. A closing line without indent
  // therefore adds no finding.
  std::vector<Reported> found;
  QString screen;
  const QStringList lines = text.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.startsWith(QStringLiteral("  "))) {
      const QString body = line.trimmed();
      const qsizetype space = body.indexOf(' ');
      const QString rest = body.mid(space).trimmed();
      // Splits at the first ": ", so the detail may hold more of them but the file name may not.
      // The body "damaged  a.jpg: cut off: x" gives the problem "damaged", the file "a.jpg" and
      // the detail "cut off: x".
      const qsizetype colon = rest.indexOf(QStringLiteral(": "));
      found.push_back({screen, body.left(space), rest.left(colon), rest.mid(colon + 2)});
    } else if (!line.isEmpty()) {
      screen = line;
    }
  }
  return found;
}

std::vector<Reported> jsonFindings(const QString& json, bool* ok = nullptr) {
  // Text that is no JSON object gives an empty root, and so no findings and `ok` false. An empty
  // result alone does not prove a good report; callers that expect one look at `ok` too.
  const QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
  if (ok) *ok = root.value(QStringLiteral("ok")).toBool(false);
  std::vector<Reported> found;
  for (const QJsonValue& v : root.value(QStringLiteral("findings")).toArray()) {
    const QJsonObject f = v.toObject();
    found.push_back({f.value(QStringLiteral("screen_title")).toString(), f.value(QStringLiteral("problem")).toString(),
                     f.value(QStringLiteral("file")).toString(), f.value(QStringLiteral("detail")).toString()});
  }
  return found;
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened and an empty file both give empty bytes, so a caller that needs
  // content has to test for that.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Makes the file when it is not there and empties it when it is, so cases can add files as well
  // as replace them. A short write counts as failure.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool copyFolder(const QString& from, const QString& to) {
  return testing_support::copyContentWithoutVariants(from, to);
}

// The database's tables as the Jet writer takes them, each column of the kind its
// values have.
std::vector<zumirel::jet::TableData> forWriter(const std::vector<zumirel::platform::Table>& tables) {
  // Goes through each table twice: first to settle one kind for each column from all its rows,
  // then to turn every value into a cell of its column's kind.
  std::vector<zumirel::jet::TableData> out;
  for (const zumirel::platform::Table& t : tables) {
    zumirel::jet::TableData d{t.name, {}, {}};
    for (int c = 0; c < t.columns.size(); ++c) {
      // A column starts as Long and is only ever widened: a Decimal makes it Double, and a Text
      // makes it Text for good, in whatever order the rows come. The values 1, 2.5 and null give
      // Double; 1, "x" and 2.5 give Text; nulls alone stay Long.
      zumirel::jet::Kind kind = zumirel::jet::Kind::Long;
      for (const auto& row : t.rows) {
        if (row[size_t(c)].kind() == zumirel::platform::Value::Kind::Text) kind = zumirel::jet::Kind::Text;
        if (row[size_t(c)].kind() == zumirel::platform::Value::Kind::Decimal && kind != zumirel::jet::Kind::Text)
          kind = zumirel::jet::Kind::Double;
      }
      d.columns.push_back({t.columns[c], kind});
    }
    for (const auto& row : t.rows) {
      std::vector<zumirel::jet::Cell> cells;
      for (size_t c = 0; c < row.size(); ++c) {
        const zumirel::platform::Value& v = row[c];
        // Null is tested first because it can stand in a column of any kind. After that the
        // column's kind decides, not the value's: a number in a Text column is written as text.
        if (v.isNull())
          cells.emplace_back(std::monostate{});
        else if (d.columns[c].kind == zumirel::jet::Kind::Text)
          cells.emplace_back(v.text());
        else if (d.columns[c].kind == zumirel::jet::Kind::Double)
          cells.emplace_back(v.number());
        else
          cells.emplace_back(qint64(v.number()));
      }
      d.rows.push_back(std::move(cells));
    }
    out.push_back(std::move(d));
  }
  return out;
}

// Reads the copy's database, lets `change` alter its tables (qrn first, then ayas) and
// writes it back with `password`.
bool rewriteDatabase(const QString& data, const QString& password,
                     const std::function<void(std::vector<zumirel::jet::TableData>&)>& change) {
  // Opens with kPassword whatever `password` is, so the copy must still have the sample's
  // password. The order of the two names matters: the changes take qrn as at(0) and ayas as at(1).
  zumirel::platform::JetResult read =
      zumirel::platform::loadJetTables(data + kDatabase, kPassword, {QStringLiteral("qrn"), QStringLiteral("ayas")});
  if (read.error != zumirel::platform::JetError::None) return false;
  std::vector<zumirel::jet::TableData> tables = forWriter(read.tables);
  // An empty function leaves the tables as they are, as in the case that changes the password
  // alone.
  if (change) change(tables);
  QString error;
  const bool written = zumirel::jet::writeJet4File(data + kDatabase, tables, password, 45000, &error);
  // Told here because the caller learns only true or false, and the writer's reason would be lost.
  EXPECT_TRUE(written) << error;
  return written;
}

int columnOf(const zumirel::jet::TableData& table, const QString& name) {
  // Letter case aside. A name that no column has gives -1, which must not be used as an index.
  for (size_t c = 0; c < table.columns.size(); ++c)
    if (table.columns[c].name.compare(name, Qt::CaseInsensitive) == 0) return int(c);
  return -1;
}

// One case of DamagedCopy. TearDown puts the copy right from `touched` and `adds` alone, so
// whatever `make` changes must be named in one of them, or the damage stays for the cases that
// follow.
struct Damage {
  const char* name;
  QString touched;                           // the one file the damage changes
  std::function<bool(const QString&)> make;  // damages the copy at the given folder
  Reported expected;                         // screen, problem and file exactly
  QStringList detailHas;                     // words the detail holds
  QStringList adds = {};                     // files the damage adds (taken away afterwards)
};

// gtest describes the parameter with this instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const Damage& d) { return os << d.name; }

// Each `make` gives false when it could not do its damage, which ends the case before the check is
// run. The names become part of the tests' names, so each must be used once and hold only letters,
// digits and underscores.
std::vector<Damage> damages() {
  return {
      {"MissingButtonPictureInTheMiddleOfASkin",
       "graphic/main/3u.bmp",
       [](const QString& data) { return QFile::remove(data + "graphic/main/3u.bmp"); },
       {"Main menu", "missing", "graphic/main/3u.bmp", {}},
       {"counts only 2 buttons", "hides buttons 4 to 7", "uses 7 buttons"}},
      {"TruncatedPagePack",
       "m_pic/590.jpg",
       [](const QString& data) {
         // One byte less is damage enough. The size test makes a pack that could not be read,
         // which comes back empty, fail the case here instead of being written back as an empty
         // file.
         const QByteArray pack = readBytes(data + "m_pic/590.jpg");
         return pack.size() > 100 && writeBytes(data + "m_pic/590.jpg", pack.left(pack.size() - 1));
       },
       {"Quran reader", "damaged", "m_pic/590.jpg", {}},
       {"cut off", "not a valid file format"}},
      {"DatabaseWithAnotherPassword",
       kDatabase,
       [](const QString& data) { return rewriteDatabase(data, QStringLiteral("other_4712"), {}); },
       {"Quran reader", "damaged", kDatabase, {}},
       {"password setting does not open it"}},
      {"AyaEndingPastItsSoundFile",
       kDatabase,
       [](const QString& data) {
         return rewriteDatabase(data, kPassword, [](std::vector<zumirel::jet::TableData>& tables) {
           zumirel::jet::TableData& qrn = tables.at(0);
           // The row is looked up by surah and aya, not by its place. std::get throws when a cell
           // holds another type, so "soura" must be text in every row, and "aya" a whole number in
           // the rows of this surah. The end 9999.5 comes back in the detail as "9999.50 s".
           const int soura = columnOf(qrn, "soura"), aya = columnOf(qrn, "aya"), end = columnOf(qrn, "pos_end_ZRQ_MO");
           for (auto& row : qrn.rows)
             if (std::get<QString>(row[size_t(soura)]) == QStringLiteral("النبإ") &&
                 std::get<qint64>(row[size_t(aya)]) == 40)
               row[size_t(end)] = 9999.5;
         });
       },
       {"Quran reader", "damaged", kDatabase, {}},
       {"aya 40", "9999.50 s", "past the end of snd/078.mp3"}},
      {"AyasOutOfOrder",
       kDatabase,
       [](const QString& data) {
         return rewriteDatabase(data, kPassword, [](std::vector<zumirel::jet::TableData>& tables) {
           // Rows count from 0 here and from 1 in the report: after the swap aya 3 stands in the
           // second row, right behind aya 1, so the finding is about row 2.
           std::swap(tables.at(0).rows.at(1), tables.at(0).rows.at(2));  // النبإ 2 and 3
         });
       },
       {"Quran reader", "damaged", kDatabase, {}},
       {"row 2 (surah النبإ, aya 3)", "aya 3 follows aya 1"}},
      {"AyaCountDisagreesWithTheAyas",
       kDatabase,
       [](const QString& data) {
         return rewriteDatabase(data, kPassword, [](std::vector<zumirel::jet::TableData>& tables) {
           zumirel::jet::TableData& ayas = tables.at(1);
           const int soura = columnOf(ayas, "soura"), count = columnOf(ayas, "aya_count");
           // Only the count changes. The ayas themselves stay in qrn, where this surah ends at 42,
           // so the two tables now disagree by one.
           for (auto& row : ayas.rows)
             if (std::get<QString>(row[size_t(soura)]) == QStringLiteral("عبس")) row[size_t(count)] = qint64(43);
         });
       },
       {"Quran reader", "damaged", kDatabase, {}},
       {"surah عبس", "\"43\"", "last aya in table \"qrn\" is 42"}},
      {"LineSegmentOutsideItsPage",
       kDatabase,
       [](const QString& data) {
         return rewriteDatabase(data, kPassword, [](std::vector<zumirel::jet::TableData>& tables) {
           zumirel::jet::TableData& qrn = tables.at(0);
           // Row 0 here is "row 1" in the finding. Only the first segment's width is changed, so
           // line segment 1 is the one to be named.
           qrn.rows.at(0)[size_t(columnOf(qrn, "rect1_width"))] = qint64(99999);  // النبإ 1, on page 582
         });
       },
       {"Quran reader", "damaged", kDatabase, {}},
       {"row 1 (surah النبإ, aya 1)", "line segment 1", "page 582"}},
      {"AyaWithItsOwnFileMissingBesideAGoodVoiceName",
       kDatabase,
       [](const QString& data) {
         // A good voice name is added beside the damage. As exactly one finding is allowed, the
         // name must give none and the missing sound file the only one.
         return writeBytes(data + "snd/voice_name.txt", "مشاري راشد العفاسي\n") &&
                rewriteDatabase(data, kPassword, [](std::vector<zumirel::jet::TableData>& tables) {
                  zumirel::jet::TableData& qrn = tables.at(0);
                  // No such file is in the sound folder. The finding is expected to spell the
                  // folder "sNd", not "snd" as the test does when it writes the voice name.
                  qrn.rows.at(0)[size_t(columnOf(qrn, "sound_ZRQ"))] = QStringLiteral("078001.mp3");  // النبإ 1
                  qrn.rows.at(0)[size_t(columnOf(qrn, "pos_start_ZRQ_MO"))] = 0.0;
                });
       },
       {"Quran reader", "missing", "sNd/078001.mp3", {}},
       {"The recitation of aya النبإ 1 is in this file: clicking that aya plays nothing"},
       {"snd/voice_name.txt"}},
      {"VoiceNameNotUtf8",
       "snd/voice_name.txt",
       [](const QString& data) { return writeBytes(data + "snd/voice_name.txt", "Qari \xff\xfe\xc3\n"); },
       {"Quran reader", "damaged", "snd/voice_name.txt", {}},
       {"not UTF-8", "The reader shows its fixed text instead of the voice's name."},
       {"snd/voice_name.txt"}},
      {"VoiceNameTurnedByAnOverride",
       "snd/voice_name.txt",
       [](const QString& data) { return writeBytes(data + "snd/voice_name.txt", "\u202Eysafala yrahsim\n"); },
       {"Quran reader", "damaged", "snd/voice_name.txt", {}},
       {"bidirectional embedding, override or isolate control", "fixed text instead"},
       {"snd/voice_name.txt"}},
      {"VoiceNameTooBig",
       "snd/voice_name.txt",
       [](const QString& data) { return writeBytes(data + "snd/voice_name.txt", QByteArray(5000, 'a')); },
       {"Quran reader", "damaged", "snd/voice_name.txt", {}},
       {"5000 bytes", "4096", "The reader shows its fixed text instead"},
       {"snd/voice_name.txt"}},
      // What adding a voice may leave beside it (a manifest, the database before) is not
      // the check's concern.
      {"VoiceNameEmptyBesideWhatAddingAVoiceLeaves",
       "snd/voice_name.txt",
       [](const QString& data) {
         // Three bytes, so the file is not empty, but its first line holds nothing except a space.
         return writeBytes(data + "snd/voice_name.txt", " \r\n") &&
                writeBytes(data + "snd/voice_manifest.txt", "078001.mp3 0.73\n") &&
                QFile::copy(data + kDatabase, data + "txt/dbqrn.mdb.before-voice");
       },
       {"Quran reader", "damaged", "snd/voice_name.txt", {}},
       {"Its first line is empty: it names no voice.", "fixed text instead"},
       {"snd/voice_name.txt", "snd/voice_manifest.txt", "txt/dbqrn.mdb.before-voice"}},
      // Movies that begin like Flash movies but cannot be played.
      {"MovieCutShort",
       "games/2.swf",
       [](const QString& data) { return writeBytes(data + "games/2.swf", readBytes(data + "games/2.swf").left(500)); },
       {"Games menu and Flash games", "damaged", "games/2.swf", {}},
       {"Cut short", "Flash game 2 cannot be played"}},
      {"MovieClaimingTheWrongLength",
       "games/1.swf",
       [](const QString& data) {
         // A Flash movie's header keeps the length in bytes 4 to 7, lowest byte first, so byte 5
         // counts in steps of 256.
         QByteArray movie = readBytes(data + "games/1.swf");
         movie[5] = char(movie[5] + 1);  // 256 bytes more than it inflates to
         return writeBytes(data + "games/1.swf", movie);
       },
       {"Games menu and Flash games", "damaged", "games/1.swf", {}},
       {"inflates to", "of the", "bytes its header claims", "Flash game 1"}},
      {"MovieCompressedBomb",
       "games/3.swf",
       [](const QString& data) {
         // claims 1.5 GiB: refused before anything is inflated
         return writeBytes(data + "games/3.swf", QByteArray("CWS\x08\x00\x00\x00\x60", 8) + QByteArray(4096, '\0'));
       },
       {"Games menu and Flash games", "damaged", "games/3.swf", {}},
       {"1536.0 MiB", "more than the 64.0 MiB a game may take", "Flash game 3"}},
      {"GarbageWav",
       "snd/chars/5.wav",
       [](const QString& data) {
         QByteArray garbage(4096, '\0');
         // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
         QRandomGenerator random(5813);
         for (char& c : garbage) c = char(random.bounded(256));
         return writeBytes(data + "snd/chars/5.wav", garbage);
       },
       {"Letters lesson", "damaged", "snd/chars/5.wav", {}},
       {"not a sound"}},
  };
}

}  // namespace

// SetUpTestSuite makes the copy, SetUp keeps the touched file's bytes, the test does the damage
// and TearDown undoes it. A case starts from whole content only because the one before it was put
// right.
class DamagedCopy : public ::testing::TestWithParam<Damage> {
 protected:
  // One copy of the sample content for the whole program; each case damages one file
  // and puts it back afterwards.
  static void SetUpTestSuite() {
    // copy_ must be set first, since data() reads it. The result is kept in copied_ rather than
    // asserted here, so that SetUp can stop each case with a message.
    copy_ = std::make_unique<ScratchFolder>();
    copied_ = copyFolder(binDir() + "/data/", data());
  }
  static void TearDownTestSuite() { copy_.reset(); }
  // Can be called only between SetUpTestSuite and TearDownTestSuite, while copy_ exists. It ends
  // with '/', as the cases append relative names to it.
  static QString data() { return copy_->path() + "data/"; }

  void SetUp() override {
    ASSERT_TRUE(copied_) << "the sample content could not be copied";
    // TearDown removes these files. One that belonged to the sample content would be lost to all
    // later cases, so none may be there beforehand.
    for (const QString& added : GetParam().adds) ASSERT_FALSE(QFileInfo::exists(data() + added)) << added;
    // A file that the damage itself creates has no earlier bytes to keep.
    if (GetParam().adds.contains(GetParam().touched)) return;
    original_ = readBytes(data() + GetParam().touched);
    // Empty bytes would also mean that the file could not be read, and there would be nothing to
    // put back.
    ASSERT_FALSE(original_.isEmpty());
  }
  void TearDown() override {
    // gtest calls TearDown even after an ASSERT has ended the test body early, so the damage does
    // not reach the next case.
    for (const QString& added : GetParam().adds) EXPECT_TRUE(QFile::remove(data() + added)) << added;
    // A file that the damage adds was removed by the loop above. Any other is written back whole,
    // which also makes it anew when the damage deleted it.
    if (!GetParam().adds.contains(GetParam().touched)) {
      EXPECT_TRUE(writeBytes(data() + GetParam().touched, original_));
    }
  }

  static std::unique_ptr<ScratchFolder> copy_;
  static bool copied_;
  // The touched file as it was before the damage; stays empty for a file that the damage adds.
  QByteArray original_;
};

std::unique_ptr<ScratchFolder> DamagedCopy::copy_;
bool DamagedCopy::copied_ = false;

TEST_P(DamagedCopy, GivesExactlyItsFinding) {
  const Damage& damage = GetParam();
  // Without its damage the copy would give no finding, and the failures below would point to the
  // check instead of the case.
  ASSERT_TRUE(damage.make(data()));

  const CheckRun text = runCheck({data()});
  EXPECT_EQ(text.exitCode, 1) << text.out << text.err;
  const std::vector<Reported> told = textFindings(text.out);
  // Exactly one: a damage must not draw further findings after it. This is an ASSERT because
  // told[0] is read next.
  ASSERT_EQ(told.size(), 1u) << text.out;
  EXPECT_EQ(told[0].screen, damage.expected.screen);
  EXPECT_EQ(told[0].problem, damage.expected.problem);
  EXPECT_EQ(told[0].file, damage.expected.file);
  for (const QString& words : damage.detailHas) EXPECT_TRUE(told[0].detail.contains(words)) << told[0].detail;

  const CheckRun json = runCheck({QStringLiteral("--json"), data()});
  EXPECT_EQ(json.exitCode, 1);
  // Starts as the wrong answer, so the last expectation holds only when the report itself says
  // false.
  bool ok = true;
  // Compares all four fields, the whole detail included, of which the words above are only
  // samples.
  EXPECT_EQ(jsonFindings(json.out, &ok), told) << json.out;
  EXPECT_FALSE(ok);
}

// The case's name comes last in the test's name, so one case can be run alone with the filter
// OneDamage/DamagedCopy.GivesExactlyItsFinding/TruncatedPagePack.
INSTANTIATE_TEST_SUITE_P(OneDamage, DamagedCopy, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(SampleContent, TheBuildersOutputPassesWithAnEmptyReport) {
  // Without a '/' at its end, unlike the paths of the copies, so the check is run with this way of
  // naming the folder too.
  const QString data = binDir() + "/data";
  const CheckRun text = runCheck({data});
  EXPECT_EQ(text.exitCode, 0) << text.out << text.err;
  EXPECT_TRUE(textFindings(text.out).empty()) << text.out;
  // textFindings also gives nothing for text it does not understand, so the good ending is asked
  // for in words.
  EXPECT_TRUE(text.out.contains(QStringLiteral("all is well"))) << text.out;

  const CheckRun json = runCheck({QStringLiteral("--json"), data});
  EXPECT_EQ(json.exitCode, 0) << json.out;
  bool ok = false;
  EXPECT_TRUE(jsonFindings(json.out, &ok).empty()) << json.out;
  EXPECT_TRUE(ok) << json.out;
  // Not a report of nothing: every skin picture, lesson file, pack and sound was looked at.
  EXPECT_GT(QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("checked")).toInt(), 500);
}

// Content made before two surah names were mended spells them with a final yeh; the reader
// reads it as before, so the check finds nothing in it either.
TEST(SampleContent, OlderSpellingsOfSurahNamesPass) {
  ScratchFolder copy;
  const QString data = copy.path() + "data/";
  ASSERT_TRUE(copyFolder(binDir() + "/data/", data));
  int renamed = 0;
  ASSERT_TRUE(rewriteDatabase(data, kPassword, [&](std::vector<zumirel::jet::TableData>& tables) {
    for (zumirel::jet::TableData& table : tables) {
      const int soura = columnOf(table, "soura");
      for (auto& row : table.rows) {
        // A reference into the row, so changing its last letter changes the table that is written
        // back. Both tables name the surah in "soura", so one loop serves them both.
        QString& name = std::get<QString>(row[size_t(soura)]);
        if (name == QStringLiteral("الأعلى") || name == QStringLiteral("الضحى")) {
          name.back() = QChar(0x064A);  // yeh for alif maksura
          ++renamed;
        }
      }
    }
  }));
  // That is 30 rows of qrn and 2 of ayas. A smaller count would mean that some names were not met,
  // and a passing check would then prove less.
  EXPECT_EQ(renamed, 19 + 11 + 2);  // the ayas of both surahs and their two counts
  const CheckRun text = runCheck({data});
  EXPECT_EQ(text.exitCode, 0) << text.out << text.err;
  EXPECT_TRUE(textFindings(text.out).empty()) << text.out;
}

TEST(Usage, WrongArgumentsEndWithExitCodeTwoAndNoReport) {
  const QString data = binDir() + "/data";
  const std::vector<QStringList> wrong = {
      {},
      {QStringLiteral("--json")},
      {data, data},
      {QStringLiteral("--verbose"), data},
      {data + "/no-such-folder"},
      {binDir()},  // the folder that holds "data", not "data" itself
  };
  for (const QStringList& arguments : wrong) {
    // Exit code 2 sets wrong usage apart from content with findings, which ends with 1. The usage
    // text goes to stderr, so whoever reads stdout gets nothing that could be taken for a report.
    const CheckRun run = runCheck(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out;
    EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: zumirel-check"))) << run.err;
  }
}

// ---- Odd trees: links that loop, files and folders without permission, odd names -------

namespace {

bool makeLink(const QString& target, const QString& link) {
  // symlink() refuses a name that is taken, so a file or link of that name goes first; when there
  // is none, the failure to remove it does not matter. A folder is not removed by this.
  QFile::remove(link);
  // The target is stored as given and read from the link's own folder, so the target "MAIN.jpg" of
  // "graphic/main/MAIN.jpg" is the link itself.
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// Fails when the name is taken, so a case that turns a file into a pipe removes the file first.
bool makePipe(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

bool setMode(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

// One case of OddTreeCopy. Each case has a copy to itself, so `make` may change several things
// without listing them; only folders closed by it go into `closed`, because a closed folder could
// not be cleared away.
struct OddTree {
  const char* name;
  std::function<bool(const QString&)> make;  // changes the copy at the given folder
  bool unprivileged;                         // run the check as a user the permissions hold for
  std::optional<Reported> expected;          // screen, problem and file (as JSON gives it); none: all is well
  QStringList detailHas;
  QString textFile = {};    // the file as the text report prints it, when it differs
  QStringList closed = {};  // paths whose permission is taken away, given back afterwards
};

std::ostream& operator<<(std::ostream& os, const OddTree& t) { return os << t.name; }

// The line break and the two spaces make the rest of the name look like a finding's line in the
// text report. Printed raw, it would be read by textFindings as a second finding.
const QString kOddPackName = QStringLiteral("m_pic/x\n  missing fake.jpg");

std::vector<OddTree> oddTrees() {
  return {
      {"FileThatIsALinkToItself",
       [](const QString& data) { return makeLink("MAIN.jpg", data + "graphic/main/MAIN.jpg"); },
       false,
       Reported{"Main menu", "link_loop", "graphic/main/MAIN.jpg", {}},
       {"link that leads round in a loop"}},
      {"FolderThatIsALinkLoopThroughAnother",
       [](const QString& data) {
         // The loop takes two links: names_2 leads to names_2b and that one back. makeLink cannot
         // clear a folder away, so names_2 is removed first. One finding about the folder is
         // expected, with the number of files behind it, not one for each of the 28.
         return QDir(data + "names_2").removeRecursively() && makeLink("names_2b", data + "names_2") &&
                makeLink("names_2", data + "names_2b");
       },
       false,
       Reported{"Letters lesson", "link_loop", "names_2", {}},
       {"folder is a link that leads round in a loop", "the 28 files", "\"names_2/1.bmp\""}},
      {"ButtonPictureThatIsALinkToItself",
       [](const QString& data) { return makeLink("2u.bmp", data + "graphic/learn/2u.bmp"); },
       false,
       Reported{"Letters lesson", "link_loop", "graphic/learn/2u.bmp", {}},
       {"link that leads round in a loop", "counts only 1 button", "hides button 3"}},
      {"FolderWithoutPermission",
       [](const QString& data) { return setMode(data + "chars", 0); },
       true,
       Reported{"Letters lesson", "no_permission", "chars", {}},
       {"no permission to look into this folder", "the 28 files", "\"chars/1.JPG\""},
       {},
       {"chars"}},
      {"FolderThatCanBeGoneThroughButNotListed",
       [](const QString& data) {
         // Mode 0311 lets a user go through the folder to a name known exactly, but not list it.
         // The picture renamed to "4.BMP" could be found only from a listing, so it is the one
         // named, while those spelt as asked for still open.
         return QFile::rename(data + "tavesh/4.bmp", data + "tavesh/4.BMP") && setMode(data + "tavesh", 0311);
       },
       true,
       Reported{"Numbers lesson", "no_permission", "tavesh", {}},
       {"no permission to look into this folder", "\"tavesh/4.bmp\""},
       {},
       {"tavesh"}},
      {"DatabaseWithoutReadPermission",
       [](const QString& data) { return setMode(data + kDatabase, 0); },
       true,
       Reported{"Quran reader", "no_permission", kDatabase, {}},
       {"no permission to read the file"}},
      {"PictureWithoutReadPermission",
       [](const QString& data) { return setMode(data + "tavesh/3.bmp", 0200); },
       true,
       Reported{"Numbers lesson", "no_permission", "tavesh/3.bmp", {}},
       {"no permission to read the file"}},
      // What is no file is told as what it is, and a pipe is never opened (the check would
      // wait on it for ever).
      {"PictureThatIsAPipe",
       [](const QString& data) { return QFile::remove(data + "tavesh/3.bmp") && makePipe(data + "tavesh/3.bmp"); },
       false,
       Reported{"Numbers lesson", "not_a_file", "tavesh/3.bmp", {}},
       {"named pipe (FIFO), not a file", "cannot show this picture"}},
      {"VoiceNameThatIsAPipe",
       [](const QString& data) { return makePipe(data + "snd/voice_name.txt"); },
       false,
       Reported{"Quran reader", "not_a_file", "snd/voice_name.txt", {}},
       {"named pipe (FIFO), not a file", "fixed text instead of the voice's name"}},
      {"PagePackThatIsADevice",
       [](const QString& data) {
         // Reading /dev/null gives no bytes and no error, so a check that simply read the pack
         // would call it empty; it has to be told as a device.
         return QFile::remove(data + "m_pic/583.jpg") && makeLink("/dev/null", data + "m_pic/583.jpg");
       },
       false,
       Reported{"Quran reader", "not_a_file", "m_pic/583.jpg", {}},
       {"a device, not a file", "cannot show the page"}},
      {"DatabaseThatIsAFolder",
       [](const QString& data) { return QFile::remove(data + kDatabase) && QDir().mkpath(data + kDatabase); },
       false,
       Reported{"Quran reader", "not_a_file", kDatabase, {}},
       {"a folder, not a file", "cannot open"}},
      {"ButtonPictureNamedExactly",
       [](const QString& data) { return QFile::copy(data + "graphic/main/1u.bmp", data + "graphic/main/9u.bmp"); },
       false,
       Reported{"Main menu", "missing", "graphic/main/8u.bmp", {}},
       {"hides button 9"}},
      {"ButtonPictureNameWithALineBreakAfterIt",
       [](const QString& data) { return QFile::copy(data + "graphic/main/1u.bmp", data + "graphic/main/9u.bmp\n"); },
       false,
       std::nullopt,
       {}},
      {"PictureBesideAnotherSpellingOfItsName",
       [](const QString& data) { return QFile::copy(data + "pic_puzzle/0.JPG", data + "pic_puzzle/0.jpg"); },
       false,
       Reported{"The whole content folder", "damaged", "pic_puzzle/0.JPG", {}},
       {"The folder \"pic_puzzle\" also holds \"0.jpg\", whose name differs from this one only in letter case.",
        "cannot hold both", "take the one spelt as they ask for it, or this one when they spell it otherwise"}},
      {"FolderBesideAnotherSpellingOfItsName",
       [](const QString& data) {
         // The MAIN.jpg put here is one byte long and no picture. As a single finding is expected,
         // about the folder's name, the main menu's files must still be taken from "graphic".
         return QDir().mkpath(data + "GRAPHIC/main") && writeBytes(data + "GRAPHIC/main/MAIN.jpg", "x");
       },
       false,
       Reported{"The whole content folder", "damaged", "GRAPHIC", {}},
       {"The content folder also holds \"graphic\", whose name differs from this one only in letter case."}},
      {"LinkBesideTheFolderItNamesUnderAnotherSpelling",
       [](const QString& data) { return makeLink("snd", data + "Snd"); },
       false,
       Reported{"The whole content folder", "damaged", "Snd", {}},
       {"The content folder also holds \"snd\", whose name"}},
      {"NameWithALineBreakThatLooksLikeAFinding",
       [](const QString& data) { return writeBytes(data + kOddPackName, QByteArray(100, 'x')); },
       false,
       Reported{"Quran reader", "damaged", kOddPackName, {}},
       {"not a page pack"},
       QStringLiteral("m_pic/x\\n  missing fake.jpg")},
  };
}

}  // namespace

// Copies the content anew for each case, because links, pipes, modes and renamed entries are not
// undone by writing one file back. The cases of oddTrees() and of variantTrees() both run on it.
class OddTreeCopy : public ::testing::TestWithParam<OddTree> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(copyFolder(binDir() + "/data/", data()));
    // Open to every user along the way, for the runs as another user.
    ASSERT_TRUE(setMode(copy_.path(), 0755));
    // Open for writing too, because the check may keep files here while it runs as user nobody;
    // the copy itself need only be read.
    ASSERT_TRUE(setMode(cache_.path(), 0777));
  }
  void TearDown() override {
    // gtest calls this before the fixture's members are destroyed. An ordinary user could not
    // empty a closed folder, so the permission has to be back before copy_ goes.
    for (const QString& path : GetParam().closed) setMode(data() + path, 0755);
  }
  QString data() const { return copy_.path() + "data/"; }

  ScratchFolder copy_;
  ScratchFolder cache_;
};

TEST_P(OddTreeCopy, IsToldAsWhatIsReallyWrongOnOneLine) {
  const OddTree& tree = GetParam();
  ASSERT_TRUE(tree.make(data()));

  // The cache folder belongs to this case alone, so nothing kept from another case's tree can be
  // met in it; the two runs here share it.
  const CheckRun text = runCheck({data()}, tree.unprivileged, cache_.path());
  const CheckRun json = runCheck({QStringLiteral("--json"), data()}, tree.unprivileged, cache_.path());
  bool ok = false;
  const std::vector<Reported> fromJson = jsonFindings(json.out, &ok);
  const std::vector<Reported> fromText = textFindings(text.out);
  // A case that expects nothing ends here, since everything further down reads a finding.
  if (!tree.expected) {
    EXPECT_EQ(text.exitCode, 0) << text.out << text.err;
    EXPECT_TRUE(fromText.empty()) << text.out;
    EXPECT_TRUE(ok) << json.out;
    return;
  }
  EXPECT_EQ(text.exitCode, 1) << text.out << text.err;
  EXPECT_FALSE(ok);
  // The JSON report is judged first because it gives the file's name unchanged, line breaks
  // included. Its finding is then the model for the text report's.
  ASSERT_EQ(fromJson.size(), 1u) << json.out;
  EXPECT_EQ(fromJson[0].screen, tree.expected->screen);
  EXPECT_EQ(fromJson[0].problem, tree.expected->problem);
  EXPECT_EQ(fromJson[0].file, tree.expected->file);
  for (const QString& words : tree.detailHas) EXPECT_TRUE(fromJson[0].detail.contains(words)) << fromJson[0].detail;

  // The text report tells the same, one finding a line, the name escaped.
  ASSERT_EQ(fromText.size(), 1u) << text.out;
  // Only the file's name may differ between the reports; screen, problem and detail are taken over
  // from the JSON finding. An empty `textFile` means that both print the name alike.
  Reported expectedText = fromJson[0];
  if (!tree.textFile.isEmpty()) expectedText.file = tree.textFile;
  EXPECT_EQ(fromText[0], expectedText);
}

// The same tests are instantiated again with variantTrees() under the prefix OneVariant, so a
// case's name has to be unique only within its own list.
INSTANTIATE_TEST_SUITE_P(OneOddity, OddTreeCopy, ::testing::ValuesIn(oddTrees()),
                         [](const ::testing::TestParamInfo<OddTree>& info) { return std::string(info.param.name); });

// ---- Pictures of the screen's own density: "X@2x.jpg" and "X@3x.jpg" beside "X.jpg" ----

namespace {

// Takes away every entry of `relative`'s folder named as `relative` letter case aside.
bool removeAnySpelling(const QString& data, const QString& relative) {
  const QFileInfo info(data + relative);
  for (const QString& name : QDir(info.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0 && !QFile::remove(info.path() + '/' + name))
      return false;
  return true;
}

// The picture `picture` drawn `scale` times larger (and `grow` pixels wider), as its file
// format's bytes.
QByteArray drawnLarger(const QByteArray& picture, double scale, int grow = 0, const char* format = nullptr) {
  QImage image = QImage::fromData(picture);
  // Empty bytes stand for failure, here as well as when the picture cannot be written, and the
  // callers test for them.
  if (image.isNull()) return {};
  // The aspect ratio is ignored because `grow` changes the width alone: 800 x 600 at scale 2 with
  // a `grow` of -10 becomes 1590 x 1200.
  image = image.scaled(qRound(image.width() * scale) + grow, qRound(image.height() * scale), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Told by the picture's first two bytes, not by its file name. Without a `format`, whatever is
  // not a bitmap is written as JPG.
  const bool bitmap = picture.startsWith("BM");
  return image.save(&buffer, format ? format : bitmap ? "BMP" : "JPG") ? bytes : QByteArray();
}

// Writes `variant` beside `picture` (both relative to `data`): the picture drawn `scale`
// times larger, `grow` pixels wider, and cut to `keep` bytes when `keep` is given. Any
// other spelling of the variant's name goes first.
bool drawVariant(const QString& data, const QString& picture, const QString& variant, double scale, int grow = 0,
                 qsizetype keep = -1) {
  const QByteArray bytes = drawnLarger(readBytes(data + picture), scale, grow);
  // The old spellings go only after the drawing has worked. Were one left beside the new file, the
  // check would have a second thing to find: two names that differ only in letter case.
  return !bytes.isEmpty() && removeAnySpelling(data, variant) &&
         writeBytes(data + variant, keep < 0 ? bytes : bytes.left(keep));
}

// Writes the page pack of `page` again with its page pictures of other densities (any
// entry "<page>@Nx.jpg" or "<page>@Nx.png", letter case aside) replaced by `variants`,
// each the page picture drawn at a scale (in the format its name's extension tells) and
// cut to a number of bytes (-1: whole); `keepPage` false leaves the page picture itself
// out. Gives how many such entries the pack held before, or -1.
struct PackVariant {
  QString name;
  double scale;
  qsizetype keep = -1;
};
int repackPage(const QString& data, const QString& page, const std::vector<PackVariant>& variants,
               bool keepPage = true) {
  const QString path = data + "m_pic/" + page + ".jpg";
  const QByteArray pack = readBytes(path);
  std::vector<zumirel::reader::PackEntry> entries;
  // -1 is kept apart from 0, which means that the pack was written but held no such entries
  // before; hence the callers' tests for >= 0.
  if (!zumirel::reader::readPackIndex(pack, &entries)) return -1;
  // "\z" matches at the very end only, where "$" would also match before a final line break. The
  // pattern says nothing of the page, which is compared separately below.
  static const QRegularExpression variantName(QStringLiteral("@[0-9]+x\\.(?:jpg|png)\\z"),
                                              QRegularExpression::CaseInsensitiveOption);
  std::vector<std::pair<QString, QByteArray>> files;
  QByteArray picture;
  int replaced = 0;
  for (const zumirel::reader::PackEntry& e : entries) {
    // Positions in the pack's index count from 1: an entry at position 1 begins at byte 0.
    const QByteArray bytes = pack.mid(e.position - 1, e.size);
    // Kept even when `keepPage` is false, because the variants are drawn from it.
    if (e.name.compare(page + ".jpg", Qt::CaseInsensitive) == 0) picture = bytes;
    // An old variant of this page is counted and dropped. The page picture stays unless `keepPage`
    // is false, and all other entries are carried over in their order.
    if (e.name.startsWith(page + '@') && variantName.match(e.name).hasMatch())
      ++replaced;
    else if (keepPage || e.name.compare(page + ".jpg", Qt::CaseInsensitive) != 0)
      files.emplace_back(e.name, bytes);
  }
  for (const PackVariant& v : variants) {
    const bool png = v.name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    // Without a format drawnLarger goes by the picture's own bytes, so a name ending in ".png" has
    // to ask for PNG expressly.
    const QByteArray bytes = drawnLarger(picture, v.scale, 0, png ? "PNG" : nullptr);
    // Also reached when the pack held no page picture: `picture` is then empty and nothing can be
    // drawn from it.
    if (bytes.isEmpty()) return -1;
    files.emplace_back(v.name, v.keep < 0 ? bytes : bytes.left(v.keep));
  }
  // The pack on disk is not touched before this, so after a failure further up it is still as it
  // was.
  return writeBytes(path, zumirel::content::makePack(files)) ? replaced : -1;
}

// Follows a case's own sentence, with the 1x picture's name put in for %1. The test looks for the
// joined text as one piece, so the wording must match the check's to the letter.
const QString kProgramsFallBack = QStringLiteral(
    "On the screens that would take it the programs show the 1x picture \"%1\" blown up instead: "
    "nothing is missing, but the picture is soft.");
const QString kReaderFallsBack = QStringLiteral(
    "On the screens that would take it the reader shows the 1x page picture \"582.jpg\" blown up instead: nothing is "
    "missing, but the page is soft.");

// These cases run through the same test as the odd trees. Where a detail is given in two pieces,
// the sizes that stand between them are left open, since each piece is looked for by itself.
std::vector<OddTree> variantTrees() {
  return {
      {"RightVariantsOfEveryKind",
       [](const QString& data) {
         // repackPage gives a count, so success is "not negative"; 0 says only that the pack held
         // no variants before.
         return drawVariant(data, "graphic/main/MAIN.jpg", "graphic/main/MAIN@2x.jpg", 2) &&
                drawVariant(data, "graphic/main/MAIN.jpg", "graphic/main/MAIN@3x.jpg", 3) &&
                drawVariant(data, "graphic/main/1u.bmp", "graphic/main/1u@2x.bmp", 2) &&
                drawVariant(data, "chars/1.JPG", "chars/1@3x.JPG", 3) &&
                repackPage(data, "582", {{"582@2x.jpg", 2}, {"582@3x.jpg", 3}}) >= 0;
       },
       false,
       std::nullopt,
       {}},
      {"VariantOneLineOffInSize",
       [](const QString& data) {
         // Twice 800 less one gives 1599 x 1200 instead of 1600 x 1200. A size may be off by one
         // pixel, so this must pass, whereas the case that is 10 pixels off must not.
         return drawVariant(data, "graphic/learn/MAIN.jpg", "graphic/learn/MAIN@2x.jpg", 2, -1);
       },
       false,
       std::nullopt,
       {}},
      {"VariantSpeltInAnotherLetterCase",
       [](const QString& data) {
         return removeAnySpelling(data, "graphic/main/MAIN@2x.jpg") &&
                drawVariant(data, "graphic/main/1f.bmp", "graphic/main/1F@2X.BMP", 2) &&
                drawVariant(data, "graphic/main/MAIN.jpg", "graphic/main/main@2X.JPG", 2);
       },
       false,
       std::nullopt,
       {}},
      {"VariantCutShort",
       [](const QString& data) {
         // Drawn at the right size and then cut, so the missing end is the only thing wrong.
         // left() shortens only what is longer, so the picture drawn has to take more than 20000
         // bytes.
         return drawVariant(data, "graphic/main/MAIN.jpg", "graphic/main/MAIN@2x.jpg", 2, 0, 20000);
       },
       false,
       Reported{"Main menu", "damaged", "graphic/main/MAIN@2x.jpg", {}},
       {"This 2x picture cannot be read (the file is cut short). " + kProgramsFallBack.arg("graphic/main/MAIN.jpg")}},
      {"VariantOfTheWrongSize",
       [](const QString& data) {
         return drawVariant(data, "graphic/learn/MAIN.jpg", "graphic/learn/MAIN@2x.jpg", 2, -10);
       },
       false,
       Reported{"Letters lesson", "damaged", "graphic/learn/MAIN@2x.jpg", {}},
       {"This 2x picture must be 1600 x 1200 pixels (twice the 800 x 600 of the 1x picture), within one pixel, but "
        "it is 1590 x 1200. " +
        kProgramsFallBack.arg("graphic/learn/MAIN.jpg")}},
      {"TwiceTheSizeNamedThreeTimes",
       [](const QString& data) {
         // Drawn at scale 2 under a 3x name: the size is 1600 x 1200 where 2400 x 1800 is due, and
         // the detail has to say that this is the size of a 2x picture.
         return drawVariant(data, "graphic/TELAWA/MAIN.jpg", "graphic/TELAWA/MAIN@3x.jpg", 2);
       },
       false,
       Reported{"Quran reader", "damaged", "graphic/TELAWA/MAIN@3x.jpg", {}},
       {"This 3x picture must be 2400 x 1800 pixels (3 times the 800 x 600 of the 1x picture), within one pixel, "
        "but it is 1600 x 1200, the size of a 2x picture. " +
        kProgramsFallBack.arg("graphic/TELAWA/MAIN.jpg")}},
      {"ShadowVariantCutShortInAFolderSpeltOtherwise",
       [](const QString& data) {
         // The variant ends in ".BMP" and its picture in ".bmp"; the finding is expected to keep
         // each name in its own spelling.
         return drawVariant(data, "graphic/games/ZELL/2.bmp", "graphic/games/ZELL/2@3x.BMP", 3, 0, 500);
       },
       false,
       Reported{"Shadow game", "damaged", "graphic/games/ZELL/2@3x.BMP", {}},
       {"This 3x picture cannot be read (the file is cut short). " +
        kProgramsFallBack.arg("graphic/games/ZELL/2.bmp")}},
      {"PngVariantOfABitmapCutShort",
       [](const QString& data) {
         // A bitmap may have its variant as a PNG; the bitmap variant of that density is removed,
         // so that the PNG is what there is to judge. A PNG's closing chunk takes 12 bytes, so
         // cutting 20 reaches into the chunk before it as well.
         const QByteArray png = drawnLarger(readBytes(data + "graphic/games/ZELL/2.bmp"), 3, 0, "PNG");
         return !png.isEmpty() && removeAnySpelling(data, "graphic/games/ZELL/2@3x.bmp") &&
                writeBytes(data + "graphic/games/ZELL/2@3x.png", png.left(png.size() - 20));
       },
       false,
       Reported{"Shadow game", "damaged", "graphic/games/ZELL/2@3x.png", {}},
       {"This 3x picture cannot be read (the file is cut short). " +
        kProgramsFallBack.arg("graphic/games/ZELL/2.bmp")}},
      {"PngVariantOfTheWrongSize",
       [](const QString& data) {
         const QByteArray png = drawnLarger(readBytes(data + "tavesh/3.bmp"), 2, 6, "PNG");
         return !png.isEmpty() && removeAnySpelling(data, "tavesh/3@2x.bmp") &&
                removeAnySpelling(data, "tavesh/3@2x.png") && writeBytes(data + "tavesh/3@2X.PNG", png);
       },
       false,
       Reported{"Numbers lesson", "damaged", "tavesh/3@2X.PNG", {}},
       {}},
      {"VariantThatIsAnEmptyFile",
       [](const QString& data) {
         // An empty file is to be told as empty, not as cut short.
         return removeAnySpelling(data, "tavesh/3@2x.bmp") && writeBytes(data + "tavesh/3@2x.bmp", {});
       },
       false,
       Reported{"Numbers lesson", "damaged", "tavesh/3@2x.bmp", {}},
       {"The file is empty. " + kProgramsFallBack.arg("tavesh/3.bmp")}},
      {"VariantWithoutItsPicture",
       [](const QString& data) {
         // The variant is drawn before its picture is removed, since it is made from it. The 3x
         // variant goes too, because the detail is expected to speak of the 2x one alone.
         return drawVariant(data, "chars/5.JPG", "chars/5@2x.JPG", 2) && removeAnySpelling(data, "chars/5@3x.JPG") &&
                QFile::remove(data + "chars/5.JPG");
       },
       false,
       Reported{"Letters lesson", "missing", "chars/5.JPG", {}},
       {"Its 2x picture \"chars/5@2x.JPG\" is there, but the programs look for this name first and take no variant "
        "without it."}},
      {"PagePictureOfTheWrongSizeInItsPack",
       [](const QString& data) {
         // The 2x entry is right and must give no finding. The 3x entry is drawn at scale 1, so it
         // has the page picture's own size.
         return repackPage(data, "582", {{"582@2x.jpg", 2}, {"582@3X.JPG", 1}}) >= 0;
       },
       false,
       Reported{"Quran reader", "damaged", "m_pic/582.jpg", {}},
       {"Its 3x page picture \"582@3X.JPG\" must be ", ", the size of the 1x picture itself. " + kReaderFallsBack}},
      {"PagePictureCutShortInItsPack",
       [](const QString& data) {
         return repackPage(data, "582", {{"582@2x.jpg", 2, 30000}}) >= 0;
       },
       false,
       Reported{"Quran reader", "damaged", "m_pic/582.jpg", {}},
       {"Its 2x page picture \"582@2x.jpg\" cannot be read (the file is cut short). " + kReaderFallsBack}},
      {"PagePictureAsPngCutShortInItsPack",
       [](const QString& data) {
         // One entry is cut to 3000 bytes and the other is whole, so the finding must pick out the
         // 2x picture alone.
         return repackPage(data, "582", {{"582@2x.png", 2, 3000}, {"582@3x.png", 3}}) >= 0;
       },
       false,
       Reported{"Quran reader", "damaged", "m_pic/582.jpg", {}},
       {"Its 2x page picture \"582@2x.png\" cannot be read (the file is cut short). " + kReaderFallsBack}},
      {"PagePictureOfTheWrongSizeAsPngInItsPack",
       [](const QString& data) {
         return repackPage(data, "582", {{"582@2x.png", 2}, {"582@3x.png", 2}}) >= 0;
       },
       false,
       Reported{"Quran reader", "damaged", "m_pic/582.jpg", {}},
       {"Its 3x page picture \"582@3x.png\" must be ", ", the size of a 2x picture. " + kReaderFallsBack}},
      {"PagePictureBesideItsPackInsteadOfInIt",
       [](const QString& data) { return drawVariant(data, "graphic/main/MAIN.jpg", "m_pic/582@2x.jpg", 2); },
       false,
       Reported{"Quran reader", "damaged", "m_pic/582@2x.jpg", {}},
       {"It is not a page pack",
        "the reader never opens this pack. The reader takes the 2x page picture of page 582 "
        "from inside its pack \"m_pic/582.jpg\", as the entry \"582@2x.jpg\", never from a file beside it."}},
      {"PackWithAVariantButNotItsPagePicture",
       [](const QString& data) {
         // With false as the last argument the page picture serves to draw the variant but is left
         // out of the pack written back.
         return repackPage(data, "582", {{"582@2x.jpg", 2}}, false) >= 0;
       },
       false,
       Reported{"Quran reader", "damaged", "m_pic/582.jpg", {}},
       {"It does not hold the page picture \"582.jpg\"", "582@2x.jpg",
        "the reader cannot show page 582. The reader looks for \"582.jpg\" first and takes no page picture of another "
        "density without it."}},
  };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(OneVariant, OddTreeCopy, ::testing::ValuesIn(variantTrees()),
                         [](const ::testing::TestParamInfo<OddTree>& info) { return std::string(info.param.name); });

// Every variant is checked, and counted among the checks, as any other picture.
TEST(SampleContent, RightVariantsPassAndAreCounted) {
  ScratchFolder copy;
  const QString data = copy.path() + "data/";
  ASSERT_TRUE(copyFolder(binDir() + "/data/", data));
  auto checked = [&] {
    const CheckRun json = runCheck({QStringLiteral("--json"), data});
    EXPECT_EQ(json.exitCode, 0) << json.out << json.err;
    // A report without the count gives -1, which cannot be taken for a count of 0.
    return QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("checked")).toInt(-1);
  };
  const int before = checked();
  // Variants the content held already, replaced here.
  int held = 0;
  const QStringList pictures = {"graphic/games/ZELL/MAIN.jpg", "graphic/games/ZELL/4.bmp",
                                "graphic/games/PUZZLE/2f.bmp", "tavesh/1.bmp", "pic_puzzle/0.JPG"};
  for (const QString& picture : pictures) {
    for (int factor : {2, 3}) {
      // The name comes from the check's own code, so the test and the check cannot differ about
      // it.
      const QString variant = zumirel::check::Context::variantName(picture, factor);
      // Has to be asked before drawVariant, which removes every spelling of the variant and writes
      // it anew. resolvePath finds it in another letter case too.
      held += int(QFileInfo(zumirel::platform::resolvePath(data + variant)).isFile());
      ASSERT_TRUE(drawVariant(data, picture, variant, factor)) << variant.toStdString();
    }
  }
  // The number of variants that the pack held already; like the files, they are part of `before`.
  const int inPacks = repackPage(data, "583", {{"583@2x.jpg", 2}, {"583@3x.jpg", 3}});
  ASSERT_GE(inPacks, 0);
  held += inPacks;
  // Variants counted before are taken off and all those written now are added: 5 pictures with 2
  // variants each make 10, and the pack adds 2. With none held beforehand the count grows by 12.
  EXPECT_EQ(checked(), before - held + 2 * int(pictures.size()) + 2);
}

// ---- Trees with many files and folders spelt in another letter case -----------------

TEST(CaseBlindLookup, FindsWhatTheProgramsResolverFinds) {
  const ScratchFolder tree;
  // "Snd" and "SND" stand side by side with different files, so the lookups are compared where the
  // choice of folder decides the answer.
  for (const char* file : {"Snd/a.wav", "SND/b.wav", "snd2/C.wav", "Graphic/Main/1U.BMP", "graphic2/x.bmp",
                           "كتب/ملف.txt", "ÄRGER/Ö.bmp", "line\nbreak/9u.bmp", "dots.d/.hidden", "plain"})
    ASSERT_FALSE(tree.write(QString::fromUtf8(file), "x").isEmpty()) << file;
  // One link leads to itself, the other to a folder; the lookups have to agree about both and
  // about names below them.
  ASSERT_TRUE(makeLink("Loop", tree.path() + "Loop"));
  ASSERT_TRUE(makeLink("Snd", tree.path() + "Linked"));
  zumirel::platform::TerminalProgress progress(false);
  const zumirel::check::Context context(tree.path(), progress);
  // Not all of these name something in the tree: there is a file used as a folder, a line break
  // too many, an empty name. What counts is that both lookups give the same answer, whichever it
  // is.
  const QStringList names = {"snd/a.wav",
                             "snd/b.wav",
                             "SND/A.WAV",
                             "sNd/b.wav",
                             "snd2/c.wav",
                             "graphic/main/1u.bmp",
                             "GRAPHIC/",
                             "graphic",
                             "graphic/main/",
                             "Graphic/Main/2u.bmp",
                             "كتب/ملف.txt",
                             "ärger/ö.bmp",
                             "ÄRGER/Ö.BMP",
                             "Line\nBreak/9U.bmp",
                             "line\nbreak/9u.bmp\n",
                             "DOTS.D/.HIDDEN",
                             "plain/x",
                             "PLAIN",
                             "loop",
                             "loop/x",
                             "linked/A.WAV",
                             "./snd/a.wav",
                             "snd/../plain",
                             "",
                             "nothing",
                             "snd/nothing"};
  for (const QString& name : names) {
    // Twice: the second answer comes from the folders' listings kept by the first.
    EXPECT_EQ(context.resolve(name), zumirel::platform::resolvePath(tree.path() + name)) << name.toStdString();
    EXPECT_EQ(context.resolve(name), zumirel::platform::resolvePath(tree.path() + name)) << name.toStdString();
  }
  // The tree does call for looking past the spelling.
  EXPECT_EQ(context.resolve("graphic/main/1u.bmp"), tree.path() + "Graphic/Main/1U.BMP");
  // Here the letters that differ include some outside ASCII, so folding only a to z would not find
  // the file.
  EXPECT_EQ(context.resolve("ärger/ö.bmp"), tree.path() + "ÄRGER/Ö.bmp");
}

// ---- Names of one folder that differ only in letter case ---------------------------

namespace {

// One case of CaseTwinTree. In each group of `twins` element 0 is the folder, empty for the top
// and otherwise ending with '/', and element 1 is the name that the finding must be about. No
// groups means that nothing may be found.
struct TwinTree {
  const char* name;
  std::vector<const char*> files;                               // written below the tree ('/' ending: an empty folder)
  std::vector<std::pair<const char*, const char*>> links = {};  // link, its target
  // Every group found: its folder, then its names in the resolver's order.
  std::vector<std::vector<QString>> twins = {};
};

std::ostream& operator<<(std::ostream& os, const TwinTree& t) { return os << t.name; }

// The order of groups and names counts, as the lists are compared whole. In the expected groups
// capitals come before small letters: "AB", "Ab", "ab".
std::vector<TwinTree> twinTrees() {
  return {
      {"TwoFoldersAtTheTop", {"snd/a.wav", "sNd/078.mp3", "txt/x"}, {}, {{"", "sNd", "snd"}}},
      {"TwoFilesInANestedFolder",
       {"graphic/games/A.jpg", "graphic/games/a.JPG", "graphic/games/b.jpg"},
       {},
       {{"graphic/games/", "A.jpg", "a.JPG"}}},
      {"ThreeNames", {"x/Ab", "x/ab", "x/AB", "x/ba"}, {}, {{"x/", "AB", "Ab", "ab"}}},
      {"TwoGroupsInOneFolderAndOneBelow",
       {"m/P", "m/p", "m/Q/", "m/q/z", "m/q/Z"},
       {},
       {{"m/", "P", "p"}, {"m/", "Q", "q"}, {"m/q/", "Z", "z"}}},
      {"NamesThatDifferInMoreThanCase",
       {"snd/a.wav", "snd2/a.wav", "a.jpg", "a.jpeg", "ärger/x", "arger/x", "chars/1.JPG", "chars_large/1.JPG"}},
      {"ArabicNamesHaveNoCase", {"صوت/١.wav", "صوت/ا.wav", "صوت/أ.wav", "صورة/x"}},
      {"LettersBeyondLatin",
       {"ÄRGER/x", "ärger/y", "كتب/Ω.bmp", "كتب/ω.bmp"},
       {},
       {{"", "ÄRGER", "ärger"}, {"كتب/", "Ω.bmp", "ω.bmp"}}},
      {"LinkToAFolderUnderAnotherSpelling", {"snd/a.wav"}, {{"Snd", "snd"}}, {{"", "Snd", "snd"}}},
      {"LinksThatLoopOrLeadBackAreNotFollowedAgain",
       {"deep/K", "deep/k"},
       {{"loop", "loop"}, {"deep/up", ".."}, {"deep/round", "round2"}, {"deep/round2", "round"}},
       {{"deep/", "K", "k"}}},
  };
}

}  // namespace

class CaseTwinTree : public ::testing::TestWithParam<TwinTree> {};

TEST_P(CaseTwinTree, EveryGroupIsFoundOnceWithAllItsNames) {
  const TwinTree& t = GetParam();
  const ScratchFolder tree;
  for (const char* file : t.files) {
    const QString name = QString::fromUtf8(file);
    if (name.endsWith('/'))
      ASSERT_FALSE(tree.makeFolder(name).isEmpty()) << file;
    else
      ASSERT_FALSE(tree.write(name, "x").isEmpty()) << file;
  }
  // Made after the files, because the links below "deep" need that folder to be there.
  for (const auto& [link, target] : t.links) ASSERT_TRUE(makeLink(target, tree.path() + link)) << link;
  zumirel::platform::TerminalProgress progress(false);
  zumirel::check::Context context(tree.path(), progress);
  std::vector<std::vector<QString>> found;
  // Brought into the form of TwinTree::twins, the folder first, so that one comparison covers
  // groups, names and the order of both.
  for (const zumirel::check::Context::CaseTwins& twins : context.caseTwins()) {
    std::vector<QString> group = {twins.folder};
    for (const QString& name : twins.names) group.push_back(name);
    found.push_back(group);
  }
  EXPECT_EQ(found, t.twins);

  // One finding a group, about the name the programs take when they spell it otherwise,
  // naming the others and their folder.
  zumirel::check::checkCaseTwins(context);
  const std::vector<zumirel::check::Finding> findings = context.findings().sorted();
  // Finding i is held against group i below, so the numbers must agree, and the sorted findings
  // must come in the order of the groups.
  ASSERT_EQ(findings.size(), t.twins.size());
  for (size_t i = 0; i < findings.size(); ++i) {
    const std::vector<QString>& group = t.twins[i];
    EXPECT_EQ(findings[i].screen, zumirel::check::Screen::WholeContent);
    EXPECT_EQ(findings[i].problem, zumirel::check::Problem::Damaged);
    // For the group "x/", "AB", "Ab", "ab" the finding is about "x/AB", and its detail names "Ab"
    // and "ab".
    EXPECT_EQ(findings[i].file, group[0] + group[1]);
    // The sentence quotes the folder without its closing '/', which chopped(1) takes off. The
    // content folder itself has no relative name to quote.
    const QString where = group[0].isEmpty() ? QStringLiteral("The content folder")
                                             : QStringLiteral("The folder \"%1\"").arg(group[0].chopped(1));
    EXPECT_TRUE(findings[i].detail.startsWith(where + " also holds \"" + group[2] + '"')) << findings[i].detail;
    for (size_t k = 2; k < group.size(); ++k)
      EXPECT_TRUE(findings[i].detail.contains('"' + group[k] + '"')) << findings[i].detail;
    // A group of three elements is a folder and two names, hence "both"; from four on there are at
    // least three names, hence "them all".
    EXPECT_TRUE(findings[i].detail.contains(group.size() == 3 ? "cannot hold both" : "cannot hold them all"))
        << findings[i].detail;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, CaseTwinTree, ::testing::ValuesIn(twinTrees()),
                         [](const ::testing::TestParamInfo<TwinTree>& info) { return std::string(info.param.name); });

TEST(CaseTwins, TheNameTakenOtherwiseIsTheOneTheProgramsResolverTakes) {
  const ScratchFolder tree;
  for (const char* file : {"x/Ab", "x/ab", "x/AB"}) ASSERT_FALSE(tree.write(file, file).isEmpty());
  zumirel::platform::TerminalProgress progress(false);
  const zumirel::check::Context context(tree.path(), progress);
  const std::vector<zumirel::check::Context::CaseTwins> twins = context.caseTwins();
  // "X/aB", asked for next, is none of the three spellings on disk, so the answer shows which name
  // the resolver itself prefers.
  ASSERT_EQ(twins.size(), 1u);
  // Asked with a spelling of its own, the resolver takes the name the finding is about;
  // asked with one of the names, that very one.
  EXPECT_EQ(zumirel::platform::resolvePath(tree.path() + "X/aB"), tree.path() + "x/" + twins[0].names.front());
  for (const QString& name : twins[0].names)
    EXPECT_EQ(zumirel::platform::resolvePath(tree.path() + "x/" + name), tree.path() + "x/" + name);
}

namespace {

// Every folder of `data` renamed to capitals, deepest first ("snd" to "SND", where the
// lessons ask for "snd" and the reader for "sNd").
bool capitaliseFolders(const QString& data) {
  QStringList folders;
  // All paths are collected before the first rename, so the iterator does not walk a tree that
  // changes under it.
  QDirIterator it(data, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) folders << it.next();
  // The number of '/' tells the depth. Were a folder renamed before those inside it, their
  // collected paths would lead nowhere: "snd/chars" becomes "snd/CHARS" first, and only then "snd"
  // becomes "SND".
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return a.count('/') > b.count('/'); });
  for (const QString& folder : folders) {
    const QFileInfo info(folder);
    // Already in capitals, as "TELAWA" is: there is nothing to rename.
    if (info.fileName() == info.fileName().toUpper()) continue;
    if (!QDir().rename(folder, info.path() + '/' + info.fileName().toUpper())) return false;
  }
  return true;
}

// Runs the check with stdout and stderr on a terminal of its own; gives all it wrote.
std::optional<QByteArray> runCheckOnTerminal(const QString& data, int* exitCode) {
  // The test reads from the master end what the check writes to the slave end. O_NOCTTY keeps the
  // new terminal from becoming the tests' controlling one, and the slave can be opened only after
  // grantpt and unlockpt.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
  const QString slaveName = QString::fromLocal8Bit(::ptsname(master));
  // Stays open in the test during the whole run. Without any open slave, Linux answers a read from
  // the master with an error instead of the waiting bytes or "nothing yet".
  const int slave = ::open(QFile::encodeName(slaveName).constData(), O_RDWR | O_NOCTTY);
  termios raw{};
  if (slave < 0 || ::tcgetattr(slave, &raw) != 0) return std::nullopt;
  ::cfmakeraw(&raw);  // bytes as written, no line ends made "\r\n"
  ::tcsetattr(slave, TCSANOW, &raw);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsFolder().path());
  process.setProcessEnvironment(environment);
  // Both streams lead to the same terminal, so what the check writes to either arrives in one
  // sequence.
  process.setStandardOutputFile(slaveName);
  process.setStandardErrorFile(slaveName);
  process.start(binDir() + QStringLiteral("/zumirel-check"), {data});
  QByteArray written;
  auto drain = [&] {
    char buffer[4096];
    // Reads until nothing is waiting. The master was made non-blocking above, so read then gives
    // -1 and the loop ends instead of standing still.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) written.append(buffer, n);
  };
  bool finished = false;
  // Waits in steps of 20 ms, ten minutes in all, and empties the terminal after each. A terminal
  // holds only so much, and a check blocked while writing to a full one would never finish.
  for (int waited = 0; !finished && waited < 600000; waited += 20) {
    finished = process.waitForFinished(20);
    drain();
  }
  drain();
  ::close(slave);
  ::close(master);
  // A run that took too long or crashed gives nothing, and `exitCode` keeps the value the caller
  // set.
  if (!finished || process.exitStatus() != QProcess::NormalExit) return std::nullopt;
  *exitCode = process.exitCode();
  return written;
}

}  // namespace

TEST(CaseBlindTree, TheProgressBarShowsAndMovesBeforeTheReport) {
  const ScratchFolder copy;
  const QString data = copy.path() + "data/";
  ASSERT_TRUE(copyFolder(binDir() + "/data/", data));
  // After this many folders are spelt otherwise than the programs ask for them, and still the
  // check has to find everything and end with 0.
  ASSERT_TRUE(capitaliseFolders(data));
  // 20 000 more files, in the content folder itself and in the lessons' folders, each
  // listed for every name spelt otherwise than on disk.
  for (const QString& folder : {QString(), QStringLiteral("CHARS/"), QStringLiteral("SND/CHARS/")})
    for (int i = 0; i < (folder.isEmpty() ? 16000 : 2000); ++i)
      ASSERT_TRUE(writeBytes(data + folder + QStringLiteral("other%1.dat").arg(i), {}));

  int exitCode = -1;
  const std::optional<QByteArray> written = runCheckOnTerminal(data, &exitCode);
  ASSERT_TRUE(written);
  const QString all = QString::fromUtf8(*written);
  // The bar is redrawn in place ("\r\033[K" before each drawing) and wiped before the
  // report.
  const QStringList drawings = all.split(QStringLiteral("\r\033[K"));
  // The last piece follows the final wipe and is the report. The first piece is what came before
  // any drawing, so the loop below runs from 1 to the last but one.
  const QString report = drawings.last();
  EXPECT_EQ(exitCode, 0) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("all is well"))) << report.toStdString();

  // Thirty cells of '#' or '.' in brackets, the percentage and some text; only the number is
  // captured for use.
  static const QRegularExpression bar(QStringLiteral("^\\[[#.]{30}\\] +([0-9]+)% (.+)$"));
  std::vector<int> percents;
  for (qsizetype i = 1; i + 1 < drawings.size(); ++i) {
    const QRegularExpressionMatch m = bar.match(drawings[i]);
    // Whatever stands between two wipes must be one whole bar, so any other output mixed into the
    // drawings fails here.
    ASSERT_TRUE(m.hasMatch()) << drawings[i].toStdString();
    percents.push_back(m.captured(1).toInt());
  }
  ASSERT_GE(percents.size(), 3u) << all.toStdString();
  // Equal neighbours are allowed, since the bar may be redrawn at the same percentage. That it
  // really moves is asked by the set below, which needs three different values.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  // The bar has to appear while less than half is done and to stay until at least 90%; the last
  // drawing need not show 100.
  EXPECT_LT(percents.front(), 50);
  EXPECT_GE(percents.back(), 90);
  EXPECT_GE(std::set<int>(percents.begin(), percents.end()).size(), 3u);
}
