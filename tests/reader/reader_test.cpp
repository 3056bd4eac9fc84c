#include "mount_support.h"
#include "platform/picture.h"
#include "platform/printing.h"
#include "platform/stage.h"
#include "printed_page.h"
#include "reader/surah_names.h"
#include "reader_fixture.h"
#include "shell/main_menu.h"
#include "shell/skins.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using zumirel::QuranReader;
using zumirel::skins::indexOf;
using Button = zumirel::skins::ReaderButton;
using State = zumirel::platform::RecitationPlayer::PlayState;

namespace {

// A press of the left (or another) button on the page at a point in twips.
void pressPage(QuranReader& q, int xTwips, int yTwips, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(xTwips / 15.0, yTwips / 15.0),
                    q.pageView->mapToGlobal(QPointF(xTwips / 15.0, yTwips / 15.0)), button, button, {});
  QApplication::sendEvent(q.pageView, &press);
}

void clickButton(QuranReader& q, Button button) { q.onSkinButton(indexOf(button)); }

void runUntil(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !done()) testing_support::pump(2);
}

}  // namespace

using ReaderScreenTest = ReaderTest;

TEST_F(ReaderScreenTest, OpensOnTheFirstAyaOfTheFirstSurah) {
  auto q = open();
  ASSERT_TRUE(q->loadedOk());
  EXPECT_EQ(q->surahSelector->text(), QString::fromUtf8("النبأ"));  // as children's books write it
  EXPECT_EQ(q->ayaSelector->text(), QString("1"));
  EXPECT_EQ(q->pageSelector->text(), QString("582"));
  EXPECT_EQ(q->ayaSelector->listCount(), 3);
  EXPECT_EQ(q->surahSelector->listCount(), 37);
  EXPECT_EQ(q->pageSelector->listCount(), 23);
  EXPECT_EQ(current(*q), nabaa() + " 1");
  EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q->lineMarkers[0]->geometry(), QRect(40, 80, 200, 2));  // twips 600, 1200, 3000 in pixels
  EXPECT_EQ(tempFiles(), QStringList{"582.jpg"});
  EXPECT_FALSE(q->isWatchingAyaEnd());
  EXPECT_EQ(q->recitation.playState(), State::Closed);
  for (Button b : {Button::Off0, Button::Off1, Button::Off6, Button::Off7})
    EXPECT_FALSE(q->skinButtons[indexOf(b)]->isEnabled()) << indexOf(b);
  for (Button b :
       {Button::PreviousSurah, Button::NextAya, Button::Stop, Button::Home, Button::None16, Button::NextPage})
    EXPECT_TRUE(q->skinButtons[indexOf(b)]->isEnabled()) << indexOf(b);
  EXPECT_EQ(q->partNumberLabel->text(), QString("30"));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReaderScreenTest, AMoveWithinThePageTouchesNothingInTheTempFolder) {
  auto q = open();
  const QDateTime before = QFileInfo(folders.temp + "582.jpg").lastModified();
  clickButton(*q, Button::NextAya);  // next aya, on the same page
  EXPECT_EQ(current(*q), nabaa() + " 2");
  EXPECT_EQ(tempFiles(), QStringList{"582.jpg"});
  EXPECT_EQ(QFileInfo(folders.temp + "582.jpg").lastModified(), before);
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1}));

  clickButton(*q, Button::NextAya);  // onto the next page: the page left is deleted, the new one unpacked
  EXPECT_EQ(current(*q), nabaa() + " 3");
  EXPECT_EQ(tempFiles(), QStringList{"583.jpg"});
  EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(583)));
  EXPECT_EQ(q->pageSelector->text(), QString("583"));
}

TEST_F(ReaderScreenTest, AClickOnAnAyaRecitesItAndTheMarginChangesNothing) {
  auto q = open();
  pressPage(*q, 1000, 3000);  // on aya 1 (its third segment)
  ASSERT_EQ(current(*q), nabaa() + " 1");
  EXPECT_EQ(q->recitation.playState(), State::Playing);
  EXPECT_TRUE(q->recitation.fileName().endsWith("/a.wav"));
  EXPECT_TRUE(q->isWatchingAyaEnd());

  pressPage(*q, 5000, 7500);                   // the margin
  pressPage(*q, 1000, 3000, Qt::RightButton);  // the right button
  EXPECT_EQ(current(*q), nabaa() + " 1");
  EXPECT_EQ(q->recitation.playState(), State::Playing);  // the recitation goes on
  EXPECT_TRUE(q->isWatchingAyaEnd());
}

TEST_F(ReaderScreenTest, AClickOnAnotherSurahOfThePageRefillsTheAyaSelector) {
  auto q = open();
  clickButton(*q, Button::NextAya);
  clickButton(*q, Button::NextAya);  // aya 3 of the first surah, page 583
  ASSERT_EQ(q->ayaSelector->listCount(), 3);
  pressPage(*q, 2500, 1200 + 900);  // aya 2 of the second surah (row 1)
  EXPECT_EQ(current(*q), naziat() + " 2");
  EXPECT_EQ(q->surahSelector->text(), naziat());
  EXPECT_EQ(q->ayaSelector->listCount(), 12);
  EXPECT_EQ(q->ayaSelector->text(), QString("2"));
  EXPECT_EQ(q->pageSelector->text(), QString("583"));  // the page selector is not touched
}

TEST_F(ReaderScreenTest, MarkersFollowTheSegmentsAndShowingThemAloneKeepsStaleOnes) {
  auto q = open();
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1, 2, 3}));
  q->model().stepAya(zumirel::reader::Step::Next);  // aya 2: one segment
  q->showLineMarkers();
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1, 2, 3}));  // 2 and 3 are stale
  q->hideLineMarkers();
  q->showLineMarkers();
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1}));
}

