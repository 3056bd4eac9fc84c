#include "reader_fixture.h"
#include "shell/main_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTest>

#include "platform/printing.h"

using zumirel::QuranReader;
using State = zumirel::platform::RecitationPlayer::PlayState;

namespace {

// A press of the left (or another) button on the page at a point in twips.
void pressPage(QuranReader& q, int xTwips, int yTwips, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(xTwips / 15.0, yTwips / 15.0),
                    q.pic_moshaf->mapToGlobal(QPointF(xTwips / 15.0, yTwips / 15.0)), button, button, {});
  QApplication::sendEvent(q.pic_moshaf, &press);
}

void runUntil(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !done()) testing_support::pump(2);
}

// Types `keys` as a person would, one character after another (any script).
void Type(QWidget* w, const QString& keys) {
  for (QChar c : keys) {
    const int code = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.isLetter() && c.unicode() < 128 ? c.toUpper().unicode() : 0;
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
  QString current(const QuranReader& q) const { return q.QrnCursor.Field("soura").text() + " " + q.QrnCursor.Field("aya").text(); }
};

TEST_F(ReaderScreenTest, OpensOnTheFirstAyaOfTheFirstSurah) {
  auto q = open();
  ASSERT_TRUE(q->loadedOk());
  EXPECT_EQ(q->Combo1->text(), nabaa());
  EXPECT_EQ(q->Combo2->text(), QString("1"));
  EXPECT_EQ(q->Combo4->text(), QString("582"));
  EXPECT_EQ(q->Combo2->listCount(), 3);
  EXPECT_EQ(q->Combo1->listCount(), 37);
  EXPECT_EQ(q->Combo4->listCount(), 23);
  EXPECT_EQ(current(*q), nabaa() + " 1");
  EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(582)));
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q->Shape1[1]->geometry(), QRect(40, 80, 200, 2));  // twips 600, 1200, 3000 in pixels
  EXPECT_EQ(tempFiles(), QStringList{"582.jpg"});
  EXPECT_FALSE(q->timer1Enabled());
  EXPECT_EQ(q->MM.playState(), State::Closed);
  for (int i : {0, 1, 6, 7}) EXPECT_FALSE(q->skinButtons[i]->isEnabled()) << i;
  for (int i : {2, 5, 8, 13, 16, 18}) EXPECT_TRUE(q->skinButtons[i]->isEnabled()) << i;
  EXPECT_EQ(q->Label1->text(), QString("30"));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReaderScreenTest, AMoveWithinThePageTouchesNothingInTheTempFolder) {
  auto q = open();
  const QDateTime before = QFileInfo(folders.temp + "582.jpg").lastModified();
  q->onSkinButton(5);  // next aya, on the same page
  EXPECT_EQ(current(*q), nabaa() + " 2");
  EXPECT_EQ(tempFiles(), QStringList{"582.jpg"});
  EXPECT_EQ(QFileInfo(folders.temp + "582.jpg").lastModified(), before);
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1}));

  q->onSkinButton(5);  // onto the next page: the page left is deleted, the new one unpacked
  EXPECT_EQ(current(*q), nabaa() + " 3");
  EXPECT_EQ(tempFiles(), QStringList{"583.jpg"});
  EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(583)));
  EXPECT_EQ(q->Combo4->text(), QString("583"));
}

TEST_F(ReaderScreenTest, APageClickSelectsWithinTheBandBoundsIncluded) {
  // Aya 2 of the last surah, page 584: underline 2100, left 600, width 3000.
  auto q = open();
  q->Combo4->setText("584");
  q->Combo4_Click();
  ASSERT_EQ(current(*q), nas() + " 1");
  struct Case {
    const char* what;
    int x, y;
    bool hits;
  } cases[] = {
      {"left edge", 600, 2100, true},
      {"right edge", 3600, 2100, true},
      {"570 twips above the underline", 1000, 2100 - 570, true},
      {"100 twips below", 1000, 2200, true},
      {"one twip left", 599, 2100, false},
      {"one twip right", 3601, 2100, false},
      {"571 above", 1000, 2100 - 571, false},
      {"101 below", 1000, 2201, false},
  };
  for (const Case& c : cases) {
    q->onSkinButton(8);
    q->Combo4_Click();  // back on aya 1 of the page
    pressPage(*q, c.x, c.y);
    EXPECT_EQ(current(*q) == nas() + " 2", c.hits) << c.what;
  }
}

