#include "platform/printing.h"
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

// Types `keys` as a person would, one character after another (any script).
void Type(QWidget* w, const QString& keys) {
  for (QChar c : keys) {
    const int code = c.isDigit()                         ? Qt::Key_0 + c.digitValue()
                     : c.isLetter() && c.unicode() < 128 ? c.toUpper().unicode()
                                                         : 0;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

}  // namespace

class ReaderScreenTest : public ReaderTest {
 protected:
  std::unique_ptr<QuranReader> open() {
    auto q = std::make_unique<QuranReader>(folders);
    q->show();
    return q;
  }
  QString current(const QuranReader& q) const { return q.model().surah() + " " + QString::number(q.model().aya()); }
};

TEST_F(ReaderScreenTest, OpensOnTheFirstAyaOfTheFirstSurah) {
  auto q = open();
  ASSERT_TRUE(q->loadedOk());
  EXPECT_EQ(q->surahSelector->text(), nabaa());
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
  EXPECT_EQ(q->surahSelector->text(), naziat());
  EXPECT_EQ(q->ayaSelector->listCount(), 12);
  EXPECT_EQ(q->ayaSelector->text(), QString("1"));
  testing_support::pump(60);
  EXPECT_TRUE(q->recitation.fileName().endsWith("/b.wav"));
  EXPECT_EQ(q->recitation.playState(), State::Playing);
  EXPECT_NEAR(q->recitation.currentPosition().value_or(-1), kGap + 0.06, 0.06);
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
  EXPECT_EQ(q->surahSelector->text(), nabaa());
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

TEST_F(ReaderScreenTest, TypedSurahAndAyaAreConfirmedWithEnter) {
  auto q = open();
  q->show();
  QLineEdit* surah = q->surahSelector->lineEdit();
  surah->clear();
  surah->setFocus();
  Type(surah, naziat());
  Type(surah, "7");  // digits are discarded in the surah selector
  EXPECT_EQ(q->surahSelector->text(), naziat());
  QTest::keyClick(surah, Qt::Key_Return);
  EXPECT_EQ(current(*q), naziat() + " 1");

  QLineEdit* aya = q->ayaSelector->lineEdit();
  aya->clear();
  Type(aya, "1x2");  // only digits are typed here
  EXPECT_EQ(q->ayaSelector->text(), QString("12"));
  QTest::keyClick(aya, Qt::Key_Return);
  EXPECT_EQ(current(*q), naziat() + " 12");

  aya->clear();
  Type(aya, "99");  // an aya that does not exist leaves the reader where it was
  QTest::keyClick(aya, Qt::Key_Return);
  EXPECT_EQ(current(*q), naziat() + " 12");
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

TEST_F(ReaderScreenTest, HomeRemovesThePageExtractedForTheLastMove) {
  struct Case {
    const char* what;
    int steps;               // next-aya steps before home
    QStringList leftBehind;  // what stays in the temporary folder
  } cases[] = {
      {"a move within the page", 1, {}},
      // after a move onto a new page the file named is the page left, already removed
      {"a move onto another page", 2, {"583.jpg"}},
  };
  for (const Case& c : cases) {
    for (const QString& f : tempFiles()) QFile::remove(folders.temp + f);
    auto* q = new QuranReader(folders);
    zumirel::showScreen(q);
    for (int i = 0; i < c.steps; ++i) clickButton(*q, Button::NextAya);
    clickButton(*q, Button::Recite);
    clickButton(*q, Button::Home);  // home
    testing_support::pump();
    EXPECT_EQ(tempFiles(), c.leftBehind) << c.what;
    EXPECT_TRUE(screensOf<QuranReader>().empty()) << c.what;
    ASSERT_EQ(screensOf<zumirel::MainMenu>().size(), 1u) << c.what;
    zumirel::closeScreen(screensOf<zumirel::MainMenu>()[0]);
    testing_support::pump();
  }
}

TEST_F(ReaderScreenTest, TheReaderOpensAfreshAfterHomeAndExitLeavesItsPage) {
  auto* menu = new zumirel::MainMenu(folders);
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
  EXPECT_EQ(readers[0]->surahSelector->text(), nabaa());
  EXPECT_EQ(readers[0]->ayaSelector->text(), QString("1"));
  EXPECT_EQ(readers[0]->pageSelector->text(), QString("582"));
  EXPECT_EQ(readers[0]->recitation.playState(), State::Closed);
  EXPECT_FALSE(readers[0]->isWatchingAyaEnd());
  clickButton(*readers[0], Button::Exit);  // exit: the program ends without the clean-up
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(tempFiles().contains("582.jpg"));
}

TEST_F(ReaderScreenTest, AMissingOrRefusedDatabaseKeepsTheMainMenu) {
  for (const char* damage : {"missing", "password"}) {
    if (QString(damage) == "missing")
      QFile::remove(dir.path() + "data/txt/dbqrn.mdb");
    else
      writeDatabase(ayas, "another");
    boxes.clear();
    auto* menu = new zumirel::MainMenu(folders);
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
