#include "reader/quran_reader.h"

#include "platform/fonts.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/pointers.h"
#include "reader/pack/pack.h"
#include "reader/quran_db_open.h"
#include "reader/surah_names.h"
#include "reader/user_voices.h"
#include "reader/voice_chooser.h"
#include "reader/voice_name.h"
#include "shell/content_report.h"
#include "shell/folders.h"
#include "shell/main_menu.h"
#include "shell/navigation.h"
#include "shell/shell.h"
#include "shell/skin.h"
#include "shell/skin_files.h"
#include "shell/skins.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace zumirel {

namespace {

// Twips (15 to the pixel of the 800 x 600 layout) to design pixels.
int px(double twips) { return int(std::lround(std::clamp(twips, -1.0e7, 1.0e7) / 15.0)); }
QRect pxRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

const QColor kDarkRed(0xC0, 0, 0);

// The voice's label when the content names none: the sample content's voice is a timing
// track of tones, and says so.
constexpr char16_t kFixedVoiceText[] = u"نغمات توقيت تجريبية";
// A long voice name is drawn smaller, on one line down to 13 pixels (of the 800 x 600
// layout), then on two lines down to 9.
constexpr int kVoiceNameOneLineFloor = 13;
constexpr int kVoiceNameWrappedFloor = 9;

QString systemError(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

// Why no page can be shown at all: no private temporary folder could be had.
QString noTempFolderText(const QStringList& tried) {
  QString text = QStringLiteral(
      "لا يمكن عرض صفحات المصحف: تعذّر إنشاء مجلد مؤقت خاص.\n"
      "The pages cannot be shown: no private temporary folder could be made");
  if (tried.isEmpty()) return text + '.';
  text += QStringLiteral(" in:");
  for (const QString& folder : tried) text += QStringLiteral("\n") + folder;
  return text;
}

using PageFailure = QuranReader::PageFailure;

PageFailure unpackFailure(const QString& pack, const QString& tempFolder, reader::PackResult result,
                          const reader::PackFailure& failure) {
  if (result == reader::PackResult::Invalid) return {{}, pack + QStringLiteral("\n(not a valid page pack)")};
  if (failure.noRoom())
    return {QStringLiteral("القرص ممتلئ: لا مكان لصورة الصفحة في المجلد المؤقت."),
            QStringLiteral("The disk is full: there is no room for the page picture in\n%1").arg(tempFolder)};
  if (failure.writing)
    return {QStringLiteral("تعذّرت الكتابة في المجلد المؤقت."),
            QStringLiteral("The page picture cannot be written into\n%1\n(%2)")
                .arg(tempFolder, systemError(failure.error))};
  return {{}, pack + QStringLiteral("\n(cannot be read: %1)").arg(systemError(failure.error))};
}

// The one message about a page that cannot be shown: the Arabic lines, then the English.
QString pageMessage(const QString& arabicHeader, const QString& englishHeader, const PageFailure& failure) {
  const QString arabic = failure.arabic.isEmpty() ? arabicHeader : arabicHeader + '\n' + failure.arabic;
  return arabic + '\n' + englishHeader + '\n' + failure.english;
}

}  // namespace

PageView::PageView(QWidget* parent) : QWidget(parent) {
  setCursor(platform::pageHandPointer());
  setAttribute(Qt::WA_NoMousePropagation);
}

void PageView::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void PageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
  if (!picture_.isNull()) p.drawPixmap(0, 0, picture_);
}

void PageView::mousePressEvent(QMouseEvent* e) {
  const QPointF at = e->position();
  emit pressed(e->button(), QPoint(int(std::lround(at.x() * 15)), int(std::lround(at.y() * 15))));
}

void PageView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

QuranReader::QuranReader(Shell& shell, const Folders& folders) : QuranReader(shell, folders, Making::Now) {}

QuranReader::QuranReader(Shell& shell, const Folders& folders, Making making)
    : Screen(shell, folders, QSize(800, 600), QColor(0x80, 0x80, 0x80)),
      follower_(model_, playback_, ayaEndClock_, folders.data) {
  skinName = QLatin1String(skins::kReader.folder);
  // The skin is read while the screen is made; the background is decoded then too when the
  // reader opens at once (one made ahead decodes it as it opens, rather than keep its
  // pixels while the menu waits).
  if (making == Making::Now) decodeBackgroundAhead();
  skinFiles_ = std::async(std::launch::async, readSkinFiles, skinFolder(*this));
  placeFirstHoverButton(pxRect(10980, 3300, 525, 765));
  makePageView();
  makeSelectors();
  makeLabels();
  followRecitation();
  if (making == Making::Now) loadedOk_ = load();
}

