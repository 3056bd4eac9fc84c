// A drop-down selector whose text can also be typed, as the reader's selectors are: a
// choice from the list (by the user, or by index from code) raises `clicked`; setting the
// text from code raises nothing. Typed keys pass through a filter the screen sets: it can
// discard a character or act on a key (Enter).
#pragma once

#include <QComboBox>
#include <QStringList>

#include <functional>

namespace zumirel::platform {

class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent = nullptr);

  QString text() const { return currentText(); }
  // Sets the text without raising `clicked`.
  void setText(const QString& text);
  // Selects entry `index` and raises `clicked`, as a choice from the list does.
  void selectIndex(int index);
  int listCount() const { return count(); }
  void clearList();
  void addEntry(const QString& text);

  // Return true to discard the key; `key` is the key code, `text` the character typed.
  std::function<bool(int key, const QString& text)> keyFilter;

 signals:
  void clicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool quiet_ = false;
};

}  // namespace zumirel::platform
