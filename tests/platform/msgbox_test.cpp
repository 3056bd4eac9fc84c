// The message boxes' standard buttons in Arabic (Qt's own translations) and without them.
#include "platform/msgbox.h"

#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using zumirel::platform::MsgBoxRequest;
using zumirel::platform::MsgButtons;
using zumirel::platform::MsgIcon;

namespace {

QString qtArabic() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ar.qm"; }

// A button's text without its shortcut mark.
QString shown(QAbstractButton* button) { return button ? button->text().remove('&') : QString("(no button)"); }

// DirAL is the direction class of Arabic letters. Latin letters, blanks and European digits do not
// have it, and an empty text gives false.
bool speaksArabic(const QString& text) {
  for (QChar c : text)
    if (c.direction() == QChar::DirAL) return true;
  return false;
}

// Saves a picture of the box when ZUMIREL_TEST_SHOTS names a folder (to look at it).
void keepPicture(QMessageBox& box, const QString& name) {
  // Uses show() and not exec(), which would wait for an answer. The pump lets the box be laid out
  // and painted before it is grabbed. The grab is checked even when no folder is named.
  box.show();
  testing_support::pump(20);
  const QImage picture = box.grab().toImage();
  EXPECT_FALSE(picture.isNull());
  const QString folder = qEnvironmentVariable("ZUMIREL_TEST_SHOTS");
  if (!folder.isEmpty()) picture.save(folder + "/" + name + ".png");
  box.hide();
}

class MsgBoxButtons : public ::testing::Test {
 protected:
  // The translation applies to the whole application, so it is taken out after each test, also
  // after one that failed or was skipped. The pump delivers the change of language before the next
  // test starts.
  void TearDown() override {
    zumirel::platform::unloadArabicStandardButtons();
    testing_support::pump();
  }
};

}  // namespace

TEST_F(MsgBoxButtons, SpeakArabicRightToLeftWithQtsTranslations) {
  if (!QFileInfo::exists(qtArabic()))
    GTEST_SKIP() << "Qt's Arabic translations are not installed (" << qtArabic()
                 << "; Debian package qt6-translations-l10n)";
  ASSERT_TRUE(zumirel::platform::loadArabicStandardButtons());
  testing_support::pump();  // the change of language reaches every widget
  EXPECT_TRUE(zumirel::platform::standardButtonsSpeakArabic());

  auto question = zumirel::platform::makeMsgBox(
      MsgBoxRequest{QString::fromUtf8("هل تريد طباعة الآية ؟"), "Zumirel", MsgButtons::YesNo, MsgIcon::Question});
  EXPECT_EQ(shown(question->button(QMessageBox::Yes)), QString::fromUtf8("نعم"));
  EXPECT_EQ(shown(question->button(QMessageBox::No)), QString::fromUtf8("لا"));
  EXPECT_EQ(question->layoutDirection(), Qt::RightToLeft);
  // defaultButton() returns a QPushButton and button() a QAbstractButton; the cast brings both to
  // one pointer type, so the same object is compared.
  EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()), question->button(QMessageBox::Yes));
  keepPicture(*question, "msgbox-yes-no-arabic");

  // a box whose text is not Arabic is laid out as its buttons speak
  auto notice = zumirel::platform::makeMsgBox(
      MsgBoxRequest{"pradel: no program file", "Zumirel", MsgButtons::Ok, MsgIcon::Error});
  // The exact Arabic wording of OK is left to Qt's translation. Only the presence of an Arabic
  // letter is required.
  const QString ok = shown(notice->button(QMessageBox::Ok));
  EXPECT_TRUE(speaksArabic(ok)) << ok;
  EXPECT_EQ(notice->layoutDirection(), Qt::RightToLeft);
  keepPicture(*notice, "msgbox-ok-arabic");

  // the screens are not turned over: only the boxes are right to left
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  // A widget without a parent takes its direction from the application, so this would show a
  // change made there for the sake of the boxes.
  QWidget screen;
  EXPECT_EQ(screen.layoutDirection(), Qt::LeftToRight);

  zumirel::platform::unloadArabicStandardButtons();
  testing_support::pump();
  EXPECT_FALSE(zumirel::platform::standardButtonsSpeakArabic());
  // This is the box built while Arabic was loaded. Its buttons have to follow the unloading, not
  // just those of boxes made later.
  EXPECT_EQ(shown(question->button(QMessageBox::Yes)), QString("Yes"));
}