TEST_F(ReaderScreenTest, TheRecitationFollowsWithinAFileWithoutTouchingThePlayer) {
  auto q = open();
  clickButton(*q, Button::Recite);  // play aya 1
  ASSERT_EQ(q->recitation.playState(), State::Playing);
  double last = 0;
  bool wentBack = false;
  runUntil(3000, [&] {
    const double p = q->recitation.currentPosition().value_or(0);
    if (p + 0.02 < last) wentBack = true;
    last = p;
    return current(*q) == nabaa() + " 3";
  });
  EXPECT_EQ(current(*q), nabaa() + " 3");
  EXPECT_FALSE(wentBack);  // one file played on: never sought back
  EXPECT_EQ(q->ayaSelector->text(), QString("3"));
  EXPECT_EQ(q->pageSelector->text(), QString("583"));  // the page turned by itself
  EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(583)));
  EXPECT_EQ(tempFiles(), QStringList{"583.jpg"});
}

TEST_F(ReaderScreenTest, AtASurahEndTheFileChangesAndTheAyaListIsRefilled) {
  auto q = open();
  clickButton(*q, Button::NextAya);
  clickButton(*q, Button::NextAya);
  clickButton(*q, Button::Recite);  // the last aya of the first surah
  runUntil(3000, [&] { return current(*q) == naziat() + " 1"; });
  ASSERT_EQ(current(*q), naziat() + " 1");
  QElapsedTimer sinceChange;
  sinceChange.start();
  EXPECT_EQ(q->surahSelector->text(), naziat());
  EXPECT_EQ(q->ayaSelector->listCount(), 12);
  EXPECT_EQ(q->ayaSelector->text(), QString("1"));
  testing_support::pump(60);
  EXPECT_TRUE(q->recitation.fileName().endsWith("/b.wav"));
  EXPECT_EQ(q->recitation.playState(), State::Playing);
  // The new file starts at the aya's start and plays on from there, however slow the build.
  const double position = q->recitation.currentPosition().value_or(-1);
  EXPECT_GE(position, kGap - 0.02);
  EXPECT_LE(position, kGap + sinceChange.elapsed() / 1000.0 + 0.05);
  EXPECT_TRUE(q->isWatchingAyaEnd());
}

TEST_F(ReaderScreenTest, AnEmptyEndPositionEndsTheAyaAtOnce) {
  auto rows = ayas;
  rows[0].end = 0;  // read back as 0 through the bound text
  writeDatabase(rows, "QLV_5813");
  auto q = open();
  clickButton(*q, Button::Recite);
  runUntil(300, [&] { return current(*q) != nabaa() + " 1"; });
  EXPECT_EQ(current(*q), nabaa() + " 2");
}

TEST_F(ReaderScreenTest, PauseResumeAndStop) {
  auto q = open();
  clickButton(*q, Button::PauseOrResume);  // before anything was played: nothing
  EXPECT_FALSE(q->isWatchingAyaEnd());
  EXPECT_EQ(q->recitation.playState(), State::Closed);

  clickButton(*q, Button::Recite);
  testing_support::pump(100);
  clickButton(*q, Button::PauseOrResume);
  EXPECT_EQ(q->recitation.playState(), State::Paused);
  EXPECT_FALSE(q->isWatchingAyaEnd());
  const double paused = q->recitation.currentPosition().value_or(-1);
  testing_support::pump(200);
  EXPECT_NEAR(q->recitation.currentPosition().value_or(-1), paused, 0.005);
  clickButton(*q, Button::PauseOrResume);
  EXPECT_EQ(q->recitation.playState(), State::Playing);
  EXPECT_TRUE(q->isWatchingAyaEnd());
  testing_support::pump(60);
  EXPECT_GT(q->recitation.currentPosition().value_or(-1), paused);

  clickButton(*q, Button::Stop);
  EXPECT_EQ(q->recitation.playState(), State::Stopped);
  EXPECT_FALSE(q->isWatchingAyaEnd());
  clickButton(*q, Button::PauseOrResume);  // after the stop: the player is told to pause, the aya end watch runs
  EXPECT_TRUE(q->isWatchingAyaEnd());
  clickButton(*q, Button::PauseOrResume);
  EXPECT_FALSE(q->isWatchingAyaEnd());
}

TEST_F(ReaderScreenTest, StepsAtTheEndsOfThePart) {
  // The part's last aya lasts long enough to be still playing when the steps on it are
  // looked at, however slow the build.
  ayas.back().end = ayas.back().start + 5;
  writeDatabase(ayas, "QLV_5813");
  writeSounds();
  auto q = open();
  clickButton(*q, Button::Recite);
  clickButton(*q, Button::PreviousAya);  // previous aya on aya 1 of the first surah: nothing, not even a stop
  EXPECT_EQ(q->recitation.playState(), State::Playing);
  EXPECT_EQ(current(*q), nabaa() + " 1");

  clickButton(*q, Button::PreviousSurah);  // previous surah on the first: the message, after the stop
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8("السور السابقة غير متاحة"));
  EXPECT_EQ(boxes.shown()[0].title, QString("Zumirel"));
  EXPECT_EQ(boxes.shown()[0].icon, zumirel::platform::MsgIcon::None);
  EXPECT_EQ(q->recitation.playState(), State::Stopped);
  EXPECT_EQ(current(*q), nabaa() + " 1");

  clickButton(*q, Button::Recite);
  clickButton(*q, Button::PreviousPage);  // previous page on 582: stops, stays
  EXPECT_EQ(q->recitation.playState(), State::Stopped);
  EXPECT_EQ(q->pageSelector->text(), QString("582"));

  q->surahSelector->setText(nas());
  q->chooseSurah();
  q->ayaSelector->setText("6");
  q->chooseAya();
  clickButton(*q, Button::Recite);
  clickButton(*q, Button::NextAya);  // next aya on the last aya of the part: nothing
  EXPECT_EQ(q->recitation.playState(), State::Playing);
  EXPECT_EQ(current(*q), nas() + " 6");
  clickButton(*q, Button::NextSurah);  // next surah on the last
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, QString::fromUtf8("لا يوجد سورة تالية"));
  EXPECT_EQ(current(*q), nas() + " 6");

  q->pageSelector->setText("604");
  clickButton(*q, Button::Recite);
  clickButton(*q, Button::NextPage);  // next page on 604: stops, stays
  EXPECT_EQ(q->recitation.playState(), State::Stopped);
  EXPECT_EQ(q->pageSelector->text(), QString("604"));
}