void QuranReader::decodeBackgroundAhead() const {
  platform::decodeFileAhead(skinFolder(*this) + skins::kSkinBackground, QStringLiteral("reader skin"), 1);
}

bool QuranReader::open() {
  if (!skinFiles_.valid()) return loadedOk_;  // opened already
  decodeBackgroundAhead();
  loadedOk_ = load();
  return loadedOk_;
}

void QuranReader::makePageView() {
  pageFrame = new QWidget(this);
  pageFrame->setGeometry(pxRect(1065, 360, 5430, 8340));
  pageFrame->setAutoFillBackground(true);
  QPalette grey = pageFrame->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  pageFrame->setPalette(grey);
  pageView = new PageView(pageFrame);
  pageView->setGeometry(0, 0, px(5430), px(8340));
  connect(pageView, &PageView::pressed, this, &QuranReader::onPagePressed);
  for (platform::OutlineShape*& marker : lineMarkers) {
    marker = new platform::OutlineShape(QColor(255, 0, 0), 2, pageView);
    marker->hide();
  }
}

void QuranReader::makeSelectors() {
  const QFont selectorFont = platform::designFont(QStringLiteral("Simplified Arabic"), 12, true);
  auto makeSelector = [&](QRect place) {
    auto* c = new platform::ComboBox(this);
    c->setGeometry(place);
    c->setFont(selectorFont);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Text, kDarkRed);
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    c->setPalette(pal);
    // The pointer has left the toolbar for the list: no button stays lit behind it.
    connect(c, &platform::ComboBox::listShown, this, [this] { clearSkinHighlights(*this); });
    connect(c, &platform::ComboBox::listHidden, this, [this] { clearSkinHighlights(*this); });
    return c;
  };
  surahSelector = makeSelector(pxRect(7620, 3255, 1410, 525));
  pageSelector = makeSelector(pxRect(7845, 4125, 975, 525));
  ayaSelector = makeSelector(pxRect(7845, 5025, 975, 525));
  QStringList surahs, pages;
  for (const QString& name : reader::surahNames()) surahs.append(reader::shownSurahName(name));
  for (int page = reader::kFirstPage; page <= reader::kLastPage; ++page) pages.append(QString::number(page));
  surahSelector->setEntries(surahs);
  pageSelector->setEntries(pages);
  surahSelector->setText(reader::shownSurahName(reader::surahNames().front()));
  connect(surahSelector, &platform::ComboBox::clicked, this, &QuranReader::chooseSurah);
  connect(ayaSelector, &platform::ComboBox::clicked, this, &QuranReader::chooseAya);
  connect(pageSelector, &platform::ComboBox::clicked, this, &QuranReader::choosePage);
  filterSelectorKeys();
}

void QuranReader::filterSelectorKeys() {
  surahSelector->keyFilter = [this](int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      chooseSurah();
      return true;
    }
    return text.size() == 1 && text[0].isDigit();  // digits are discarded
  };
  ayaSelector->keyFilter = [this](int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      chooseAya();
      return true;
    }
    if (key == Qt::Key_Backspace) return false;
    // only digits (and keys that type nothing, such as the arrows) pass
    return !text.isEmpty() && !(text.size() == 1 && text[0].isDigit());
  };
}