TEST_F(ReaderScreenTest, OverlappingBandsGoToTheFirstRowInStoredOrder) {
  auto q = open();
  q->onSkinButton(5);  // aya 2 current
  pressPage(*q, 1000, 3000);  // aya 1's third segment and aya 2's only one
  EXPECT_EQ(current(*q), nabaa() + " 1");
}

TEST_F(ReaderScreenTest, AClickOnAnAyaRecitesItAndTheMarginChangesNothing) {
  auto q = open();
  pressPage(*q, 1000, 3000);  // on aya 1 (its third segment)
  ASSERT_EQ(current(*q), nabaa() + " 1");
  EXPECT_EQ(q->MM.playState(), State::Playing);
  EXPECT_TRUE(q->MM.fileName().endsWith("/a.wav"));
  EXPECT_TRUE(q->timer1Enabled());

  pressPage(*q, 5000, 7500);                    // the margin
  pressPage(*q, 1000, 3000, Qt::RightButton);   // the right button
  EXPECT_EQ(current(*q), nabaa() + " 1");
  EXPECT_EQ(q->MM.playState(), State::Playing);  // the recitation goes on
  EXPECT_TRUE(q->timer1Enabled());
}

TEST_F(ReaderScreenTest, AClickOnAnotherSurahOfThePageRefillsTheAyaSelector) {
  auto q = open();
  q->onSkinButton(5);
  q->onSkinButton(5);  // aya 3 of the first surah, page 583
  ASSERT_EQ(q->Combo2->listCount(), 3);
  pressPage(*q, 2500, 1200 + 900);  // aya 2 of the second surah (row 1)
  EXPECT_EQ(current(*q), naziat() + " 2");
  EXPECT_EQ(q->Combo1->text(), naziat());
  EXPECT_EQ(q->Combo2->listCount(), 12);
  EXPECT_EQ(q->Combo2->text(), QString("2"));
  EXPECT_EQ(q->Combo4->text(), QString("583"));  // the page selector is not touched
}

TEST_F(ReaderScreenTest, MarkersFollowTheSegmentsAndDoLinesAloneKeepsStaleOnes) {
  auto q = open();
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1, 2, 3}));
  q->QrnCursor.moveNext();  // aya 2: one segment
  q->do_lines();
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1, 2, 3}));  // 2 and 3 are stale
  q->defaultlines();
  q->do_lines();
  EXPECT_EQ(visibleMarkers(*q), (std::vector<int>{1}));
}

TEST_F(ReaderScreenTest, TheRecitationFollowsWithinAFileWithoutTouchingThePlayer) {
  auto q = open();
  q->onSkinButton(10);  // play aya 1
  ASSERT_EQ(q->MM.playState(), State::Playing);
  double last = 0;
  bool wentBack = false;
  runUntil(3000, [&] {
    const double p = q->MM.currentPosition().value_or(0);
    if (p + 0.02 < last) wentBack = true;
    last = p;
    return current(*q) == nabaa() + " 3";
  });
  EXPECT_EQ(current(*q), nabaa() + " 3");
  EXPECT_FALSE(wentBack);  // one file played on: never sought back
  EXPECT_EQ(q->Combo2->text(), QString("3"));
  EXPECT_EQ(q->Combo4->text(), QString("583"));  // the page turned by itself
  EXPECT_TRUE(sameColour(shownPageColour(*q), pageColour(583)));
  EXPECT_EQ(tempFiles(), QStringList{"583.jpg"});
}

TEST_F(ReaderScreenTest, AtASurahEndTheFileChangesAndTheAyaListIsRefilled) {
  auto q = open();
  q->onSkinButton(5);
  q->onSkinButton(5);
  q->onSkinButton(10);  // the last aya of the first surah
  runUntil(3000, [&] { return current(*q) == naziat() + " 1"; });
  ASSERT_EQ(current(*q), naziat() + " 1");
  EXPECT_EQ(q->Combo1->text(), naziat());
  EXPECT_EQ(q->Combo2->listCount(), 12);
  EXPECT_EQ(q->Combo2->text(), QString("1"));
  testing_support::pump(60);
  EXPECT_TRUE(q->MM.fileName().endsWith("/b.wav"));
  EXPECT_EQ(q->MM.playState(), State::Playing);
  EXPECT_NEAR(q->MM.currentPosition().value_or(-1), kGap + 0.06, 0.06);
  EXPECT_TRUE(q->timer1Enabled());
}