TEST_F(ReaderScreenTest, StepsAcrossSurahsRefillTheAyaSelector) {
  auto q = open();
  clickButton(*q, Button::NextSurah);  // next surah
  EXPECT_EQ(current(*q), naziat() + " 1");
  EXPECT_EQ(q->ayaSelector->listCount(), 12);
  clickButton(*q, Button::PreviousAya);  // previous aya: into the surah before, showing its last number
  EXPECT_EQ(current(*q), nabaa() + " 3");
  EXPECT_EQ(q->surahSelector->text(), QString::fromUtf8("النبأ"));  // as children's books write it
  EXPECT_EQ(q->ayaSelector->listCount(), 3);
  EXPECT_EQ(q->ayaSelector->text(), QString("3"));
  clickButton(*q, Button::NextAya);  // next aya: into the next surah, showing 1
  EXPECT_EQ(current(*q), naziat() + " 1");
  EXPECT_EQ(q->ayaSelector->listCount(), 12);
  EXPECT_EQ(q->ayaSelector->text(), QString("1"));
  clickButton(*q, Button::PreviousSurah);  // previous surah: its first aya
  EXPECT_EQ(current(*q), nabaa() + " 1");
  clickButton(*q, Button::NextPage);  // next page
  EXPECT_EQ(q->pageSelector->text(), QString("583"));
  EXPECT_EQ(current(*q), nabaa() + " 3");
}

TEST_F(ReaderScreenTest, CopyPutsTheAyaTextOnTheClipboard) {
  auto q = open();
  QGuiApplication::clipboard()->setText("something else");
  clickButton(*q, Button::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("آية 1 من النبإ"));
  // an aya without text leaves the clipboard empty
  auto rows = ayas;
  rows[0].text.clear();
  writeDatabase(rows, "QLV_5813");
  q = open();
  clickButton(*q, Button::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ReaderScreenTest, PrintAsksThenPrintsTheAyaText) {
  const QString pdf = dir.path() + "aya.pdf";
  zumirel::platform::setPrinterFactory([pdf] {
    auto printer = std::make_unique<QPrinter>();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    return printer;
  });
  auto q = open();
  boxes.setAnswer(zumirel::platform::MsgAnswer::No);
  clickButton(*q, Button::Print);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8("هل تريد طباعة الآية ؟"));
  EXPECT_EQ(boxes.shown()[0].buttons, zumirel::platform::MsgButtons::YesNo);
  EXPECT_EQ(boxes.shown()[0].icon, zumirel::platform::MsgIcon::Question);
  EXPECT_FALSE(QFile::exists(pdf));
  boxes.setAnswer(zumirel::platform::MsgAnswer::Yes);
  clickButton(*q, Button::Print);
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(20000));
  // The PDF's text comes back in presentation forms: compare the letters.
  const QString printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  for (const QString& word : QString::fromUtf8("آية 1 من النبإ").split(' '))
    EXPECT_TRUE(printed.contains(word)) << printed;
  EXPECT_EQ(boxes.shown().size(), 2u);  // printed: nothing more is said
  zumirel::platform::setPrinterFactory({});
}

// The documents folder of a home made by the test: HOME points at a scratch folder while
// alive, with Qt's test mode so that no real setting of the user is read.
class ScratchHome {
 public:
  ScratchHome() : oldHome_(qgetenv("HOME")) {
    qputenv("HOME", QDir::cleanPath(home_.path()).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
  }
  ~ScratchHome() {
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", oldHome_);
  }
  QString documents() const { return QDir::cleanPath(home_.path()) + "/Documents/"; }
  const testing_support::ScratchFolder& folder() const { return home_; }

 private:
  testing_support::ScratchFolder home_;
  QByteArray oldHome_;
};

TEST_F(ReaderScreenTest, WithoutAPrinterOffersTheAyaAsAPdfInTheDocumentsFolder) {
  const QString noPrinter =
      QString::fromUtf8("لا توجد طابعة على هذا الجهاز.\nهل تريد حفظ الآية ملفَّ PDF في مجلد المستندات؟");
  const QString failed = QString::fromUtf8("تعذّرت طباعة الآية.\nهل تريد حفظها ملفَّ PDF في مجلد المستندات؟");
  const QString blocker = dir.write("not a folder", "x");
  const auto none = [] { return std::unique_ptr<QPrinter>(); };
  const auto refusing = [blocker] {  // a printer whose output cannot be opened
    auto printer = std::make_unique<QPrinter>();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(blocker + "/aya.pdf");
    return printer;
  };
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QPrinter>()> printer;
    QStringList there;  // in the documents folder before
    QString offer;
    QString saved;  // the file written, by name
  } cases[] = {
      {"no printer", none, {}, noPrinter, "Zumirel aya 78-1.pdf"},
      {"no printer, the name taken", none, {"Zumirel aya 78-1.pdf"}, noPrinter, "Zumirel aya 78-1 (2).pdf"},
      {"a printer that fails", refusing, {}, failed, "Zumirel aya 78-1.pdf"},
  };
  for (const Case& c : cases) {
    ScratchHome home;
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/", home.documents());
    for (const QString& name : c.there) home.folder().write("Documents/" + name, "the user's own file");
    zumirel::platform::setPrinterFactory(c.printer);
    auto q = open();
    boxes.clear();
    boxes.setAnswer(zumirel::platform::MsgAnswer::Yes);
    clickButton(*q, Button::Print);
    const QString pdf = home.documents() + c.saved;
    ASSERT_EQ(boxes.shown().size(), 3u) << c.what;
    EXPECT_EQ(boxes.shown()[1].text, c.offer) << c.what;
    EXPECT_EQ(boxes.shown()[1].buttons, zumirel::platform::MsgButtons::YesNo) << c.what;
    EXPECT_EQ(boxes.shown()[2].text, QString::fromUtf8("حُفظت الآية في الملف:\n") + QChar(0x2066) + pdf + QChar(0x2069))
        << c.what;
    EXPECT_EQ(boxes.shown()[2].icon, zumirel::platform::MsgIcon::Information) << c.what;
    ASSERT_TRUE(QFile::exists(pdf)) << c.what;
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const QString& word : QString::fromUtf8("آية 1 من النبإ").split(' '))
      EXPECT_TRUE(printed.contains(word)) << c.what << ": " << printed;
    for (const QString& name : c.there) {
      QFile own(home.documents() + name);
      ASSERT_TRUE(own.open(QIODevice::ReadOnly));
      EXPECT_EQ(own.readAll(), QByteArray("the user's own file")) << c.what;
    }
  }
}