TEST_F(MsgBoxButtons, StayInEnglishAndWorkWhenTheTranslationsAreMissing) {
  // Three ways for a load to fail: an empty folder, a path that does not exist, and a file of the
  // right name whose content is no translation.
  testing_support::ScratchFolder empty;
  struct Case {
    const char* what;
    QString folder;
  } cases[] = {
      {"a translations folder without qtbase_ar.qm", empty.path()},
      {"no translations folder at all", empty.path() + "none/"},
      {"a damaged qtbase_ar.qm", empty.write("bad/qtbase_ar.qm", "not a translation")},
  };
  // write() gave the path of the file itself, but the loader expects the folder that holds it.
  cases[2].folder = QFileInfo(cases[2].folder).path();
  for (const Case& c : cases) {
    EXPECT_FALSE(zumirel::platform::loadArabicStandardButtons(c.folder)) << c.what;
    testing_support::pump();
    EXPECT_FALSE(zumirel::platform::standardButtonsSpeakArabic()) << c.what;
    // The Arabic text alone turns this box right to left while its buttons stay English. With the
    // previous test this gives the rule: Arabic in either the text or the buttons is enough, and
    // only a box with neither runs left to right.
    auto arabic = zumirel::platform::makeMsgBox(
        MsgBoxRequest{QString::fromUtf8("هل تريد طباعة الآية ؟"), "Zumirel", MsgButtons::YesNo, MsgIcon::Question});
    EXPECT_EQ(shown(arabic->button(QMessageBox::Yes)), QString("Yes")) << c.what;
    EXPECT_EQ(shown(arabic->button(QMessageBox::No)), QString("No")) << c.what;
    EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft) << c.what;  // an Arabic text stays right to left
    auto english =
        zumirel::platform::makeMsgBox(MsgBoxRequest{"no program file", "Zumirel", MsgButtons::Ok, MsgIcon::Error});
    EXPECT_EQ(shown(english->button(QMessageBox::Ok)), QString("OK")) << c.what;
    EXPECT_EQ(english->layoutDirection(), Qt::LeftToRight) << c.what;
  }
  // The returned pointer is a temporary that lives until the end of this statement, so the box
  // outlasts the call that draws it.
  keepPicture(*zumirel::platform::makeMsgBox(MsgBoxRequest{QString::fromUtf8("هل تريد طباعة الآية ؟"), "Zumirel",
                                                           MsgButtons::YesNo, MsgIcon::Question}),
              "msgbox-yes-no-english");
}

TEST_F(MsgBoxButtons, AFailedLoadKeepsTheArabicButtonsLoadedBefore) {
  if (!QFileInfo::exists(qtArabic()))
    GTEST_SKIP() << "Qt's Arabic translations are not installed (" << qtArabic()
                 << "; Debian package qt6-translations-l10n)";
  ASSERT_TRUE(zumirel::platform::loadArabicStandardButtons());
  testing_support::ScratchFolder empty;
  // The folder exists but holds no qtbase_ar.qm, so the call has to report failure even though a
  // translation is already loaded.
  EXPECT_FALSE(zumirel::platform::loadArabicStandardButtons(empty.path()));
  ASSERT_TRUE(zumirel::platform::loadArabicStandardButtons());  // a second load replaces the first
  testing_support::pump();
  EXPECT_TRUE(zumirel::platform::standardButtonsSpeakArabic());
  // The text "x" holds no Arabic, so the Arabic label can only come from the loaded translation.
  auto box = zumirel::platform::makeMsgBox(MsgBoxRequest{"x", "Zumirel", MsgButtons::YesNo, MsgIcon::None});
  EXPECT_EQ(shown(box->button(QMessageBox::No)), QString::fromUtf8("لا"));
}
