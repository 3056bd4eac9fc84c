// The reader's toolbar and its page clicks.
#include "platform/msgbox.h"
#include "platform/printing.h"
#include "reader/quran_reader.h"
#include "shell/folders.h"
#include "shell/navigation.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zumirel {

void QuranReader::onSkinButton(int index) {
  switch (index) {
    case 2: previousSurah(); return;
    case 3: nextSurah(); return;
    case 4: previousAya(); return;
    case 5: nextAya(); return;
    case 8:
      MM.stop();
      setTimer1Enabled(false);
      return;
    case 9: pauseOrResume(); return;
    case 10: startRecitation(); return;
    case 11: printAya(); return;
    case 12: copyAya(); return;
    case 13: goHome(this); return;
    case 14: minimizeScreen(this); return;
    case 15: exitProgram(); return;
    case 17: previousPage(); return;
    case 18: nextPage(); return;
    default: return;  // 0, 1, 6, 7 are switched off; 16 and 19 on do nothing
  }
}

void QuranReader::printAya() {
  if (platform::msgBox(QStringLiteral("هل تريد طباعة الآية ؟"), kProductTitle, platform::MsgButtons::YesNo,
                       platform::MsgIcon::Question) != platform::MsgAnswer::Yes)
    return;
  platform::printLines({QString(), QString(), txt_tash});
}

void QuranReader::copyAya() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  if (!txt_tash.isEmpty()) clipboard->setText(txt_tash);
}

void QuranReader::pic_moshaf_MouseDown(Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton || !QuranDb.qrn) return;
  const platform::Table& qrn = *QuranDb.qrn;
  const std::vector<size_t> rows = reader::PageRows(qrn, QrnCursor.Field(QStringLiteral("pic")).text());
  for (size_t row : rows) {
    for (int k = 1; k <= 15; ++k) {
      const QString n = QStringLiteral("rect") + QString::number(k);
      const platform::Value top = qrn.value(row, n + QStringLiteral("_top"));
      const platform::Value left = qrn.value(row, n + QStringLiteral("_left"));
      const platform::Value width = qrn.value(row, n + QStringLiteral("_width"));
      if (top.isNull() || left.isNull() || width.isNull() || top.text().trimmed().isEmpty()) continue;
      const double t = top.number(), l = left.number(), w = width.number();
      if (!(l <= x && l + w >= x && t - 570 <= y && t + 100 >= y)) continue;

      // The hit decides: this aya becomes current and is recited.
      const platform::Value soura = qrn.value(row, QStringLiteral("soura"));
      const platform::Value aya = qrn.value(row, QStringLiteral("aya"));
      ExtractedPageFile = QrnCursor.Field(QStringLiteral("pic")).text() + QStringLiteral(".jpg");
      PageChanged = false;
      searchBoth({{QStringLiteral("aya"), aya}, {QStringLiteral("soura"), soura}});
      setPictureTop(QrnCursor.Field(QStringLiteral("qpic_pos")).text());
      fill_aya_pic_clk();
      Combo1->setText(soura.text());
      Combo2->setText(aya.text());
      defaultlines();
      do_lines();
      file_pic_clck();
      return;
    }
  }
}

}  // namespace zumirel