TEST_F(ReaderScreenTest, APdfThatCannotBeWrittenIsSaid) {
  zumirel::platform::setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
  ScratchHome home;
  home.folder().write("Documents", "a file where the documents folder should be");
  auto q = open();
  boxes.setAnswer(zumirel::platform::MsgAnswer::Yes);
  clickButton(*q, Button::Print);
  ASSERT_EQ(boxes.shown().size(), 3u);
  const QString folder = QDir::cleanPath(home.documents());
  EXPECT_EQ(boxes.shown()[2].text,
            QString::fromUtf8("تعذّر حفظ الآية في مجلد المستندات:\n") + QChar(0x2066) + folder + QChar(0x2069));
  EXPECT_EQ(boxes.shown()[2].icon, zumirel::platform::MsgIcon::Error);
  EXPECT_EQ(QDir(home.folder().path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"Documents"});
  zumirel::platform::setPrinterFactory({});
}

TEST_F(ReaderScreenTest, DecliningThePdfWritesNothing) {
  zumirel::platform::setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
  ScratchHome home;
  std::vector<zumirel::platform::MsgBoxRequest> asked;
  zumirel::platform::setMsgBoxHandler([&asked](const zumirel::platform::MsgBoxRequest& r) {
    asked.push_back(r);
    return asked.size() == 1 ? zumirel::platform::MsgAnswer::Yes : zumirel::platform::MsgAnswer::No;
  });
  auto q = open();
  clickButton(*q, Button::Print);
  // no real dialog for the rest of the test
  zumirel::platform::setMsgBoxHandler(
      [](const zumirel::platform::MsgBoxRequest&) { return zumirel::platform::MsgAnswer::No; });
  EXPECT_EQ(asked.size(), 2u);  // print? no printer, save? and no more
  EXPECT_FALSE(QFileInfo::exists(home.documents()));
  zumirel::platform::setPrinterFactory({});
}

// The printed aya as it stands on the paper: at the right margin, in the Quran font at a
// readable size, a long aya wrapped onto further lines that keep to the right margin.
TEST_F(ReaderScreenTest, ThePrintedAyaStandsAtTheRightInTheQuranFont) {
  using testing_support::pixelsOf;
  constexpr int kDpi = 100;
  const QString shortAya = QString::fromUtf8("عَمَّ يَتَسَآءَلُونَ");
  const QString longAya = QString::fromUtf8(  // the part's longest aya
      "جَزَآؤُهُمۡ عِندَ رَبِّهِمۡ جَنَّـٰتُ عَدۡنٖ تَجۡرِي مِن تَحۡتِهَا ٱلۡأَنۡهَٰرُ خَٰلِدِينَ فِيهَآ أَبَدٗاۖ رَّضِيَ ٱللَّهُ "
      "عَنۡهُمۡ وَرَضُواْ عَنۡهُۚ ذَٰلِكَ لِمَنۡ خَشِيَ رَبَّهُۥ");
  const QString pdf = dir.path() + "aya.pdf";
  const auto printer = [pdf] {
    auto p = std::make_unique<QPrinter>();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    return p;
  };
  const auto none = [] { return std::unique_ptr<QPrinter>(); };
  struct Case {
    const char* what;
    QString text;
    std::function<std::unique_ptr<QPrinter>()> printer;
    QString saved;  // the file the aya goes into, when there is no printer
    int lines;      // at least
  } cases[] = {
      {"a short aya, printed", shortAya, printer, QString(), 1},
      {"a long aya, printed", longAya, printer, QString(), 2},
      {"a long aya, saved as a PDF", longAya, none, "Zumirel aya 78-1.pdf", 2},
  };
  // Where the printer may put ink: the page less its margins.
  const QRect printable = QPrinter().pageLayout().paintRectPixels(kDpi);
  for (const Case& c : cases) {
    ScratchHome home;
    auto rows = ayas;
    rows[0].text = c.text;
    writeDatabase(rows, "QLV_5813");
    zumirel::platform::setPrinterFactory(c.printer);
    QFile::remove(pdf);
    auto q = open();
    boxes.clear();
    boxes.setAnswer(zumirel::platform::MsgAnswer::Yes);
    clickButton(*q, Button::Print);
    const QString printed = c.saved.isEmpty() ? pdf : home.documents() + c.saved;
    ASSERT_TRUE(QFile::exists(printed)) << c.what;

    const testing_support::PrintedPage page = testing_support::renderPrintedPage(printed, kDpi);
    ASSERT_TRUE(page.error.isEmpty()) << c.what << ": " << page.error;
    if (const QString keep = qEnvironmentVariable("ZUMIREL_PRINTED_PAGES"); !keep.isEmpty()) {  // to look at them
      page.image.save(keep + "/" + c.what + ".png");
      QFile::copy(printed, keep + "/" + c.what + ".pdf");
    }
    ASSERT_GE(int(page.lines.size()), c.lines) << c.what << ", ink " << page.ink;
    EXPECT_TRUE(printable.contains(page.ink)) << c.what << ": ink " << page.ink << " out of " << printable;
    for (const QRect& line : page.lines) {
      EXPECT_GE(line.right(), printable.right() - pixelsOf(3, kDpi)) << c.what << ": a line's ink " << line;
      // a line of the aya with its marks: in a small default font some 4 mm, read from afar at 8 mm
      EXPECT_GE(line.height(), pixelsOf(8, kDpi)) << c.what << ": a line's ink " << line;
    }
    if (c.lines == 1) {
      EXPECT_GT(page.ink.left(), page.image.width() / 2) << c.what << ": ink " << page.ink;
    } else {  // wrapped at the page's width
      EXPECT_LT(page.lines.front().left(), printable.left() + printable.width() / 4) << c.what;
    }
    // the two empty lines above the aya
    EXPECT_GT(page.ink.top() - printable.top(), 3 * page.lines.front().height() / 2) << c.what << ": ink " << page.ink;
    EXPECT_TRUE(testing_support::pdfFontNames(printed).join(' ').contains("AmiriQuran"))
        << c.what << ": " << testing_support::pdfFontNames(printed).join(", ");
  }
  zumirel::platform::setPrinterFactory({});
}

