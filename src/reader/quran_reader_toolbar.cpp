// The reader's toolbar and its page clicks.
#include "platform/msgbox.h"
#include "platform/printing.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"
#include "shell/navigation.h"
#include "shell/skins.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zumirel {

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
  platform::printLines({QString(), QString(), model_.ayaText()});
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
