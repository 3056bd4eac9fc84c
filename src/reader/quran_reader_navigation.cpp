// Moving the reader: the surah, aya and page selectors and the step commands. The model
// makes each move; the screen then brings the page, the markers, the selectors and the
// recitation file up to date. The selectors can be typed into: a move asked for through
// them starts from what they show.
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "reader/quran_reader.h"
#include "reader/surah_names.h"
#include "shell/folders.h"

namespace zumirel {

namespace {

using reader::Step;

// An aya number typed or listed; none when the text is no whole number.
std::optional<int> ayaNumber(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// A page number typed or listed; none unless the text is the number as it is written.
std::optional<int> pageNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  const int n = trimmed.toInt(&ok);
  return ok && QString::number(n) == trimmed ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

void QuranReader::chooseSurah() {
  if (surahSelector->text().isEmpty()) return;
  stopRecitation();
  model_.moveToSurah(surahSelector->text());
  showCurrentPageInSelector();
  hideLineMarkers();
  if (!showTurnedPage()) return;
  placePageTop();
  takeRecitationFile();
  showLineMarkers();
  refillAyaSelectorFromFirst();
}

void QuranReader::chooseAya() {
  if (ayaSelector->text().isEmpty()) return;
  // While the recitation turns the pages, a choice right after a page turn does not stop it.
  if (!(model_.lastChanges().testFlag(reader::Change::Page) &&
        recitation.playState() == platform::RecitationPlayer::PlayState::Playing))
    stopRecitation();
  model_.moveToAya(surahSelector->text(), ayaNumber(ayaSelector->text()));
  showCurrentPageInSelector();
  takeRecitationFile();
  hideLineMarkers();
  if (!showTurnedPage()) return;
  placePageTop();
  showLineMarkers();
}

void QuranReader::choosePage() {
  if (pageSelector->text().isEmpty()) return;
  stopRecitation();
  showChosenPage();
}

void QuranReader::showChosenPage() {
  model_.moveToPage(pageNumber(pageSelector->text()));
  hideLineMarkers();
  if (!showTurnedPage()) return;
  placePageTop();
  showLineMarkers();
  surahSelector->setText(reader::shownSurahName(model_.surah()));
  refillAyaSelector();
  ayaSelector->setText(QString::number(model_.aya()));
  takeRecitationFile();
}

void QuranReader::refillAyaSelectorFromFirst() {
  refillAyaSelector();
  ayaSelector->selectIndex(0);
}

void QuranReader::refillAyaSelectorShowingCount() {
  const int count = model_.ayaCountOf(model_.surah().trimmed(), true);
  listAyas(count);
  ayaSelector->setText(QString::number(count));
}

void QuranReader::refillAyaSelector() { listAyas(model_.ayaCountOf(model_.surah())); }

void QuranReader::stepAya(Step step) {
  if (!model_.stepAya(step)) return;
  if (model_.soundFileChanged()) {
    refillAyaSelectorShowingCount();
    model_.soundFileTaken();
  }
  hideLineMarkers();
  if (!showTurnedPage()) return;
  placePageTop();
  showLineMarkers();
  showCurrentAyaInSelectors();
  takeRecitationFile();
}

void QuranReader::previousAya() {
  if (shownSurahIs(0) && ayaSelector->text() == QLatin1String("1")) return;
  if (!model_.canStep(Step::Previous)) return;
  stopRecitation();
  stepAya(Step::Previous);
  showCurrentPageInSelector();
}

void QuranReader::nextAya() {
  if (shownSurahIs(reader::surahNames().size() - 1) && ayaSelector->text() == QString::number(reader::kLastAyaOfPart))
    return;
  if (!model_.canStep(Step::Next)) return;
  stopRecitation();
  stepAya(Step::Next);
  showCurrentPageInSelector();
}

void QuranReader::previousSurah() { stepSurah(Step::Previous); }

void QuranReader::nextSurah() { stepSurah(Step::Next); }

void QuranReader::stepSurah(Step step) {
  const bool forward = step == Step::Next;
  stopRecitation();
  if (shownSurahIs(forward ? reader::surahNames().size() - 1 : 0)) {
    platform::msgBox(forward ? QStringLiteral("لا يوجد سورة تالية") : QStringLiteral("السور السابقة غير متاحة"),
                     kProductTitle);
    return;
  }
  hideLineMarkers();
  if (!model_.stepSurah(surahSelector->text(), step)) {
    showLineMarkers();
    return;
  }
  if (!showTurnedPage()) return;
  placePageTop();
  surahSelector->setText(reader::shownSurahName(model_.surah()));
  showCurrentPageInSelector();
  showLineMarkers();
  refillAyaSelectorFromFirst();
  takeRecitationFile();
}

void QuranReader::previousPage() { turnPage(Step::Previous); }

void QuranReader::nextPage() { turnPage(Step::Next); }

void QuranReader::turnPage(Step step) {
  stopRecitation();
  if (const std::optional<qint64> page =
          reader::ReaderModel::pageBeside(platform::leadingNumber(pageSelector->text()), step)) {
    pageSelector->setText(QString::number(*page));
    showChosenPage();  // the recitation is stopped already
  }
}

}  // namespace zumirel
