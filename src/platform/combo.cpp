#include "platform/combo.h"

#include "platform/stage.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zumirel::platform {

ListPlacement placeList(QRect anchor, QRect available, int width, int rowHeight, int rows, int mostRows, int frame,
                        bool rightToLeft) {
  rowHeight = std::max(1, rowHeight);
  frame = std::max(0, frame);
  const int wanted = std::max(1, std::min(rows, std::max(1, mostRows)));
  const int below = available.bottom() - anchor.bottom();
  const int above = anchor.top() - available.top();
  const auto fitting = [&](int room) { return std::clamp((room - 2 * frame) / rowHeight, 0, wanted); };
  const bool down = fitting(below) == wanted || below >= above;
  ListPlacement placed;
  placed.rowsShown = std::max(1, fitting(down ? below : above));
  const int height = std::min(placed.rowsShown * rowHeight + 2 * frame, available.height());
  const int w = std::min(std::max(anchor.width(), width), available.width());
  const int x = rightToLeft ? anchor.right() + 1 - w : anchor.left();
  const int y = down ? anchor.bottom() + 1 : anchor.top() - height;
  placed.rect = QRect(std::clamp(x, available.left(), available.right() + 1 - w),
                      std::clamp(y, available.top(), available.bottom() + 1 - height), w, height);
  return placed;
}

namespace {

// The rectangle of `widget` on the monitor in global pixels, and the scale it is drawn at:
// through the stage that shows its screen, when there is one.
QRect globalRect(const QWidget& widget, double* scale) {
  const QWidget* screen = widget.window();
  if (Stage* stage = stageOf(screen)) {
    *scale = stage->scale();
    const QRectF inScreen(widget.mapTo(screen, QPointF(0, 0)), QSizeF(widget.size()));
    const QRect inView = stage->mapFromScene(inScreen).boundingRect();
    return QRect(stage->viewport()->mapToGlobal(inView.topLeft()), inView.size());
  }
  *scale = 1.0;
  return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

QFont scaledFont(QFont font, double scale) {
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
  else
    font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
  return font;
}

}  // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  setLayoutDirection(Qt::RightToLeft);
  // Editable through a line edit given here: setEditable would make the built-in list's
  // popup as well, which this selector never shows (its list is its own).
  auto* edit = new QLineEdit(this);
  edit->setPalette(palette());
  setLineEdit(edit);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(12);
  // The wheel never takes the focus: it steps only a selector the child has clicked.
  setFocusPolicy(Qt::StrongFocus);
  lineEdit()->installEventFilter(this);
  // Leaving the field would choose the entry matching the typed text; typed text acts
  // only through the screen's key filter (Enter).
  disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] {
    if (!quiet_) emit clicked();
  });
}

ComboBox::~ComboBox() {
  // The list's own destruction must not reach the filter, which would look at it as a list.
  if (QListView* view = list_.data()) {
    view->removeEventFilter(this);
    list_ = nullptr;
    delete view;
  }
}

void ComboBox::setText(const QString& text) {
  quiet_ = true;
  const QSignalBlocker block(this);
  setEditText(text);
  quiet_ = false;
}

void ComboBox::selectIndex(int index) {
  if (index < 0 || index >= count()) return;
  {
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    setEditText(itemText(index));
  }
  emit clicked();
}

void ComboBox::clearList() {
  hidePopup();
  const QSignalBlocker block(this);
  const QString keep = currentText();
  clear();
  setEditText(keep);
}

void ComboBox::addEntry(const QString& text) {
  const QSignalBlocker block(this);
  const QString keep = currentText();
  addItem(text);
  setEditText(keep);
}

void ComboBox::setEntries(const QStringList& entries) {
  hidePopup();
  const QSignalBlocker block(this);
  const QString keep = currentText();
  bool same = count() == entries.size();
  for (int i = 0; same && i < count(); ++i) same = itemText(i) == entries[i];
  if (!same) {
    clear();
    addItems(entries);
  }
  setCurrentIndex(entries.isEmpty() ? -1 : 0);
  setEditText(keep);
}