TEST_F(ReaderScreenTest, HomeRemovesEveryPageItUnpacked) {
  struct Case {
    const char* what;
    std::function<void(QuranReader&)> moves;
  } cases[] = {
      {"a move within the page", [](QuranReader& q) { clickButton(q, Button::NextAya); }},
      {"a move onto another page",
       [](QuranReader& q) {
         clickButton(q, Button::NextAya);
         clickButton(q, Button::NextAya);
       }},
      {"two pages on and one back",
       [](QuranReader& q) {
         clickButton(q, Button::NextPage);
         clickButton(q, Button::NextPage);
         clickButton(q, Button::PreviousPage);
       }},
      {"a page that could not be had",
       [this](QuranReader& q) {
         QFile::remove(dir.path() + "data/m_pic/583.jpg");
         clickButton(q, Button::NextPage);
       }},
  };
  for (const Case& c : cases) {
    writePages();
    for (const QString& f : tempFiles()) QFile::remove(folders.temp + f);
    auto* q = new QuranReader(shell, folders);
    zumirel::showScreen(q);
    c.moves(*q);
    clickButton(*q, Button::Recite);
    clickButton(*q, Button::Home);  // home
    testing_support::pump();
    EXPECT_EQ(QDir(folders.temp).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.what;
    EXPECT_TRUE(screensOf<QuranReader>().empty()) << c.what;
    ASSERT_EQ(screensOf<zumirel::MainMenu>().size(), 1u) << c.what;
    zumirel::closeScreen(screensOf<zumirel::MainMenu>()[0]);
    testing_support::pump();
  }
}

TEST_F(ReaderScreenTest, TheReaderOpensAfreshAfterHomeAndExitLeavesItsPage) {
  auto* menu = new zumirel::MainMenu(shell, folders);
  zumirel::showScreen(menu);
  QuranReader::openFrom(*menu);
  testing_support::pump();
  ASSERT_EQ(screensOf<QuranReader>().size(), 1u);
  QuranReader* q = screensOf<QuranReader>()[0];
  clickButton(*q, Button::NextSurah);
  clickButton(*q, Button::Recite);
  clickButton(*q, Button::Home);
  testing_support::pump();
  ASSERT_EQ(screensOf<zumirel::MainMenu>().size(), 1u);
  QuranReader::openFrom(*screensOf<zumirel::MainMenu>()[0]);
  testing_support::pump();
  auto readers = screensOf<QuranReader>();
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_EQ(readers[0]->surahSelector->text(), QString::fromUtf8("النبأ"));
  EXPECT_EQ(readers[0]->ayaSelector->text(), QString("1"));
  EXPECT_EQ(readers[0]->pageSelector->text(), QString("582"));
  EXPECT_EQ(readers[0]->recitation.playState(), State::Closed);
  EXPECT_FALSE(readers[0]->isWatchingAyaEnd());
  clickButton(*readers[0], Button::Exit);  // exit: the program ends without the clean-up
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(tempFiles().contains("582.jpg"));
}

// The reader is made while the main menu waits for a click; what it shows and says still
// comes from the content as it is at the click.
TEST_F(ReaderScreenTest, AReaderMadeWhileTheMenuWaitsOpensOnTheContentAsItIsAtTheClick) {
  writeSkin(zumirel::skins::kMainMenu, QSize(60, 40));
  // As learn plugs the reader in.
  shell.whileMainMenuWaits = [](zumirel::MainMenu& menu) { QuranReader::makeAheadFor(menu); };
  shell.setMainMenuEntry(zumirel::skins::MainMenuButton::Reader,
                         [](zumirel::MainMenu& menu) { QuranReader::openFrom(menu); });
  // A click on the menu's reader button, at its window (the skin's button n stands at
  // 100 n - 90, 19 + n, 60 x 40).
  const auto clickReaderButton = [](zumirel::MainMenu* menu) {
    zumirel::platform::Stage* stage = zumirel::platform::stageOf(menu);
    const int index = indexOf(zumirel::skins::MainMenuButton::Reader);
    QTest::mouseClick(stage->windowHandle(), Qt::LeftButton, {},
                      stagePoint(stage, QPoint(100 * index + 40, 40 + index)));
  };
  const auto readersMade = [] {
    int made = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* stage = qobject_cast<zumirel::platform::Stage*>(w))
        made += qobject_cast<QuranReader*>(stage->screen()) != nullptr;
    return made;
  };
  const auto waitingMenu = [&] {
    auto* menu = new zumirel::MainMenu(shell, folders);
    zumirel::showScreen(menu);
    runUntil(5000, [&] { return shell.hasScreenAhead(); });
    return menu;
  };

  // Made ahead, hidden, no page unpacked: the database refused at the click
  // is named then, and the reader made ahead goes.
  zumirel::MainMenu* menu = waitingMenu();
  ASSERT_TRUE(shell.hasScreenAhead());
  EXPECT_EQ(readersMade(), 1);
  EXPECT_TRUE(screensOf<QuranReader>().empty());
  EXPECT_EQ(tempFiles(), QStringList());
  writeDatabase(ayas, "another");
  clickReaderButton(menu);
  testing_support::pump();
  EXPECT_EQ(screensOf<zumirel::MainMenu>().size(), 1u);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("txt/dbqrn.mdb"));
  EXPECT_FALSE(shell.hasScreenAhead());
  EXPECT_EQ(readersMade(), 0);
  zumirel::closeScreen(menu);
  testing_support::pump();

  // Mended, and a new menu: the reader made for it is the one that opens, full screen on
  // the first aya's page, and the menu goes.
  writeDatabase(ayas, "QLV_5813");
  menu = waitingMenu();
  ASSERT_TRUE(shell.hasScreenAhead());
  QuranReader* madeAhead = shell.takeScreenAhead<QuranReader>();
  shell.keepScreenAhead(madeAhead);
  clickReaderButton(menu);
  testing_support::pump();
  const auto readers = screensOf<QuranReader>();
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_EQ(readers[0], madeAhead);
  EXPECT_TRUE(screensOf<zumirel::MainMenu>().empty());
  EXPECT_TRUE(zumirel::platform::stageOf(madeAhead)->isFullScreen());
  EXPECT_EQ(madeAhead->surahSelector->text(), QString::fromUtf8("النبأ"));
  EXPECT_EQ(madeAhead->pageSelector->text(), QString("582"));
  EXPECT_TRUE(sameColour(shownPageColour(*madeAhead), pageColour(582)));
  EXPECT_EQ(tempFiles(), QStringList{"582.jpg"});
  EXPECT_FALSE(shell.hasScreenAhead());  // nothing is made while no menu waits
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(ReaderScreenTest, AMissingOrRefusedDatabaseKeepsTheMainMenu) {
  for (const char* damage : {"missing", "password"}) {
    if (QString(damage) == "missing")
      QFile::remove(dir.path() + "data/txt/dbqrn.mdb");
    else
      writeDatabase(ayas, "another");
    boxes.clear();
    auto* menu = new zumirel::MainMenu(shell, folders);
    zumirel::showScreen(menu);
    QuranReader::openFrom(*menu);
    testing_support::pump();
    EXPECT_EQ(screensOf<zumirel::MainMenu>().size(), 1u) << damage;
    EXPECT_TRUE(screensOf<QuranReader>().empty()) << damage;
    ASSERT_FALSE(boxes.shown().empty()) << damage;
    EXPECT_TRUE(boxes.shown()[0].text.contains("txt/dbqrn.mdb")) << damage;
    zumirel::closeScreen(menu);
  }
}

