#include "reader/quran_reader.h"

#include "platform/fonts.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/pointers.h"
#include "reader/pack/pack.h"
#include "reader/quran_db_open.h"
#include "shell/skins.h"
#include "shell/content_report.h"
#include "shell/folders.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/skin.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace zumirel {

namespace {

// Twips (15 to the pixel of the 800 x 600 layout) to design pixels.
int px(double twips) { return int(std::lround(std::clamp(twips, -1.0e7, 1.0e7) / 15.0)); }
QRect pxRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

const QColor kDarkRed(0xC0, 0, 0);

}  // namespace

PagePictureBox::PagePictureBox(QWidget* parent) : QWidget(parent) {
  setCursor(platform::pageHandPointer());
  setAttribute(Qt::WA_NoMousePropagation);
}

void PagePictureBox::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void PagePictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
  if (!picture_.isNull()) p.drawPixmap(0, 0, picture_);
}

void PagePictureBox::mousePressEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  emit mouseDown(e->button(), int(std::lround(at.x() * 15)), int(std::lround(at.y() * 15)));
}

void PagePictureBox::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

const QStringList& QuranReader::surahNames() {
  static const QStringList names = {
      "النبإ",    "النازعات", "عبس",     "التكوير", "الانفطار", "المطففين", "الانشقاق", "البروج",
      "الطارق",   "الأعلي",   "الغاشية", "الفجر",   "البلد",    "الشمس",    "الليل",    "الضحي",
      "الشرح",    "التين",    "العلق",   "القدر",   "البينة",   "الزلزلة",  "العاديات", "القارعة",
      "التكاثر",  "العصر",    "الهمزة",  "الفيل",   "قريش",     "الماعون",  "الكوثر",   "الكافرون",
      "النصر",    "المسد",    "الإخلاص", "الفلق",   "الناس"};
  return names;
}

