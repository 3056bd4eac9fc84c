// Moving the reader: the surah, aya and page selectors and the step commands. Every move
// applies the same search or step to both cursors over qrn, so that they stand on the
// same aya, then brings the page, the markers and the recitation file up to date.
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"

namespace zumirel {

namespace {

using platform::Value;

// An aya number typed or listed as text, compared as a number.
Value ayaNumber(const QString& text) {
  bool ok = false;
  const qlonglong n = text.trimmed().toLongLong(&ok);
  return ok ? Value::Integer(n) : Value::Text(text);
}

}  // namespace

void QuranReader::Combo1_Click() {
  if (Combo1->text().isEmpty()) return;
  stopRecitation();
  rememberPage();
  searchBoth({{QStringLiteral("soura"), Value::Text(Combo1->text().trimmed())}, {QStringLiteral("aya"), Value::Integer(1)}});
  Combo4->setText(QrnCursor.Field(QStringLiteral("pic")).text());
  defaultlines();
  get_pic();
  setPictureTop(Labtop);
  file_name();
  do_lines();
  fill_aya();
}

void QuranReader::Combo2_Click() {
  if (Combo2->text().isEmpty()) return;
  if (!(PageChanged && MM.playState() == platform::RecitationPlayer::PlayState::Playing)) stopRecitation();
  rememberPage();
  searchBoth({{QStringLiteral("aya"), ayaNumber(Combo2->text())}, {QStringLiteral("soura"), Value::Text(Combo1->text())}});
  Combo4->setText(QrnCursor.Field(QStringLiteral("pic")).text());
  file_name();
  defaultlines();
  get_pic();
  setPictureTop(Labtop);
  do_lines();
}

void QuranReader::Combo4_Click() {
  if (Combo4->text().isEmpty()) return;
  stopRecitation();
  rememberPage();
  searchBoth({{QStringLiteral("pic"), Value::Text(Combo4->text().trimmed())}});
  defaultlines();
  get_pic();
  setPictureTop(Labtop);
  do_lines();
  Combo1->setText(Text3);
  current_soura = Text3;
  Data2.findFirst({{QStringLiteral("soura"), Value::Text(current_soura)}});
  bindData2();
  fillAyaList(Labdata2);
  Combo2->setText(QrnCursor.Field(QStringLiteral("aya")).text());
  file_name();
}

void QuranReader::fill_aya() {
  current_soura = Text3;
  Data2.findFirst({{QStringLiteral("soura"), Value::Text(current_soura)}});
  bindData2();
  fillAyaList(Labdata2);
  Combo2->selectIndex(0);
}

void QuranReader::fill_aya_b() {
  current_soura = Text3.trimmed();
  Data2.findLast({{QStringLiteral("soura"), Value::Text(current_soura)}});
  bindData2();
  fillAyaList(Labdata2);
  Combo2->setText(Labdata2);
}

void QuranReader::fill_aya_pic_clk() {
  current_soura = Text3;
  Data2.findFirst({{QStringLiteral("soura"), Value::Text(current_soura)}});
  bindData2();
  fillAyaList(Labdata2);
}

void QuranReader::moveup() { stepRow(true); }

void QuranReader::movedown() { stepRow(false); }

void QuranReader::stepRow(bool forward) {
  const auto atEnd = [&] { return forward ? (Data1.eof() || QrnCursor.eof()) : (Data1.bof() || QrnCursor.bof()); };
  const auto step = [](reader::Cursor& c, bool on) { on ? c.moveNext() : c.movePrevious(); };
  if (atEnd()) return;
  rememberPage();
  step(Data1, forward);
  step(QrnCursor, forward);
  // A step past the first or last row has nothing to show: go back and end the command.
  if (atEnd()) {
    step(Data1, !forward);
    step(QrnCursor, !forward);
    return;
  }
  afterData1Move();
  if (SoundChanged) {
    fill_aya_b();
    SoundChanged = false;
  }
  defaultlines();
  get_pic();
  setPictureTop(Labtop);
  do_lines();
  Combo1->setText(Text3);
  Combo2->setText(Label5);
  file_name();
}

void QuranReader::previousAya() {
  if (Combo1->text() == surahNames().front() && Combo2->text() == QLatin1String("1")) return;
  if (Data1.bof() || QrnCursor.bof()) return;
  stopRecitation();
  movedown();
  Combo4->setText(QrnCursor.Field(QStringLiteral("pic")).text());
}

void QuranReader::nextAya() {
  if (Combo1->text() == surahNames().back() && Combo2->text() == QLatin1String("6")) return;
  if (Data1.eof() || QrnCursor.eof()) return;
  stopRecitation();
  moveup();
  Combo4->setText(QrnCursor.Field(QStringLiteral("pic")).text());
}

void QuranReader::previousSurah() { stepSurah(false); }

void QuranReader::nextSurah() { stepSurah(true); }

void QuranReader::stepSurah(bool forward) {
  stopRecitation();
  if (Combo1->text() == (forward ? surahNames().back() : surahNames().front())) {
    platform::msgBox(forward ? QStringLiteral("لا يوجد سورة تالية") : QStringLiteral("السور السابقة غير متاحة"),
                     kProductTitle);
    return;
  }
  defaultlines();
  current_soura = Combo1->text();
  rememberPage();
  // Forward, the first row of the next surah is this surah's last row, one on; back, the
  // last row of the surah before is this surah's first row, one back.
  const reader::Criteria thisSurah{{QStringLiteral("soura"), Value::Text(current_soura.trimmed())}};
  const auto find = [&](reader::Cursor& c) { return forward ? c.findLast(thisSurah) : c.findFirst(thisSurah); };
  if (!find(Data1) || !find(QrnCursor)) {
    afterData1Move();
    do_lines();
    return;
  }
  for (reader::Cursor* c : {&Data1, &QrnCursor}) {
    if (forward) {
      c->moveNext();
      if (c->eof()) c->moveLast();
    } else {
      c->movePrevious();
      if (c->bof()) c->moveFirst();
    }
  }
  afterData1Move();
  // Back, the reader goes on to the first aya of the surah before.
  if (!forward) searchBoth({{QStringLiteral("soura"), Value::Text(QrnCursor.Field(QStringLiteral("soura")).text())}});
  get_pic();
  setPictureTop(Labtop);
  Combo1->setText(Text3);
  Combo4->setText(QrnCursor.Field(QStringLiteral("pic")).text());
  do_lines();
  fill_aya();
  file_name();
}

void QuranReader::previousPage() {
  stopRecitation();
  const double page = platform::leadingNumber(Combo4->text());
  if (page > 582) {
    Combo4->setText(QString::number(qlonglong(page) - 1));
    Combo4_Click();
  }
}

void QuranReader::nextPage() {
  stopRecitation();
  const double page = platform::leadingNumber(Combo4->text());
  if (page < 604) {
    Combo4->setText(QString::number(qlonglong(page) + 1));
    Combo4_Click();
  }
}

}  // namespace zumirel
