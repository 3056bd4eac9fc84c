// Printing with no printer, with a printer that fails, and saving into a new PDF file.
#include "platform/printing.h"

#include "platform/fonts.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

#include <gtest/gtest.h>

using zumirel::platform::PrintOutcome;

namespace {

// Checks that printing reports the right outcome and that saving a PDF never takes over a name
// already in use. The printing tests swap the source of printers through setPrinterFactory, a
// setting shared by the whole process that the fixture clears after each test; the saving tests
// call savePdfIn on scratch folders. Both print the lines below, and the resulting PDF is read
// back as text to prove that the words reached the page.
const QStringList kLines{QString(), QString(), QString::fromUtf8("آية 1 من النبإ")};

// A font of the Arabic text, as the printing's callers give one.
QFont arabicFont() { return QFont(zumirel::platform::quranFontFamily(), 20); }

// The text of a PDF file, its letters out of their presentation forms.
QString pdfText(const QString& pdf) {
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  // Also taken when pdftotext cannot be started. The message holds none of the Arabic words, so
  // holdsTheAya then returns false.
  if (!text.waitForFinished(20000)) return "(pdftotext did not finish)";
  // Compatibility normalization folds positional glyph codes into the plain letters that kLines is
  // written in, for example U+FEE6, a final noon, into U+0646.
  return QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Looks for the four words one by one, since text extracted from a right-to-left line may come
// back in another order or spacing.
bool holdsTheAya(const QString& pdf) {
  const QString text = pdfText(pdf);
  for (const QString& word : kLines.back().split(' '))
    if (!text.contains(word)) return false;
  return true;
}

QByteArray contentsOf(const QString& path) {
  QFile f(path);
  // The marker keeps a missing file from passing for an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

std::unique_ptr<QPrinter> pdfPrinter(const QString& file) {
  auto printer = std::make_unique<QPrinter>();
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  return printer;
}

class Printing : public ::testing::Test {
 protected:
  // Runs while dir still exists. A factory left in place would reach the next test, and one that
  // captured the fixture would then point to a destroyed object.
  void TearDown() override { zumirel::platform::setPrinterFactory({}); }
  testing_support::ScratchFolder dir;
};

}  // namespace

TEST_F(Printing, SaysWhetherThePagePrinted) {
  // A plain file used as a folder: no path below it can be opened, which makes the third printer
  // fail.
  const QString blocker = dir.write("a file", "not a folder");
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QPrinter>()> printer;
    PrintOutcome expected;
  } cases[] = {
      {"a printer", [this] { return pdfPrinter(dir.path() + "printed.pdf"); }, PrintOutcome::Printed},
      {"no printer", [] { return std::unique_ptr<QPrinter>(); }, PrintOutcome::NoPrinter},
      {"a printer that cannot take the job", [blocker] { return pdfPrinter(blocker + "/printed.pdf"); },
       PrintOutcome::Failed},
  };
  for (const Case& c : cases) {
    zumirel::platform::setPrinterFactory(c.printer);
    EXPECT_EQ(zumirel::platform::printLines(kLines, arabicFont()), c.expected) << c.what;
  }
  // The outcome alone does not show what was written, so the first case's file is read too.
  EXPECT_TRUE(holdsTheAya(dir.path() + "printed.pdf"));
}

TEST_F(Printing, TheSystemWithoutPrintersHasNone) {
  // With no factory set, printLines would go to a real printer here.
  if (!QPrinterInfo::availablePrinters().isEmpty())
    GTEST_SKIP() << "this machine has printers (" << QPrinterInfo::availablePrinterNames().join(", ") << ")";
  EXPECT_EQ(zumirel::platform::printLines(kLines, arabicFont()), PrintOutcome::NoPrinter);
}

// The lowest free number is taken, counting from 2: with the plain name and (3) there, the new
// file is (2).
TEST_F(Printing, SavesIntoANewPdfFileAndReplacesNone) {
  struct Case {
    const char* what;
    QStringList there;  // files in the folder before, each holding its own name
    QString expected;   // the name written
  } cases[] = {
      {"an empty folder", {}, "Zumirel aya 78-1.pdf"},
      {"the name taken", {"Zumirel aya 78-1.pdf"}, "Zumirel aya 78-1 (2).pdf"},
      {"two names taken", {"Zumirel aya 78-1.pdf", "Zumirel aya 78-1 (2).pdf"}, "Zumirel aya 78-1 (3).pdf"},
      {"a gap in the numbers", {"Zumirel aya 78-1.pdf", "Zumirel aya 78-1 (3).pdf"}, "Zumirel aya 78-1 (2).pdf"},
      {"another aya's file", {"Zumirel aya 78-2.pdf"}, "Zumirel aya 78-1.pdf"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString folder = dir.makeFolder(QString("case%1").arg(++n)) + "/";
    for (const QString& name : c.there) dir.write(QString("case%1/").arg(n) + name, name.toUtf8());
    const QString saved = zumirel::platform::savePdfIn(folder, "Zumirel aya 78-1", kLines, arabicFont());
    EXPECT_EQ(saved, folder + c.expected) << c.what;
    EXPECT_TRUE(holdsTheAya(saved)) << c.what;
    // Each earlier file holds its own name, so an overwritten one shows up here.
    for (const QString& name : c.there) EXPECT_EQ(contentsOf(folder + name), name.toUtf8()) << c.what << ": " << name;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.there.size() + 1) << c.what;  // one file more
  }
}

TEST_F(Printing, FollowsNoLinkInTheWayOfTheName) {
  const QString folder = dir.makeFolder("docs") + "/";
  const QString target = dir.path() + "elsewhere.pdf";
  // QFile::exists is false for a dangling link, so a check by it alone would find the name free,
  // and writing would create the target.
  ASSERT_TRUE(QFile::link(target, folder + "Zumirel aya 78-1.pdf"));  // a link to a file not there
  EXPECT_EQ(zumirel::platform::savePdfIn(folder, "Zumirel aya 78-1", kLines, arabicFont()),
            folder + "Zumirel aya 78-1 (2).pdf");
  EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(Printing, MakesTheFolderOrSaysItCannotWrite) {
  // Two missing levels are made, and the folder is given without its closing slash.
  EXPECT_EQ(zumirel::platform::savePdfIn(dir.path() + "new/docs", "aya", kLines, arabicFont()),
            dir.path() + "new/docs/aya.pdf");
  const QString file = dir.write("Documents", "a file where the folder should be");
  struct Case {
    const char* what;
    QString folder;
  } cases[] = {
      {"the folder is a file", file},
      {"the folder is below a file", file + "/inner"},
      {"no folder named", QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zumirel::platform::savePdfIn(c.folder, "aya", kLines, arabicFont()), QString()) << c.what;
  EXPECT_EQ(contentsOf(file), QByteArray("a file where the folder should be"));
}