int ComboBox::shownEntry() const { return findText(currentText(), Qt::MatchExactly); }

void ComboBox::takeShownEntry() {
  const int shown = shownEntry();
  if (shown < 0 || shown == currentIndex()) return;
  const QSignalBlocker block(this);
  const QString keep = currentText();
  setCurrentIndex(shown);
  setEditText(keep);
}

QListView* ComboBox::makeList() {
  auto* view = new QListView();
  view->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  view->setModel(model());
  view->setModelColumn(modelColumn());
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setUniformItemSizes(true);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setMouseTracking(true);
  view->setLayoutDirection(layoutDirection());
  QPalette colours = palette();
  colours.setColor(QPalette::Highlight, colours.color(QPalette::Text));
  colours.setColor(QPalette::HighlightedText, colours.color(QPalette::Base));
  view->setPalette(colours);
  view->installEventFilter(this);
  // The entry under the pointer is the one a click or Enter takes.
  connect(view, &QListView::entered, view, [view](const QModelIndex& entry) { view->setCurrentIndex(entry); });
  connect(view, &QListView::clicked, this, [this](const QModelIndex& entry) { chooseFromList(entry.row()); });
  list_ = view;
  return view;
}

QListView* ComboBox::shownList() const { return list_ && list_->isVisible() ? list_.data() : nullptr; }

void ComboBox::showPopup() {
  if (count() == 0 || shownList()) return;
  QListView* view = list_ ? list_.data() : makeList();
  double scale = 1.0;
  const QRect anchor = globalRect(*this, &scale);
  view->setFont(scaledFont(font(), scale));
  const int rowHeight = std::max(1, view->sizeHintForRow(0));
  const int frame = view->frameWidth();
  const int width = view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width() + 2 * frame;
  const QScreen* monitor = QGuiApplication::screenAt(anchor.center());
  if (!monitor) monitor = QGuiApplication::primaryScreen();
  const QRect available = monitor ? monitor->availableGeometry() : anchor.adjusted(0, 0, 0, rowHeight * count());
  const ListPlacement placed = placeList(anchor, available, width, rowHeight, count(), maxVisibleItems(), frame,
                                         layoutDirection() == Qt::RightToLeft);
  view->setGeometry(placed.rect);
  const QModelIndex shown = model()->index(std::max(0, shownEntry()), modelColumn());
  view->setCurrentIndex(shown);
  emit listShown();
  view->show();
  view->scrollTo(shown, QAbstractItemView::PositionAtCenter);
  view->setFocus();
}

void ComboBox::hidePopup() {
  if (shownList()) list_->hide();  // its hide is seen by the event filter
}

void ComboBox::chooseFromList(int row) {
  hidePopup();
  if (row < 0 || row >= count()) return;
  {
    const QSignalBlocker block(this);
    setCurrentIndex(row);
    setEditText(itemText(row));
  }
  if (!quiet_) emit clicked();
}

bool ComboBox::filtersKey(QKeyEvent* key) {
  if (keyFilter && keyFilter(key->key(), key->text())) return true;
  // Enter never inserts or chooses by itself; the screen's filter decides.
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
  // The selector has the focus (its text field hands it on) and passes typed keys to the
  // field itself: the screen's filter sees them here.
  if (filtersKey(event)) {
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      takeShownEntry();
      break;
    default:
      break;
  }
  QComboBox::keyPressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  takeShownEntry();
  QComboBox::wheelEvent(event);
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    if (filtersKey(static_cast<QKeyEvent*>(event))) return true;
  } else if (list_ && watched == list_.data()) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        chooseFromList(list_->currentIndex().row());
        return true;
      }
      if (key == Qt::Key_Escape) {
        hidePopup();
        return true;
      }
    } else if (event->type() == QEvent::Hide) {
      // The press on the arrow that opened the list left it drawn pressed.
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QComboBox::mouseReleaseEvent(&release);
      emit listHidden();
    }
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace zumirel::platform