void QuranReader::makeLabels() {
  const QFont labelFont = platform::designFont(QStringLiteral("Simplified Arabic"), 15.75, true);
  partNumberLabel = platform::makeLabel(this, QStringLiteral("30"), labelFont, kDarkRed);
  partNumberLabel->setGeometry(pxRect(7620, 2550, 1410, 600));
  // The voice the content names; without a name (the product CD's content, the sample's
  // timing track of tones) the fixed text.
  const reader::VoiceName voice = reader::readVoiceName(folders().data);
  contentVoiceName_ =
      voice.status == reader::VoiceName::Status::Named ? voice.name : QString::fromUtf16(kFixedVoiceText);
  voiceNameLabel = platform::makeLabel(this, contentVoiceName_, labelFont, kDarkRed);
  voiceNameLabel->setGeometry(pxRect(7485, 1410, 2700, 600));
  // A press on the voice's name or on the headphones beside it opens the voice chooser.
  voiceChooserArea = new platform::ImageControl(this);
  voiceChooserArea->setGeometry(QRect(495, 88, 265, 52));
  voiceChooserArea->setCursor(platform::hoverHandPointer());
  voiceChooserArea->setToolTip(QStringLiteral("اختر القارئ"));
  connect(voiceChooserArea, &platform::ImageControl::clicked, this, &QuranReader::openVoiceChooser);
  recitationCommand = platform::programFolder() + QStringLiteral("zumirel-recitation");
}

