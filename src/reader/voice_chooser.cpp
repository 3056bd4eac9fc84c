/*
 * Shows the screen on which the user picks the reciting voice or downloads another. The
 * constructor reads the catalog and fillRows makes a button for each voice: an installed one leads
 * to choose, a fetchable one to fetch. fetch starts install_, whose signals drive showProgress and
 * at last onInstalled, which passes a new voice on to choose. choose stores the id, emits chosen
 * and closes the screen. While an install runs, setFetching keeps the rows disabled, and choose
 * and fetch return at once.
 */
#include "reader/voice_chooser.h"

#include "platform/fonts.h"
#include "platform/paths.h"
#include "shell/navigation.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zumirel {

namespace {

const QColor kDarkRed(0xC0, 0, 0);
const QColor kCream(0xFF, 0xF8, 0xE4);
const QColor kGreen(0x1E, 0x5E, 0x3C);
constexpr QSize kSize(460, 420);

// The disabled colours show when setFetching turns the rows off during a download. The cancel
// button borrows the style of a row not in use.
QString rowStyle(bool inUse) {
  return QStringLiteral(
             "QPushButton { text-align: right; padding: 6px 14px; border: 2px solid %1; border-radius: 12px;"
             " background: %2; color: #C00000; }"
             "QPushButton:hover { background: #FFE9A8; }"
             "QPushButton:disabled { color: #9A8A80; border-color: #D8CDB8; }")
      .arg(inUse ? QStringLiteral("#1E5E3C") : QStringLiteral("#D9B45A"),
           inUse ? QStringLiteral("#DDF2DD") : QStringLiteral("#FFFDF5"));
}

QLabel* heading(QWidget* parent, const QString& text) {
  QLabel* label = new QLabel(text, parent);
  label->setFont(platform::designFont(QStringLiteral("Simplified Arabic"), 12, true));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, kGreen);
  label->setPalette(p);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Decimal megabytes of 1,000,000 bytes: 12,345,678 gives "12.3".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / 1.0e6, 'f', 1); }

// The time left in words, the counted noun in the form its number asks for.
QString timeLeft(double seconds) {
  // A negative time means there is no estimate; showProgress then leaves this part of its text
  // out.
  if (seconds < 0) return {};
  if (seconds < 60) return QStringLiteral("بقي أقل من دقيقة");
  // Rounded up, so 60 seconds is one minute and 61 already two.
  const int minutes = int(std::ceil(seconds / 60));
  if (minutes == 1) return QStringLiteral("بقيت دقيقة واحدة تقريبًا");
  if (minutes == 2) return QStringLiteral("بقيت دقيقتان تقريبًا");
  // Arabic counts three to ten with the plural and eleven upwards with the singular: 600 seconds
  // gives 10 and the plural, 601 gives 11 and the singular.
  if (minutes <= 10) return QStringLiteral("بقي نحو %1 دقائق").arg(minutes);
  return QStringLiteral("بقي نحو %1 دقيقة").arg(minutes);
}

}  // namespace

VoiceChooser::VoiceChooser(Shell& shell, const Folders& folders, QString contentVoiceName, QString inUse,
                           QString installProgram, QString voicesFolder)
    : Screen(shell, folders, kSize, kCream),
      contentVoiceName_(std::move(contentVoiceName)),
      inUse_(std::move(inUse)),
      voicesFolder_(std::move(voicesFolder)),
      install_(std::move(installProgram)) {
  setWindowTitle(QStringLiteral("القارئ"));
  skinButtons[0]->hide();
  // Read once, before fillRows needs it; lines added to the user's list later appear when the
  // screen is next made.
  catalog_ = reader::voiceCatalog(platform::programFolder(), reader::userVoiceCatalogFile());

  auto* scroll = new QScrollArea(this);
  scroll->setGeometry(16, 14, kSize.width() - 32, 290);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette cream = scroll->palette();
  cream.setColor(QPalette::Window, kCream);
  scroll->setPalette(cream);
  scroll->viewport()->setPalette(cream);
  list_ = new QWidget();
  list_->setPalette(cream);
  list_->setAutoFillBackground(true);
  // The scroll area takes ownership of list_ here and deletes it with itself.
  scroll->setWidget(list_);
  fillRows();

  const QFont font = platform::designFont(QStringLiteral("Simplified Arabic"), 11, true);
  progressBar = new QProgressBar(this);
  progressBar->setGeometry(24, 316, kSize.width() - 48, 22);
  progressBar->setLayoutDirection(Qt::RightToLeft);
  progressBar->setTextVisible(false);
  progressText = new QLabel(this);
  progressText->setGeometry(24, 342, kSize.width() - 48, 34);
  progressText->setFont(font);
  progressText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progressText->setWordWrap(true);
  QPalette red = progressText->palette();
  red.setColor(QPalette::WindowText, kDarkRed);
  progressText->setPalette(red);
  cancelButton = new QPushButton(QStringLiteral("إلغاء التنزيل"), this);
  cancelButton->setGeometry(24, 380, 150, 32);
  cancelButton->setFont(font);
  cancelButton->setStyleSheet(rowStyle(false));
  connect(cancelButton, &QPushButton::clicked, &install_, &reader::VoiceInstall::cancel);
  connect(&install_, &reader::VoiceInstall::progressed, this, &VoiceChooser::showProgress);
  connect(&install_, &reader::VoiceInstall::finished, this, &VoiceChooser::onInstalled);
  setFetching(false);
  // Hidden explicitly, or the label would appear along with the screen; fetch shows it when there
  // is something to say.
  progressText->hide();
}