TEST_F(ReaderScreenTest, TheLastAyaOfTheTableLeadsBackToTheFirst) {
  auto q = open();
  q->Combo1->setText(nas());
  q->Combo1_Click();
  q->Combo2->setText("6");
  q->Combo2_Click();
  ASSERT_EQ(current(*q), nas() + " 6");
  q->onSkinButton(10);
  runUntil(3000, [&] { return current(*q) == nabaa() + " 1"; });
  EXPECT_EQ(current(*q), nabaa() + " 1");
  EXPECT_EQ(q->Combo4->text(), QString("582"));
  testing_support::pump(60);
  EXPECT_TRUE(q->MM.fileName().endsWith("/a.wav"));
  EXPECT_EQ(q->MM.playState(), State::Playing);
}

TEST_F(ReaderScreenTest, AnEmptyEndPositionEndsTheAyaAtOnce) {
  auto rows = ayas;
  rows[0].end = 0;  // read back as 0 through the bound text
  writeDatabase(rows, "QLV_5813");
  auto q = open();
  q->onSkinButton(10);
  runUntil(300, [&] { return current(*q) != nabaa() + " 1"; });
  EXPECT_EQ(current(*q), nabaa() + " 2");
}

TEST_F(ReaderScreenTest, PauseResumeAndStop) {
  auto q = open();
  q->onSkinButton(9);  // before anything was played: nothing
  EXPECT_FALSE(q->timer1Enabled());
  EXPECT_EQ(q->MM.playState(), State::Closed);

  q->onSkinButton(10);
  testing_support::pump(100);
  q->onSkinButton(9);
  EXPECT_EQ(q->MM.playState(), State::Paused);
  EXPECT_FALSE(q->timer1Enabled());
  const double paused = q->MM.currentPosition().value_or(-1);
  testing_support::pump(200);
  EXPECT_NEAR(q->MM.currentPosition().value_or(-1), paused, 0.005);
  q->onSkinButton(9);
  EXPECT_EQ(q->MM.playState(), State::Playing);
  EXPECT_TRUE(q->timer1Enabled());
  testing_support::pump(60);
  EXPECT_GT(q->MM.currentPosition().value_or(-1), paused);

  q->onSkinButton(8);
  EXPECT_EQ(q->MM.playState(), State::Stopped);
  EXPECT_FALSE(q->timer1Enabled());
  q->onSkinButton(9);  // after the stop: the player is told to pause, the monitor runs
  EXPECT_TRUE(q->timer1Enabled());
  q->onSkinButton(9);
  EXPECT_FALSE(q->timer1Enabled());
}

TEST_F(ReaderScreenTest, StepsAtTheEndsOfThePart) {
  auto q = open();
  q->onSkinButton(10);
  q->onSkinButton(4);  // previous aya on aya 1 of the first surah: nothing, not even a stop
  EXPECT_EQ(q->MM.playState(), State::Playing);
  EXPECT_EQ(current(*q), nabaa() + " 1");

  q->onSkinButton(2);  // previous surah on the first: the message, after the stop
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8("السور السابقة غير متاحة"));
  EXPECT_EQ(boxes.shown()[0].title, QString("Zumirel"));
  EXPECT_EQ(boxes.shown()[0].icon, zumirel::platform::MsgIcon::None);
  EXPECT_EQ(q->MM.playState(), State::Stopped);
  EXPECT_EQ(current(*q), nabaa() + " 1");

  q->onSkinButton(10);
  q->onSkinButton(17);  // previous page on 582: stops, stays
  EXPECT_EQ(q->MM.playState(), State::Stopped);
  EXPECT_EQ(q->Combo4->text(), QString("582"));

  q->Combo1->setText(nas());
  q->Combo1_Click();
  q->Combo2->setText("6");
  q->Combo2_Click();
  q->onSkinButton(10);
  q->onSkinButton(5);  // next aya on the last aya of the part: nothing
  EXPECT_EQ(q->MM.playState(), State::Playing);
  EXPECT_EQ(current(*q), nas() + " 6");
  q->onSkinButton(3);  // next surah on the last
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, QString::fromUtf8("لا يوجد سورة تالية"));
  EXPECT_EQ(current(*q), nas() + " 6");

  q->Combo4->setText("604");
  q->onSkinButton(10);
  q->onSkinButton(18);  // next page on 604: stops, stays
  EXPECT_EQ(q->MM.playState(), State::Stopped);
  EXPECT_EQ(q->Combo4->text(), QString("604"));
}