bool QuranReader::load() {
  // The tables are read and the first page decoded while the skin comes; what is shown
  // and said comes in this order.
  QString databaseTrouble;
  reader::QuranTables tables =
      reader::openQuranTables(contentDatabasePath(), reader::contentDatabasePassword(), &databaseTrouble);
  std::future<UnpackedPage> firstPage;
  if (tables.qrn && tables.ayas && !folders().temp.isEmpty()) {
    reader::ReaderModel opening(tables);
    opening.moveToAya(reader::surahNames().front(), 1);
    decodePageAhead(opening.page());
    firstPage = std::async(std::launch::async, &QuranReader::unpackPage, this, int(opening.page()));
  }
  loadScreenSkin(*this, skinFiles_.get());
  // Without a private temporary folder the pages are unpacked nowhere else.
  if (folders().temp.isEmpty()) {
    platform::msgBox(noTempFolderText(folders().tempTried), kProductTitle, platform::MsgButtons::Ok,
                     platform::MsgIcon::Warning);
    return false;
  }
  if (!useContentDatabase(std::move(tables), databaseTrouble)) return false;
  model_.useVoice(reader::chosenUserVoice());
  showVoiceName();
  PageFailure failure;
  if (!showFirstAya(&failure, firstPage.valid() ? std::optional(firstPage.get()) : std::nullopt)) {
    platform::msgBox(pageMessage(QStringLiteral("لا يمكن عرض الصفحة الأولى."),
                                 QStringLiteral("The first page cannot be shown:"), failure),
                     kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  pageView->move(0, pageView->y());
  model_.soundFileTaken();
  switchOffUnusedButtons();
  return true;
}

QString QuranReader::contentDatabasePath() const { return folders().data + QStringLiteral("txt/dbqrn.mdb"); }

bool QuranReader::useContentDatabase(reader::QuranTables tables, const QString& why) {
  if (!tables.qrn || !tables.ayas) {
    platform::msgBox(
        QStringLiteral("لا يمكن فتح قاعدة بيانات القرآن.\nThe Quran content database cannot be opened:\n%1\n(%2)")
            .arg(contentDatabasePath(), why),
        kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return false;
  }
  model_ = reader::ReaderModel(std::move(tables));
  return true;
}

void QuranReader::switchOffUnusedButtons() {
  using skins::ReaderButton;
  for (ReaderButton off : {ReaderButton::Off0, ReaderButton::Off1, ReaderButton::Off6, ReaderButton::Off7})
    if (skinButtons[skins::indexOf(off)]) skinButtons[skins::indexOf(off)]->setEnabled(false);
}

QuranReader::~QuranReader() {
  // Nothing may reach the screen's handlers while its controls are taken down.
  for (platform::ComboBox* c : {surahSelector, ayaSelector, pageSelector}) disconnect(c, nullptr, this, nullptr);
  ayaEndClock_.cancel();
}

void QuranReader::openFrom(MainMenu& menu) {
  QuranReader* reader = menu.shell().takeScreenAhead<QuranReader>();
  if (reader)
    reader->open();
  else
    reader = new QuranReader(menu.shell(), menu.folders());
  if (!reader->loadedOk()) {
    deleteUnshownScreen(reader);
    return;
  }
  openActivity(&menu, reader);
}

void QuranReader::makeAheadFor(MainMenu& menu) {
  Shell& shell = menu.shell();
  if (shell.hasScreenAhead()) return;
  auto* reader = new QuranReader(shell, menu.folders(), Making::Ahead);
  stageAhead(reader);
  shell.keepScreenAhead(reader);
}

QString QuranReader::pagePackPath(const QString& page) const {
  return folders().data + QStringLiteral("m_pic/") + page + QStringLiteral(".jpg");
}

void QuranReader::placePageTop() { pageView->move(0, px(model_.pageTop())); }

void QuranReader::listAyas(int count) {
  // No surah has more than 286 ayas; a damaged count is cut there.
  QStringList ayas;
  for (int i = 1; i <= std::min(count, 286); ++i) ayas.append(QString::number(i));
  ayaSelector->setEntries(ayas);
}

void QuranReader::showCurrentAyaInSelectors() {
  surahSelector->setText(reader::shownSurahName(model_.surah()));
  ayaSelector->setText(QString::number(model_.aya()));
}

void QuranReader::showVoiceName() {
  const QString name = model_.voice() ? model_.voice()->name : contentVoiceName_;
  voiceNameLabel->setText(name);
  // A name in a left-to-right script is laid out left to right, its punctuation in place.
  voiceNameLabel->setLayoutDirection(name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  platform::fitFontToWidth(voiceNameLabel, kVoiceNameOneLineFloor, kVoiceNameWrappedFloor);
}

void QuranReader::openVoiceChooser() {
  auto* chooser = new VoiceChooser(shell(), folders(), contentVoiceName_,
                                   model_.voice() ? model_.voice()->id : QString(), recitationCommand);
  connect(chooser, &VoiceChooser::chosen, this, &QuranReader::useChosenVoice);
  showModalScreen(chooser);
}

void QuranReader::useChosenVoice(const QString& id) {
  stopRecitation();
  model_.useVoice(id.isEmpty() ? nullptr : reader::chosenUserVoice());
  takeRecitationFile();
  showVoiceName();
}

bool QuranReader::shownSurahIs(qsizetype index) const { return reader::surahIndex(surahSelector->text()) == index; }

void QuranReader::showCurrentPageInSelector() { pageSelector->setText(QString::number(model_.page())); }

bool QuranReader::showFirstAya(PageFailure* failure, std::optional<UnpackedPage> unpacked) {
  const QString first = reader::surahNames().front();
  listAyas(model_.ayaCountOf(first));
  ayaSelector->selectIndex(0);
  model_.moveToAya(first, 1);
  showCurrentPageInSelector();
  QStringList written;
  // A pack unpacked for another page than the first aya's (never, but for a damaged table) goes.
  if (unpacked && unpacked->page != model_.page()) {
    removeFromTemp(unpacked->written);
    unpacked.reset();
  }
  const QPixmap page = unpacked ? unpackedPagePicture(std::move(*unpacked), &written, failure)
                                : pagePicture(model_.page(), &written, failure);
  if (page.isNull())
    removeFromTemp(written);
  else
    unpacked_ = written;
  pageView->setPicture(page);
  if (!page.isNull()) decodeNeighboursSoon();
  placePageTop();
  takeRecitationFile();
  showLineMarkers();
  surahSelector->setText(reader::shownSurahName(first));
  ayaSelector->setText(QStringLiteral("1"));
  return !page.isNull();
}

bool QuranReader::showTurnedPage() {
  if (!model_.lastChanges().testFlag(reader::Change::Page)) return true;
  QStringList written;
  PageFailure failure;
  const QPixmap page = pagePicture(model_.page(), &written, &failure);
  if (page.isNull()) {
    removeFromTemp(written);
    stayAfterFailedTurn(pageMessage(QStringLiteral("لا يمكن عرض الصفحة %1.").arg(model_.page()),
                                    QStringLiteral("Page %1 cannot be shown:").arg(model_.page()), failure));
    return false;
  }
  QStringList left;
  for (const QString& name : unpacked_)
    if (!written.contains(name)) left.append(name);
  removeFromTemp(left);
  unpacked_ = written;
  pageView->setPicture(page);
  decodeNeighboursSoon();
  return true;
}

void QuranReader::stayAfterFailedTurn(const QString& failure) {
  stopRecitation();
  model_.undoMove();
  surahSelector->setText(reader::shownSurahName(model_.surah()));
  refillAyaSelector();
  ayaSelector->setText(QString::number(model_.aya()));
  showCurrentPageInSelector();
  placePageTop();
  hideLineMarkers();
  showLineMarkers();
  takeRecitationFile();
  platform::msgBox(failure, kProductTitle, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void QuranReader::removeFromTemp(const QStringList& names) const {
  if (folders().temp.isEmpty()) return;
  for (const QString& name : names)
    if (platform::isPlainFileName(name)) QFile::remove(folders().temp + name);
}

QPixmap QuranReader::pagePicture(int page, QStringList* written, PageFailure* failure) {
  written->clear();
  // Never anywhere but the private temporary folder.
  if (folders().temp.isEmpty()) {
    const QString text = noTempFolderText(folders().tempTried);  // an Arabic line, then the English
    *failure = {text.section('\n', 0, 0), text.section('\n', 1)};
    return {};
  }
  return unpackedPagePicture(unpackPage(page), written, failure);
}

QuranReader::UnpackedPage QuranReader::unpackPage(int page) const {
  UnpackedPage unpacked;
  unpacked.page = page;
  // No copy left from before stands in for a pack that cannot be unpacked now.
  // Nor the denser variants of the page ("582@2x.jpg", "582@3x.jpg", or as PNG).
  QFile::remove(folders().temp + QString::number(page) + QStringLiteral(".jpg"));
  for (const char* dense : {"@2x.jpg", "@3x.jpg", "@2x.png", "@3x.png"})
    QFile::remove(folders().temp + QString::number(page) + QLatin1String(dense));
  unpacked.result =
      reader::unpackPackFile(pagePackPath(QString::number(page)), folders().temp, &unpacked.written, &unpacked.failure);
  return unpacked;
}

QPixmap QuranReader::unpackedPagePicture(UnpackedPage unpacked, QStringList* written, PageFailure* failure) {
  *written = std::move(unpacked.written);
  const QString pack = pagePackPath(QString::number(unpacked.page));
  if (unpacked.result != reader::PackResult::Extracted) {
    *failure = unpackFailure(pack, folders().temp, unpacked.result, unpacked.failure);
    return {};
  }
  QString why;
  platform::PictureVariantFailure variant;
  QPixmap loaded = platform::loadPictureFile(folders().temp + QString::number(unpacked.page) + QStringLiteral(".jpg"),
                                             &why, &variant);
  if (loaded.isNull()) *failure = {QString(), pack + QStringLiteral("\n(") + why + ')'};
  // A denser variant in the pack that cannot be used is named; the page itself is shown.
  else if (!variant.path.isEmpty())
    reportContentFile(pack + QStringLiteral(": ") + QFileInfo(variant.path).fileName(), variant.why);
  return loaded;
}

void QuranReader::decodePageAhead(int page) const {
  // A pack that cannot be read is told when its page is turned to.
  std::vector<std::pair<QString, QByteArray>> files;
  if (!reader::readPackEntries(pagePackPath(QString::number(page)), &files)) return;
  // The page shown and the pages beside it.
  platform::decodeAhead(QString::number(page) + QStringLiteral(".jpg"), files, QStringLiteral("reader pages"), 3);
}

void QuranReader::decodeNeighboursSoon() {
  // Once the page shown is drawn: the page turned to does not wait for its neighbours.
  QTimer::singleShot(0, this, [this] { decodeNeighboursAhead(); });
}

void QuranReader::decodeNeighboursAhead() const {
  for (reader::Step step : {reader::Step::Next, reader::Step::Previous})
    if (const std::optional<qint64> beside = reader::ReaderModel::pageBeside(model_.page(), step))
      decodePageAhead(int(*beside));
}

void QuranReader::showLineMarkers() {
  for (const reader::AyaLine& line : model_.ayaLines()) {
    platform::OutlineShape* marker = lineMarkers[size_t(line.number - 1)];
    marker->setGeometry(px(line.left), px(line.top), std::max(1, px(line.width)), 2);
    marker->show();
    marker->raise();
  }
}

void QuranReader::hideLineMarkers() {
  for (platform::OutlineShape* marker : lineMarkers) marker->hide();
}

void QuranReader::onLeave() {
  stopRecitation();
  // Every page picture unpacked goes; after an exit they stay for the system to clear.
  removeFromTemp(unpacked_);
  unpacked_.clear();
}

}  // namespace zumirel