namespace {

// Environment variables pointed elsewhere for a test, put back afterwards.
class ScopedEnvironment {
 public:
  void set(const char* name, const QString& value) {
    if (std::none_of(saved_.begin(), saved_.end(), [&](const auto& v) { return std::get<0>(v) == name; }))
      saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, QFile::encodeName(value));
  }
  ~ScopedEnvironment() {
    for (const auto& [name, set, value] : saved_) set ? qputenv(name, value) : qunsetenv(name);
  }

 private:
  std::vector<std::tuple<const char*, bool, QByteArray>> saved_;
};

// Every file in `folder`, hidden ones too.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// With no private temporary folder to be had, nothing is unpacked anywhere: the reader
// says so once, naming where it looked, and the main menu stays.
TEST_F(ReaderScreenTest, WithoutAPrivateTemporaryFolderNoPageIsUnpackedAnywhere) {
  writeSkin(zumirel::skins::kMainMenu, QSize(30, 30));
  // The folder learn was started from holds a picture of the user's own of a page's name.
  const QString work = dir.makeFolder("work") + "/";
  dir.write("work/582.jpg", "the user's own picture");
  const QString missing = dir.path() + "missing";
  QString why;
  const QString readOnly = dir.makeFolder("ro");
  std::unique_ptr<testing_support::TestMount> mount;
  if (::getuid() == 0)
    mount = testing_support::TestMount::readOnly(readOnly, &why);
  else
    ::chmod(QFile::encodeName(readOnly).constData(), 0500);
  struct Case {
    const char* what;
    QString tmp;
  };
  std::vector<Case> cases = {{"a missing temporary folder", missing}};
  if (::getuid() != 0 || mount) cases.push_back({"a read-only temporary folder", readOnly});
  const QString current = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(work));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnvironment env;
    env.set("TMPDIR", c.tmp);
    env.set("XDG_RUNTIME_DIR", missing + "/run");
    env.set("XDG_CACHE_HOME", dir.path() + "work/582.jpg");  // a file, no folder
    const zumirel::Folders noTemp = zumirel::Folders::ofProgram(dir.path());
    ASSERT_EQ(noTemp.temp, QString());
    auto* menu = new zumirel::MainMenu(shell, noTemp);
    zumirel::showScreen(menu);
    for (int attempt = 0; attempt < 2; ++attempt) {
      boxes.clear();
      QuranReader::openFrom(*menu);
      testing_support::pump();
      EXPECT_TRUE(screensOf<QuranReader>().empty());
      EXPECT_EQ(screensOf<zumirel::MainMenu>().size(), 1u);
      ASSERT_EQ(boxes.shown().size(), 1u);  // once each time the reader is asked for
      EXPECT_TRUE(boxes.shown()[0].text.contains(c.tmp)) << boxes.shown()[0].text;
      EXPECT_TRUE(boxes.shown()[0].text.contains("The pages cannot be shown")) << boxes.shown()[0].text;
    }
    zumirel::closeScreen(menu);
    testing_support::pump();
    EXPECT_EQ(filesIn(work), QStringList{"582.jpg"});
    QFile own(work + "582.jpg");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own picture"));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  }
  if (cases.size() == 1) std::printf("read-only case not run: %s\n", qPrintable(why));

  // A usable runtime folder stands in for the missing temporary folder.
  ScopedEnvironment env;
  env.set("TMPDIR", missing);
  const QString runtime = dir.makeFolder("run");
  ::chmod(QFile::encodeName(runtime).constData(), 0700);  // the user's own, as the system makes it
  env.set("XDG_RUNTIME_DIR", runtime);
  const zumirel::Folders fallback = zumirel::Folders::ofProgram(dir.path());
  EXPECT_EQ(fallback.temp, runtime + QString("/zumirel-%1/").arg(::getuid()));
  boxes.clear();
  {
    auto q = std::make_unique<QuranReader>(shell, fallback);
    EXPECT_TRUE(q->loadedOk());
    EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
    EXPECT_EQ(filesIn(fallback.temp), QStringList{"582.jpg"});
  }
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(filesIn(work), QStringList{"582.jpg"});
  EXPECT_TRUE(QDir::setCurrent(current));
}