TEST_F(ReaderScreenTest, StepsAcrossSurahsRefillTheAyaSelector) {
  auto q = open();
  q->onSkinButton(3);  // next surah
  EXPECT_EQ(current(*q), naziat() + " 1");
  EXPECT_EQ(q->Combo2->listCount(), 12);
  q->onSkinButton(4);  // previous aya: into the surah before, showing its last number
  EXPECT_EQ(current(*q), nabaa() + " 3");
  EXPECT_EQ(q->Combo1->text(), nabaa());
  EXPECT_EQ(q->Combo2->listCount(), 3);
  EXPECT_EQ(q->Combo2->text(), QString("3"));
  q->onSkinButton(5);  // next aya: into the next surah, showing 1
  EXPECT_EQ(current(*q), naziat() + " 1");
  EXPECT_EQ(q->Combo2->listCount(), 12);
  EXPECT_EQ(q->Combo2->text(), QString("1"));
  q->onSkinButton(2);  // previous surah: its first aya
  EXPECT_EQ(current(*q), nabaa() + " 1");
  q->onSkinButton(18);  // next page
  EXPECT_EQ(q->Combo4->text(), QString("583"));
  EXPECT_EQ(current(*q), nabaa() + " 3");
}

TEST_F(ReaderScreenTest, TypedSurahAndAyaAreConfirmedWithEnter) {
  auto q = open();
  q->show();
  QLineEdit* surah = q->Combo1->lineEdit();
  surah->clear();
  surah->setFocus();
  Type(surah, naziat());
  Type(surah, "7");  // digits are discarded in the surah selector
  EXPECT_EQ(q->Combo1->text(), naziat());
  QTest::keyClick(surah, Qt::Key_Return);
  EXPECT_EQ(current(*q), naziat() + " 1");

  QLineEdit* aya = q->Combo2->lineEdit();
  aya->clear();
  Type(aya, "1x2");  // only digits are typed here
  EXPECT_EQ(q->Combo2->text(), QString("12"));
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
  q->onSkinButton(12);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("آية 1 من النبإ"));
  q->txt_tash.clear();
  q->onSkinButton(12);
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
  q->onSkinButton(11);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8("هل تريد طباعة الآية ؟"));
  EXPECT_EQ(boxes.shown()[0].buttons, zumirel::platform::MsgButtons::YesNo);
  EXPECT_EQ(boxes.shown()[0].icon, zumirel::platform::MsgIcon::Question);
  EXPECT_FALSE(QFile::exists(pdf));
  boxes.setAnswer(zumirel::platform::MsgAnswer::Yes);
  q->onSkinButton(11);
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(20000));
  // The PDF's text comes back in presentation forms: compare the letters.
  const QString printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  for (const QString& word : QString::fromUtf8("آية 1 من النبإ").split(' '))
    EXPECT_TRUE(printed.contains(word)) << printed;
  // no printer at all: after the question nothing is printed and nothing is said
  zumirel::platform::setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
  q->onSkinButton(11);
  EXPECT_EQ(boxes.shown().size(), 3u);
  zumirel::platform::setPrinterFactory({});
}

TEST_F(ReaderScreenTest, HomeRemovesThePageExtractedForTheLastMove) {
  struct Case {
    const char* what;
    int steps;                // next-aya steps before home
    QStringList leftBehind;   // what stays in the temporary folder
  } cases[] = {
      {"a move within the page", 1, {}},
      // after a move onto a new page the file named is the page left, already removed
      {"a move onto another page", 2, {"583.jpg"}},
  };
  for (const Case& c : cases) {
    for (const QString& f : tempFiles()) QFile::remove(folders.temp + f);
    auto* q = new QuranReader(folders);
    zumirel::showScreen(q);
    for (int i = 0; i < c.steps; ++i) q->onSkinButton(5);
    q->onSkinButton(10);
    q->onSkinButton(13);  // home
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
  q->onSkinButton(3);
  q->onSkinButton(10);
  q->onSkinButton(13);
  testing_support::pump();
  ASSERT_EQ(screensOf<zumirel::MainMenu>().size(), 1u);
  QuranReader::openFrom(*screensOf<zumirel::MainMenu>()[0]);
  testing_support::pump();
  auto readers = screensOf<QuranReader>();
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_EQ(readers[0]->Combo1->text(), nabaa());
  EXPECT_EQ(readers[0]->Combo2->text(), QString("1"));
  EXPECT_EQ(readers[0]->Combo4->text(), QString("582"));
  EXPECT_EQ(readers[0]->MM.playState(), State::Closed);
  EXPECT_FALSE(readers[0]->timer1Enabled());
  readers[0]->onSkinButton(15);  // exit: the program ends without the clean-up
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
