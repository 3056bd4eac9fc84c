/*
 * Gives screens their common behaviour: a fixed size, a painted background, hover buttons wired to
 * the skin functions, and content pictures whose failures are reported once per file. Moving over
 * a button highlights it, and moving over the bare screen clears the highlights. Pictures decoded
 * by preloadContentPictures wait by path until loadContentPicture takes them.
 */
#include "shell/screen.h"

#include "platform/picture.h"
#include "platform/pointers.h"
#include "shell/content_report.h"
#include "shell/folders.h"
#include "shell/skin.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace zumirel {

namespace {
platform::ImageControl* makeAnchor(QWidget* parent) {
  auto* anchor = new platform::ImageControl(parent);
  anchor->setCursor(platform::hoverHandPointer());
  anchor->resize(54, 38);
  return anchor;
}
}  // namespace

Screen::Screen(Shell& shell, const Folders& folders, QSize designSize, QColor backColor)
    : skinButtons(makeAnchor(this), platform::copyImageControl,
                  [this](platform::ImageControl* button, int index) {
                    // The index is captured with each connection, so one handler serves all
                    // buttons and a click reaches the derived screen's onSkinButton.
                    connect(button, &platform::ImageControl::mouseMoved, this,
                            [this, index] { highlightSkinButton(*this, index); });
                    connect(button, &platform::ImageControl::clicked, this, [this, index] { onSkinButton(index); });
                  }),
      shell_(shell),
      folders_(folders),
      backColor_(backColor) {
  setFixedSize(designSize);
  setWindowTitle(kProductTitle);
  setLayoutDirection(Qt::RightToLeft);
  // Without tracking, moves arrive only while a button is held, and highlights would stay on after
  // the pointer left a button.
  setMouseTracking(true);
  // Qt no longer clears the widget before painting, so paintEvent has to cover all of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

Screen::~Screen() = default;

void Screen::placeFirstHoverButton(QRect rect) { skinButtons[0]->setGeometry(rect); }

QPixmap Screen::loadContentPicture(const QString& path) { return loadContentPicture(path, path); }

QPixmap Screen::loadContentPictureForSize(const QString& path) {
  QString why;
  QPixmap picture = platform::loadPictureFileFor(1.0, path, &why);
  if (picture.isNull()) reportContentFile(path, why);
  return picture;
}

void Screen::preloadContentPictures(const QStringList& paths) {
  std::vector<platform::DecodedPicture> decoded = platform::decodePictureFiles(paths);
  // Results are matched to paths by position; a path listed twice keeps the later result.
  for (qsizetype i = 0; i < paths.size(); ++i) preloaded_[paths[i]] = std::move(decoded[size_t(i)]);
}

QPixmap Screen::loadContentPicture(const QString& path, const QString& source) {
  QString why;
  platform::PictureVariantFailure variant;
  QPixmap picture;
  if (auto ahead = preloaded_.find(path); ahead != preloaded_.end()) {
    picture = platform::shownPicture(std::move(ahead->second), &why, &variant);
    // The decoded picture has been moved out, so the entry is spent; asking for this path again
    // reads the file.
    preloaded_.erase(ahead);
  } else {
    picture = platform::loadPictureFile(path, &why, &variant);
  }
  if (picture.isNull()) reportContentFile(source, why);
  // A denser variant that cannot be used is named as well; the picture itself is shown.
  if (!variant.path.isEmpty())
    reportContentFile(
        source == path ? variant.path : source + QStringLiteral(": ") + QFileInfo(variant.path).fileName(),
        variant.why);
  return picture;
}

void Screen::reportContentFile(const QString& path, const QString& why) {
  // Only the path counts: a second failure of the same file is dropped even when its reason
  // differs.
  if (reportedFiles_.insert(path).second) reportContentFailure(shell_, path, why);
}

void Screen::setBackground(const QPixmap& picture) {
  background_ = picture;
  update();
}

void Screen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fills first, as the background may be missing or smaller than the screen.
  p.fillRect(rect(), backColor_);
  if (!background_.isNull()) p.drawPixmap(0, 0, background_);
}

void Screen::mouseMoveEvent(QMouseEvent* e) {
  clearSkinHighlights(*this);
  emit backgroundMouseMoved();
  QWidget::mouseMoveEvent(e);
}

}  // namespace zumirel