// A temporary folder with no room left: one message that says so and names the folder,
// nothing half written left, and the pack not blamed.
TEST_F(ReaderScreenTest, AFullTemporaryFolderIsOneMessageNamingTheFolder) {
  ASSERT_GT(QFileInfo(dir.path() + "data/m_pic/583.jpg").size(), 1024);
  writeSkin(zumirel::skins::kMainMenu, QSize(30, 30));
  QString noMount;
  const std::unique_ptr<testing_support::TestMount> tmpfs =
      testing_support::TestMount::tmpfs(folders.temp, 256 * 1024, &noMount);
  struct Injection {
    const char* what;
    // Takes the room away; false (with the reason) when this machine cannot.
    std::function<bool(QString* why)> fill;
    std::function<void()> undo;
    QStringList filler;  // what the injection itself leaves in the folder
  };
  testing_support::FileSizeLimit sizeLimit;
  const Injection injections[] = {
      // Writes cut short by a file size limit (file too large), through the same path as
      // a full disk; runs where no file system can be mounted too.
      {"a file size limit (file too large)", [&](QString*) { return sizeLimit.set(1024); }, [&] { sizeLimit.lift(); },
       QStringList()},
      {"a full tmpfs (no space left on the device)",
       [&](QString* why) {
         *why = noMount;
         return tmpfs && testing_support::fillUp(folders.temp, "filler");
       },
       [] {}, QStringList{"filler"}},
  };
  const auto expectOneNoRoomMessage = [&] {
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString text = boxes.shown()[0].text;
    EXPECT_TRUE(text.contains("The disk is full")) << text;
    EXPECT_TRUE(text.contains(folders.temp)) << text;
    EXPECT_FALSE(text.contains("m_pic")) << text;
    EXPECT_FALSE(text.contains("valid")) << text;
  };
  for (const Injection& i : injections) {
    SCOPED_TRACE(i.what);
    // On a page turn.
    {
      boxes.clear();
      auto q = open();
      ASSERT_TRUE(q->loadedOk());
      QString why;
      if (!i.fill(&why)) GTEST_SKIP() << i.what << " not injected: " << qPrintable(why);
      clickButton(*q, Button::NextPage);
      i.undo();
      expectOneNoRoomMessage();
      EXPECT_EQ(q->model().page(), 582);
      EXPECT_EQ(q->pageSelector->text(), QString("582"));
      EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
      EXPECT_EQ(filesIn(folders.temp), QStringList{"582.jpg"} + i.filler);
      // With room again, the page turns.
      QFile::remove(folders.temp + "filler");
      clickButton(*q, Button::NextPage);
      EXPECT_EQ(q->model().page(), 583);
      EXPECT_EQ(filesIn(folders.temp), QStringList{"583.jpg"});
      q->onLeave();
    }
    // On the first page, from the main menu.
    {
      boxes.clear();
      QString why;
      auto* menu = new zumirel::MainMenu(shell, folders);
      zumirel::showScreen(menu);
      ASSERT_TRUE(i.fill(&why));
      QuranReader::openFrom(*menu);
      i.undo();
      testing_support::pump();
      expectOneNoRoomMessage();
      EXPECT_TRUE(boxes.shown()[0].text.contains("The first page cannot be shown")) << boxes.shown()[0].text;
      EXPECT_TRUE(screensOf<QuranReader>().empty());
      EXPECT_EQ(screensOf<zumirel::MainMenu>().size(), 1u);
      EXPECT_EQ(filesIn(folders.temp), i.filler);
      QFile::remove(folders.temp + "filler");
      zumirel::closeScreen(menu);
      testing_support::pump();
    }
  }
}

// A page whose pack is lost or damaged while the reader runs: whatever move asked for
// it, the reader stays where it was (position, selectors, markers and picture agree) and
// one message names the pack.
// While a page is shown, the pages beside it are decoded: the turn, by the child or by the
// recitation, takes the picture already decoded, the very picture a load of the page gives.
TEST_F(ReaderScreenTest, ThePagesBesideTheOneShownAreDecodedBeforeTheTurn) {
  struct Turn {
    const char* what;
    std::function<void(QuranReader&)> make;
  } turns[] = {
      {"next page", [](QuranReader& q) { clickButton(q, Button::NextPage); }},
      {"the recitation following",
       [](QuranReader& q) {
         clickButton(q, Button::NextAya);  // aya 2, the last of page 582
         clickButton(q, Button::Recite);
         runUntil(5000, [&] { return q.model().page() == 583; });
       }},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.what);
    auto q = open();
    ASSERT_TRUE(q->loadedOk());
    runUntil(300, [] { return false; });  // the page is looked at before it is turned
    const int taken = zumirel::platform::picturesTakenAhead();
    t.make(*q);
    ASSERT_EQ(q->model().page(), 583);
    EXPECT_EQ(zumirel::platform::picturesTakenAhead(), taken + 1);
    const QImage plain(folders.temp + "583.jpg");  // decoded here, as the reader's own load would
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(q->pageView->picture().toImage().convertToFormat(plain.format()), plain);
    EXPECT_EQ(tempFiles(), QStringList{"583.jpg"});
    EXPECT_TRUE(boxes.shown().empty());
    // Back again: the page left is taken as decoded ahead too.
    clickButton(*q, Button::Stop);
    runUntil(300, [] { return false; });
    clickButton(*q, Button::PreviousPage);
    EXPECT_EQ(q->model().page(), 582);
    EXPECT_EQ(zumirel::platform::picturesTakenAhead(), taken + 2);
    EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
    q->onLeave();
  }
}

// A page decoded ahead and changed before the turn shows what its pack holds at the turn;
// one that cannot be had is told at the turn only, as it always was.
TEST_F(ReaderScreenTest, APageChangedAfterItWasDecodedAheadIsShownAsItIsAtTheTurn) {
  const QString pack = dir.path() + "data/m_pic/583.jpg";
  struct Change {
    const char* what;
    bool before;  // made before the reader opens
    std::function<void()> make;
    QColor shown;  // invalid: the turn fails and says so
  } changes[] = {
      {"another picture in the pack", false,
       [&] {
         QImage img(362, 556, QImage::Format_RGB32);
         img.fill(Qt::black);
         QByteArray jpg;
         QBuffer buffer(&jpg);
         buffer.open(QIODevice::WriteOnly);
         img.save(&buffer, "JPG", 95);
         dir.write("data/m_pic/583.jpg", zumirel::content::makePack({{"583.jpg", jpg}}));
       },
       QColor(Qt::black)},
      {"truncated after it was decoded", false, [&] { QFile::resize(pack, QFileInfo(pack).size() / 2); }, QColor()},
      {"truncated before the reader opened", true, [&] { QFile::resize(pack, QFileInfo(pack).size() / 2); }, QColor()},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    writePages();
    if (c.before) c.make();
    auto q = open();
    ASSERT_TRUE(q->loadedOk());
    runUntil(300, [] { return false; });
    EXPECT_TRUE(boxes.shown().empty());  // nothing is said of a page not turned to
    if (!c.before) c.make();
    clickButton(*q, Button::NextPage);
    if (c.shown.isValid()) {
      EXPECT_EQ(q->model().page(), 583);
      EXPECT_TRUE(sameColour(shownPageColour(*q), c.shown));
      EXPECT_TRUE(boxes.shown().empty());
    } else {
      EXPECT_EQ(q->model().page(), 582);
      EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_TRUE(boxes.shown()[0].text.contains("m_pic/583.jpg")) << boxes.shown()[0].text;
    }
    boxes.clear();
    q->onLeave();
  }
}