QuranReader::QuranReader(const Folders& folders) : Screen(folders, QSize(800, 600), QColor(0x80, 0x80, 0x80)) {
  skinName = QLatin1String(skins::kReader.folder);
  placeFirstHoverButton(pxRect(10980, 3300, 525, 765));

  Picture1 = new QWidget(this);
  Picture1->setGeometry(pxRect(1065, 360, 5430, 8340));
  Picture1->setAutoFillBackground(true);
  QPalette grey = Picture1->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  Picture1->setPalette(grey);
  pic_moshaf = new PagePictureBox(Picture1);
  pic_moshaf->setGeometry(0, 0, px(5430), px(8340));
  connect(pic_moshaf, &PagePictureBox::mouseDown, this, &QuranReader::pic_moshaf_MouseDown);
  for (int k = 1; k <= 15; ++k) {
    Shape1[k] = new platform::OutlineShape(QColor(255, 0, 0), 2, pic_moshaf);
    Shape1[k]->hide();
  }

  const QFont selectorFont = platform::designFont(QStringLiteral("Simplified Arabic"), 12, true);
  auto makeCombo = [&](QRect place) {
    auto* c = new platform::ComboBox(this);
    c->setGeometry(place);
    c->setFont(selectorFont);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Text, kDarkRed);
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    c->setPalette(pal);
    return c;
  };
  Combo1 = makeCombo(pxRect(7620, 3255, 1410, 525));
  Combo4 = makeCombo(pxRect(7845, 4125, 975, 525));
  Combo2 = makeCombo(pxRect(7845, 5025, 975, 525));
  for (const QString& name : surahNames()) Combo1->addEntry(name);
  for (int page = 582; page <= 604; ++page) Combo4->addEntry(QString::number(page));
  Combo1->setText(surahNames().front());
  connect(Combo1, &platform::ComboBox::clicked, this, &QuranReader::Combo1_Click);
  connect(Combo2, &platform::ComboBox::clicked, this, &QuranReader::Combo2_Click);
  connect(Combo4, &platform::ComboBox::clicked, this, &QuranReader::Combo4_Click);
  Combo1->keyFilter = [this](int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Combo1_Click();
      return true;
    }
    return text.size() == 1 && text[0].isDigit();  // digits are discarded
  };
  Combo2->keyFilter = [this](int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Combo2_Click();
      return true;
    }
    if (key == Qt::Key_Backspace) return false;
    // only digits (and keys that type nothing, such as the arrows) pass
    return !text.isEmpty() && !(text.size() == 1 && text[0].isDigit());
  };

  const QFont labelFont = platform::designFont(QStringLiteral("Simplified Arabic"), 15.75, true);
  Label1 = platform::makeLabel(this, QStringLiteral("30"), labelFont, kDarkRed);
  Label1->setGeometry(pxRect(7620, 2550, 1410, 600));
  // The voice of the sample content is a timing track of tones, and says so.
  lb_karea = platform::makeLabel(this, QStringLiteral("نغمات توقيت تجريبية"), labelFont, kDarkRed);
  lb_karea->setGeometry(pxRect(7485, 1410, 2700, 600));
  platform::fitFontToWidth(lb_karea);

  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &QuranReader::Timer1_Timer);

  // Load, in this order.
  loadScreenSkin(*this);
  const QString database = folders.data + QStringLiteral("txt/dbqrn.mdb");
  QString why;
  QuranDb = reader::openQuranTables(database, reader::contentDatabasePassword(), &why);
  if (!QuranDb.qrn || !QuranDb.ayas) {
    platform::msgBox(QStringLiteral("لا يمكن فتح قاعدة بيانات القرآن.\nThe Quran content database cannot be opened:\n%1\n(%2)")
                         .arg(database, why),
                     kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;
  }
  QrnCursor = reader::Cursor(QuranDb.qrn);
  Data1 = reader::Cursor(QuranDb.qrn);
  afterData1Move();
  Data2 = reader::Cursor(QuranDb.ayas);
  bindData2();
  find_first_s_aya();
  if (pic_moshaf->picture().isNull()) {
    platform::msgBox(QStringLiteral("لا يمكن عرض الصفحة الأولى.\nThe first page cannot be shown:\n%1")
                         .arg(pagePackPath(lb_pic)),
                     kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;
  }
  pic_moshaf->move(0, pic_moshaf->y());
  SoundChanged = false;
  for (int i : {0, 1, 6, 7})
    if (skinButtons[i]) skinButtons[i]->setEnabled(false);
  loadedOk_ = true;
}

QuranReader::~QuranReader() {
  // Nothing may reach the screen's handlers while its controls are taken down.
  for (platform::ComboBox* c : {Combo1, Combo2, Combo4}) disconnect(c, nullptr, this, nullptr);
  Timer1.stop();
}

void QuranReader::openFrom(MainMenu& menu) {
  auto* reader = new QuranReader(menu.folders());
  if (!reader->loadedOk()) {
    delete reader;
    return;
  }
  openActivity(&menu, reader);
}

QString QuranReader::pagePackPath(const QString& page) const {
  return folders().data + QStringLiteral("m_pic/") + page + QStringLiteral(".jpg");
}

void QuranReader::afterData1Move() {
  auto text = [this](const char* column) { return Data1.Field(QLatin1String(column)).text(); };
  Text3 = text("soura");
  Label5 = text("aya");
  Labtop = text("qpic_pos");
  txt_tash = text("txt_tash");
  if (positionsBound_) {
    Text1 = text("pos_start_ZRQ_MO");
    Text2 = text("pos_end_ZRQ_MO");
  }
  const QString page = text("pic");
  if (page != lb_pic) {
    lb_pic = page;
    PageChanged = true;  // change handler of lb_pic
  }
  const QString sound = text("sound_ZRQ");
  if (sound != lb_sound) {
    lb_sound = sound;
    SoundChanged = true;  // change handler of lb_sound
  }
}

void QuranReader::bindData2() { Labdata2 = Data2.Field(QStringLiteral("aya_count")).text(); }

bool QuranReader::searchBoth(const reader::Criteria& criteria, bool last) {
  const bool found = last ? Data1.findLast(criteria) : Data1.findFirst(criteria);
  afterData1Move();
  if (last)
    QrnCursor.findLast(criteria);
  else
    QrnCursor.findFirst(criteria);
  return found;
}

void QuranReader::rememberPage() {
  PageChanged = false;
  ExtractedPageFile = QrnCursor.Field(QStringLiteral("pic")).text() + QStringLiteral(".jpg");
}

void QuranReader::setPictureTop(const QString& twips) { pic_moshaf->move(0, px(platform::leadingNumber(twips))); }

void QuranReader::fillAyaList(const QString& count) {
  Combo2->clearList();
  const double n = platform::leadingNumber(count);
  // No surah has more than 286 ayas; a damaged count is cut there.
  for (int i = 1; i <= std::min(n, 286.0); ++i) Combo2->addEntry(QString::number(i));
}

void QuranReader::find_first_s_aya() {
  const QString first = surahNames().front();
  Data2.findFirst({{QStringLiteral("soura"), platform::Value::Text(first)}});
  bindData2();
  fillAyaList(Labdata2);
  Combo2->selectIndex(0);
  rememberPage();
  searchBoth({{QStringLiteral("aya"), platform::Value::Integer(1)}, {QStringLiteral("soura"), platform::Value::Text(first)}});
  Combo4->setText(QrnCursor.Field(QStringLiteral("pic")).text());
  pic_moshaf->setPicture(pagePicture(lb_pic));
  setPictureTop(QrnCursor.Field(QStringLiteral("qpic_pos")).text());
  file_name();
  do_lines();
  Combo1->setText(first);
  Combo2->setText(QStringLiteral("1"));
}

void QuranReader::get_pic() {
  if (!PageChanged) return;
  if (platform::isPlainFileName(ExtractedPageFile)) QFile::remove(folders().temp + ExtractedPageFile);
  const QPixmap page = pagePicture(lb_pic);
  if (!page.isNull()) pic_moshaf->setPicture(page);
}

QPixmap QuranReader::pagePicture(const QString& page) {
  const QString picture = page + QStringLiteral(".jpg");
  if (!platform::isPlainFileName(picture)) return {};
  // No copy left from before stands in for a pack that cannot be unpacked now.
  QFile::remove(folders().temp + picture);
  const QString pack = pagePackPath(page);
  switch (reader::extractPackFile(pack, folders().temp)) {
    case reader::PackResult::Extracted: return loadContentPicture(folders().temp + picture, pack);
    case reader::PackResult::Invalid: reportContentFile(pack, QStringLiteral("not a valid page pack")); return {};
    case reader::PackResult::Failed: reportContentFile(pack, QStringLiteral("cannot be unpacked")); return {};
  }
  return {};
}

void QuranReader::do_lines() {
  for (int k = 1; k <= 15; ++k) {
    const QString n = QString::number(k);
    const platform::Value top = QrnCursor.Field(QStringLiteral("rect") + n + QStringLiteral("_top"));
    if (top.isNull() || top.text().trimmed().isEmpty()) continue;
    const double left = QrnCursor.Field(QStringLiteral("rect") + n + QStringLiteral("_left")).number();
    const double width = QrnCursor.Field(QStringLiteral("rect") + n + QStringLiteral("_width")).number();
    Shape1[k]->setGeometry(px(left), px(top.number()), std::max(1, px(width)), 2);
    Shape1[k]->show();
    Shape1[k]->raise();
  }
}

void QuranReader::defaultlines() {
  for (int k = 1; k <= 15; ++k) Shape1[k]->hide();
}

void QuranReader::onLeave() {
  Timer1.stop();
  timer1Enabled_ = false;
  MM.stop();
  if (platform::isPlainFileName(ExtractedPageFile)) QFile::remove(folders().temp + ExtractedPageFile);
}

}  // namespace zumirel