void VoiceChooser::fillRows() {
  delete list_->layout();
  for (Row& row : rows_) delete row.button;
  rows_.clear();
  for (QObject* child : list_->children()) delete child;
  auto* layout = new QVBoxLayout(list_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  const QFont font = platform::designFont(QStringLiteral("Simplified Arabic"), 12, true);
  // The green style needs `installed` as well as the matching id: the voice in use may have been
  // removed from the disk, and its row among the downloads must not look active.
  const auto addRow = [&](const QString& text, const QString& id, bool installed) {
    auto* button = new QPushButton(text, list_);
    button->setFont(font);
    button->setLayoutDirection(Qt::RightToLeft);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(rowStyle(installed && id == inUse_));
    layout->addWidget(button);
    rows_.push_back({button, id, installed});
    return button;
  };
  layout->addWidget(heading(list_, QStringLiteral("الأصوات على هذا الجهاز")));
  const QString mark = QStringLiteral("◉  "), noMark = QStringLiteral("○  ");
  QStringList installedIds;
  // The content's own voice has the empty id, which matches an empty inUse_ and makes
  // setChosenVoiceId remove the setting.
  connect(addRow((inUse_.isEmpty() ? mark : noMark) + contentVoiceName_, QString(), true), &QPushButton::clicked, this,
          [this] { choose(QString()); });
  for (const reader::UserVoice& voice : reader::installedUserVoices(voicesFolder_)) {
    installedIds << voice.id;
    // The click comes long after the loop, when `voice` no longer exists, so the lambda holds its
    // own copy of the id.
    const QString id = voice.id;
    connect(addRow((id == inUse_ ? mark : noMark) + voice.name, id, true), &QPushButton::clicked, this,
            [this, id] { choose(id); });
  }
  bool headed = false;
  for (const reader::FetchableVoice& voice : catalog_) {
    // A voice already on the device has its row above and is not offered again.
    if (installedIds.contains(voice.id)) continue;
    // Added with the first voice to offer, so no heading stands over an empty section.
    if (!headed) layout->addWidget(heading(list_, QStringLiteral("أصوات يمكن تنزيلها")));
    headed = true;
    const QString rate = voice.kbps > 0 ? QStringLiteral("  ·  بجودة %1").arg(voice.kbps) : QString();
    connect(addRow(QStringLiteral("⬇  ") + voice.name + rate, voice.id, false), &QPushButton::clicked, this,
            [this, voice] { fetch(voice); });
  }
  // The stretch takes up the spare height, so a short list stays at the top.
  layout->addStretch(1);
}

void VoiceChooser::choose(const QString& id) {
  if (install_.isRunning()) return;
  // Stored before chosen is emitted, so a slot that reads the setting finds the new voice.
  reader::setChosenVoiceId(id);
  emit chosen(id);
  closeScreen(this);
}

void VoiceChooser::fetch(const reader::FetchableVoice& voice) {
  if (install_.isRunning()) return;
  progressBar->setRange(0, 0);  // busy until the first figures arrive
  progressText->setText(QStringLiteral("يجري تنزيل «%1» ...").arg(voice.name));
  progressText->show();
  setFetching(true);
  // Started last, when the bar, text and buttons are already in their fetching state, so any
  // signal from the install finds them ready.
  install_.start(voice, folders().data);
}

void VoiceChooser::showProgress(const reader::InstallProgress& p) {
  const bool checking = p.phase == QLatin1String("check");
  // A total of 0 would give the range 0 to 0, which Qt draws as the busy bar, so the maximum is at
  // least 1.
  progressBar->setRange(0, std::max(1, p.total));
  // QProgressBar ignores a value outside its range, so `done` is held to the maximum: 12 of 10
  // shows as 10.
  progressBar->setValue(std::min(p.done, std::max(1, p.total)));
  QString text = checking ? QStringLiteral("يجري فحص الملفات: %1 من %2").arg(p.done).arg(p.total)
                          : QStringLiteral("%1 من %2 ميغابايت").arg(megabytes(p.bytesDone), megabytes(p.bytesTotal));
  const QString left = timeLeft(p.secondsLeft);
  if (!left.isEmpty()) text += QStringLiteral("  ·  ") + left;
  progressText->setText(text);
}

void VoiceChooser::onInstalled(bool installed, const QString& why) {
  setFetching(false);
  // Ends the busy state, in case the install finished before any figures came; the bar is left
  // full or empty.
  progressBar->setRange(0, 1);
  progressBar->setValue(installed ? 1 : 0);
  if (installed) {
    choose(install_.voice().id);
    return;
  }
  // An empty reason is taken as the user's cancelling. Otherwise the label has room only for the
  // first line of the reason, and the tooltip holds all of it.
  progressText->setText(why.isEmpty() ? QStringLiteral("أُلغي التنزيل. ما نُزّل يبقى للمرة القادمة.")
                                      : QStringLiteral("تعذّر تنزيل الصوت: ") + why.section('\n', 0, 0));
  progressText->setToolTip(why);
}

void VoiceChooser::setFetching(bool fetching) {
  // The bar stays as long as the text is on screen, so after a failed download it remains above
  // the message; before the first one, both are hidden.
  progressBar->setVisible(fetching || progressText->isVisible());
  cancelButton->setVisible(fetching);
  for (const Row& row : rows_) row.button->setEnabled(!fetching);
}

// Leaving the screen gives up a download in progress.
void VoiceChooser::onLeave() { install_.cancel(); }

}  // namespace zumirel
