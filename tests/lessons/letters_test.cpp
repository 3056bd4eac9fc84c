#include "lesson_fixture.h"
#include "lessons/letters/letters_lesson.h"

#include <QTest>

using zumirel::LettersLesson;

class LettersTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    makeContent(LettersLesson::contentFiles(), [](const QString& f) { return f.count('/') == 3 ? 2.0 : 0.4; });
  }
  QString played(const LettersLesson& s) const { return s.effects.fileName().mid(folders.data.size()); }
};

TEST_F(LettersTest, OpensOnLetterOneSilently) {
  LettersLesson s(shell, folders);
  EXPECT_EQ(s.letterFrame->geometry(), QRect(710, 48, 60, 60));
  EXPECT_TRUE(s.largeLetter->hasPicture());
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(s.panelNames[k]->hasPicture()) << k;
    EXPECT_TRUE(s.panelPositions[k]->hasPicture()) << k;
  }
  EXPECT_EQ(s.panelFrame->pos(), QPoint(566, 336));
  EXPECT_EQ(s.effects.fileName(), QString());
  EXPECT_FALSE(s.nextClickSilent);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(LettersTest, TheGridRunsRightToLeftInFourRowsOfSeven) {
  LettersLesson s(shell, folders);
  const int columns[7] = {710, 640, 570, 500, 430, 360, 290};
  const int rows[4] = {48, 118, 188, 258};
  for (int i = 0; i < 28; ++i) {
    ASSERT_NE(s.letterButtons[i], nullptr);
    EXPECT_EQ(s.letterButtons[i]->geometry(), QRect(columns[i % 7], rows[i / 7], 60, 60)) << "letter " << i + 1;
    EXPECT_TRUE(s.letterButtons[i]->isVisibleTo(&s));
  }
}

TEST_F(LettersTest, AClickShowsTheLetterAndSpeaksItEvenTheFirstOne) {
  LettersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.letterButtons[0], Qt::LeftButton);
  EXPECT_EQ(played(s), QString("snd/chars/1.wav"));
  EXPECT_FALSE(s.effects.isFinished());
  QTest::mouseClick(s.letterButtons[21], Qt::RightButton);  // letter 22, first of the last row
  EXPECT_EQ(played(s), QString("snd/chars/22.wav"));
  EXPECT_EQ(s.letterFrame->geometry(), QRect(710, 258, 60, 60));
}

TEST_F(LettersTest, ThePanelsFrameAndPlayTheWordsOfTheLetterPressedLast) {
  LettersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.letterButtons[4], Qt::LeftButton);
  QTest::mouseClick(s.panelNames[1], Qt::LeftButton);
  EXPECT_EQ(s.panelFrame->pos(), QPoint(336, 336));
  EXPECT_EQ(played(s), QString("snd/chars/2/5.wav"));

  // the position picture of panel 3 after the name picture of panel 1: left of panel 3,
  // the top it had
  s.panelFrame->move(566, 300);
  QTest::mouseClick(s.panelPositions[2], Qt::LeftButton);
  EXPECT_EQ(s.panelFrame->pos(), QPoint(105, 300));
  EXPECT_EQ(played(s), QString("snd/chars/3/5.wav"));

  // a click on a letter always brings the frame back to panel 1
  QTest::mouseClick(s.letterButtons[9], Qt::LeftButton);
  EXPECT_EQ(s.panelFrame->pos(), QPoint(566, 336));
}

TEST_F(LettersTest, ALetterClickCutsOffAPanelWordStillPlaying) {
  LettersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.letterButtons[2], Qt::LeftButton);
  QTest::mouseClick(s.panelNames[0], Qt::LeftButton);  // a 2 s word
  // a loaded machine may take a while to start the sound: wait until it is well under way
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.effects.position() > 0.2; }, 5000));
  ASSERT_FALSE(s.effects.isFinished());
  QTest::mouseClick(s.letterButtons[2], Qt::LeftButton);
  EXPECT_EQ(played(s), QString("snd/chars/3.wav"));
  testing_support::pump(100);
  EXPECT_LT(s.effects.position(), 0.3);  // the letter from its start, not the word going on
  // the 0.4 s letter ends well before the 1.8 s left of the word would have
  EXPECT_TRUE(QTest::qWaitFor([&] { return s.effects.isFinished(); }, 600 + int(testing_support::kSanitizerSlack * 1000)));
}

TEST_F(LettersTest, AMissingPictureIsNamedAndTheLessonGoesOn) {
  QFile::remove(dir.path() + "data/chars_large/3.bmp");
  QFile::remove(dir.path() + "data/snd/chars/3.wav");
  LettersLesson s(shell, folders);
  s.show();
  QTest::mouseClick(s.letterButtons[2], Qt::LeftButton);
  testing_support::pump();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(boxes.shown()[0].text.contains("chars_large/3.bmp"));
  EXPECT_FALSE(s.largeLetter->hasPicture());  // empty, not the letter before
  EXPECT_TRUE(s.effects.isFinished());        // the missing sound: silence, no message
  QTest::mouseClick(s.letterButtons[3], Qt::LeftButton);
  EXPECT_TRUE(s.largeLetter->hasPicture());
}