TEST_F(ReaderScreenTest, APageThatCannotBeHadLeavesTheReaderWhereItWas) {
  const QString pack = dir.path() + "data/m_pic/583.jpg";
  struct Damage {
    const char* what;
    std::function<void()> make;
  } damages[] = {
      {"removed", [&] { QFile::remove(pack); }},
      {"truncated", [&] { QFile::resize(pack, QFileInfo(pack).size() / 2); }},
      {"no picture inside",
       [&] {
         dir.write("data/m_pic/583.jpg", zumirel::content::makePack({{"583.jpg", "no"}}));
       }},
  };
  struct Move {
    const char* what;
    bool fromSecondAya;  // starts on aya 2 of the first surah, the last of page 582
    std::function<void(QuranReader&)> make;
  } moves[] = {
      {"next page", false, [](QuranReader& q) { clickButton(q, Button::NextPage); }},
      {"next aya onto the page", true, [](QuranReader& q) { clickButton(q, Button::NextAya); }},
      {"the page chosen", false,
       [](QuranReader& q) {
         q.pageSelector->setText("583");
         q.choosePage();
       }},
      {"a surah of the page chosen", false,
       [](QuranReader& q) {
         q.surahSelector->setText(naziat());
         q.chooseSurah();
       }},
      {"the aya chosen", false,
       [](QuranReader& q) {
         q.ayaSelector->setText("3");
         q.chooseAya();
       }},
      {"next surah", true, [](QuranReader& q) { clickButton(q, Button::NextSurah); }},
      {"the recitation following", true,
       [this](QuranReader& q) {
         clickButton(q, Button::Recite);
         runUntil(5000, [&] { return !boxes.shown().empty(); });
       }},
  };
  for (const Damage& d : damages) {
    for (const Move& m : moves) {
      SCOPED_TRACE(std::string(d.what) + ", " + m.what);
      writePages();
      auto q = open();
      ASSERT_TRUE(q->loadedOk());
      if (m.fromSecondAya) clickButton(*q, Button::NextAya);
      const QString before = current(*q);
      const std::vector<int> markers = visibleMarkers(*q);
      const int top = q->pageView->y();
      boxes.clear();
      d.make();
      m.make(*q);

      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_TRUE(boxes.shown()[0].text.contains("m_pic/583.jpg")) << boxes.shown()[0].text;
      EXPECT_EQ(current(*q), before);
      EXPECT_EQ(q->model().page(), 582);
      EXPECT_EQ(q->surahSelector->text(), zumirel::reader::shownSurahName(q->model().surah()));
      EXPECT_EQ(q->ayaSelector->text(), QString::number(q->model().aya()));
      EXPECT_EQ(q->ayaSelector->listCount(), 3);
      EXPECT_EQ(q->pageSelector->text(), QString("582"));
      EXPECT_EQ(visibleMarkers(*q), markers);
      EXPECT_EQ(q->pageView->y(), top);
      EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
      EXPECT_FALSE(q->isWatchingAyaEnd());
      EXPECT_EQ(filesIn(folders.temp), QStringList{"582.jpg"});
      // The picture and the rows agree: the first line of the page is aya 1.
      pressPage(*q, 1000, 1200);
      EXPECT_EQ(current(*q), nabaa() + " 1");
      EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
      // With the pack back, the reader goes on.
      writePages();
      clickButton(*q, Button::NextPage);
      EXPECT_EQ(q->model().page(), 583);
      EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(583)));
      EXPECT_EQ(boxes.shown().size(), 1u);
    }
  }
}

// The skin is read afresh at each opening: places, button sizes and the buttons counted
// follow what the files hold now, and a button picture damaged since is told.
TEST_F(ReaderScreenTest, ASkinChangedBetweenTwoOpeningsIsShownAsItIsNow) {
  const QString skin = "data/graphic/" + QLatin1String(zumirel::skins::kReader.folder) + "/";
  {
    auto first = open();
    ASSERT_TRUE(first->loadedOk());
    EXPECT_EQ(first->skinButtons[2]->geometry(), QRect(210, 22, 30, 30));
    EXPECT_EQ(first->lastSkinButton, 18);
  }
  QByteArray ini;
  {
    QFile file(dir.path() + skin + "pic.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ini = file.readAll().replace("3l=210\n", "3l=333\n").replace("3t=22\n", "3t=44\n");
  }
  dir.write(skin + "pic.ini", ini);
  dir.writePicture(skin + "3u.bmp", QSize(40, 20), Qt::gray);
  QFile five(dir.path() + skin + "5u.bmp");
  ASSERT_TRUE(five.open(QIODevice::ReadWrite));
  ASSERT_TRUE(five.resize(five.size() / 2));
  five.close();
  QFile::remove(dir.path() + skin + "19u.bmp");
  QFile::remove(dir.path() + skin + "19f.bmp");
  boxes.clear();
  auto second = open();
  ASSERT_TRUE(second->loadedOk());
  EXPECT_EQ(second->skinButtons[2]->geometry(), QRect(333, 44, 40, 20));
  EXPECT_EQ(second->lastSkinButton, 17);
  testing_support::pump(20);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("5u.bmp")) << boxes.shown()[0].text;
}
