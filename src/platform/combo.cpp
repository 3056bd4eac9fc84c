#include "platform/combo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace zumirel::platform {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setLayoutDirection(Qt::RightToLeft);
  setMaxVisibleItems(12);
  lineEdit()->installEventFilter(this);
  // Leaving the field would choose the entry matching the typed text; typed text acts
  // only through the screen's key filter (Enter).
  disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] {
    if (!quiet_) emit clicked();
  });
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

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (keyFilter && keyFilter(key->key(), key->text())) return true;
    // Enter never inserts or chooses by itself; the screen's filter decides.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace zumirel::platform
