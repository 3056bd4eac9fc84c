// The reader's toolbar and its page clicks.
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/printing.h"
#include "reader/quran_reader.h"
#include "reader/surah_names.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skins.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>

namespace zumirel {

namespace {

// The name of the PDF file of an aya: "Zumirel aya 78-1", by the surah's number (by its
// name when the part does not list it).
QString ayaFileName(const QString& surah, int aya) {
  const int index = reader::surahIndex(surah.trimmed());
  QString name = index >= 0 ? QString::number(reader::kFirstSurahNumber + index) : surah.trimmed();
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  return QStringLiteral("Zumirel aya %1-%2").arg(name).arg(aya);
}

// The printed aya's size: read from the paper at arm's length, as a printed mushaf is.
constexpr double kPrintedAyaPoints = 20;

// The aya on paper: in the Quran's font, that draws every mark of its text.
QFont printedAyaFont() {
  QFont font(platform::quranFontFamily());
  font.setPointSizeF(kPrintedAyaPoints);
  return font;
}

// A path shown in an Arabic message keeps its own left-to-right order.
QString leftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

}  // namespace

void QuranReader::onSkinButton(int index) {
  using skins::ReaderButton;
  switch (static_cast<ReaderButton>(index)) {
    case ReaderButton::PreviousSurah:
      previousSurah();
      return;
    case ReaderButton::NextSurah:
      nextSurah();
      return;
    case ReaderButton::PreviousAya:
      previousAya();
      return;
    case ReaderButton::NextAya:
      nextAya();
      return;
    case ReaderButton::Stop:
      stopRecitation();
      return;
    case ReaderButton::PauseOrResume:
      pauseOrResume();
      return;
    case ReaderButton::Recite:
      recite();
      return;
    case ReaderButton::Print:
      printAya();
      return;
    case ReaderButton::Copy:
      copyAya();
      return;
    case ReaderButton::Home:
      goHome(this);
      return;
    case ReaderButton::Minimize:
      minimizeScreen(this);
      return;
    case ReaderButton::Exit:
      exitProgram();
      return;
    case ReaderButton::PreviousPage:
      previousPage();
      return;
    case ReaderButton::NextPage:
      nextPage();
      return;
    case ReaderButton::Off0:
    case ReaderButton::Off1:
    case ReaderButton::Off6:
    case ReaderButton::Off7:  // switched off
    case ReaderButton::None16:
      return;
  }
  // the skin's buttons past the reader's do nothing
}

void QuranReader::printAya() {
  if (platform::msgBox(QStringLiteral("هل تريد طباعة الآية ؟"), kProductTitle, platform::MsgButtons::YesNo,
                       platform::MsgIcon::Question) != platform::MsgAnswer::Yes)
    return;
  const QStringList lines{QString(), QString(), model_.ayaText()};
  const platform::PrintOutcome printed = platform::printLines(lines, printedAyaFont());
  if (printed == platform::PrintOutcome::Printed) return;

  const QString offer =
      printed == platform::PrintOutcome::NoPrinter
          ? QStringLiteral("لا توجد طابعة على هذا الجهاز.\nهل تريد حفظ الآية ملفَّ PDF في مجلد المستندات؟")
          : QStringLiteral("تعذّرت طباعة الآية.\nهل تريد حفظها ملفَّ PDF في مجلد المستندات؟");
  if (platform::msgBox(offer, kProductTitle, platform::MsgButtons::YesNo, platform::MsgIcon::Warning) !=
      platform::MsgAnswer::Yes)
    return;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) {
    platform::msgBox(QStringLiteral("تعذّر حفظ الآية: لا يوجد مجلد للمستندات على هذا الجهاز."), kProductTitle,
                     platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return;
  }
  const QString saved =
      platform::savePdfIn(documents, ayaFileName(model_.surah(), model_.aya()), lines, printedAyaFont());
  if (saved.isEmpty()) {
    platform::msgBox(QStringLiteral("تعذّر حفظ الآية في مجلد المستندات:\n%1").arg(leftToRight(documents)), kProductTitle,
                     platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return;
  }
  platform::msgBox(QStringLiteral("حُفظت الآية في الملف:\n%1").arg(leftToRight(saved)), kProductTitle,
                   platform::MsgButtons::Ok, platform::MsgIcon::Information);
}

void QuranReader::copyAya() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  if (!model_.ayaText().isEmpty()) clipboard->setText(model_.ayaText());
}

void QuranReader::onPagePressed(Qt::MouseButton button, QPoint twips) {
  if (button != Qt::LeftButton || !model_.isOpen()) return;
  if (!model_.moveToAyaAt(twips)) return;
  placePageTop();
  refillAyaSelector();
  showCurrentAyaInSelectors();
  hideLineMarkers();
  showLineMarkers();
  reciteChosenAya();
}

}  // namespace zumirel
