// A drop-down selector whose text can also be typed, as the reader's selectors are: a
// choice from the list (by the user, or by index from code) raises `clicked`; setting the
// text from code raises nothing. Typed keys pass through a filter the screen sets: it can
// discard a character or act on a key (Enter).
//
// The list opens as a window of its own on the monitor, at the scale of the stage that
// shows the selector, so that every entry can be reached with the mouse whatever the size
// of the monitor: below the selector, or above it when there is more room there, with a
// scroll bar when not every entry fits. It opens on the entry the selector shows. The
// mouse wheel steps a selector only while it has the keyboard focus.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>

class QListView;

namespace zumirel::platform {

// Where a drop-down list stands on the monitor: below `anchor` (the selector's rectangle
// in global pixels) when its rows fit there or there is more room below than above, else
// above it; as many rows as fit in `available` (at least one, at most `mostRows`), each
// `rowHeight` high, plus `frame` pixels above and below. The list is as wide as the
// anchor, or `width` when that is wider, kept inside `available`; a wider list shares the
// anchor's right edge when `rightToLeft`, its left edge otherwise.
struct ListPlacement {
  QRect rect;
  int rowsShown = 0;
};
ListPlacement placeList(QRect anchor, QRect available, int width, int rowHeight, int rows, int mostRows, int frame,
                        bool rightToLeft);

class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent = nullptr);
  ~ComboBox() override;

  QString text() const { return currentText(); }
  // Sets the text without raising `clicked`.
  void setText(const QString& text);
  // Selects entry `index` and raises `clicked`, as a choice from the list does.
  void selectIndex(int index);
  int listCount() const { return count(); }
  void clearList();
  void addEntry(const QString& text);
  // The list becomes `entries`, as clearList and addEntry for each would make it (its
  // first entry current, the text kept); a list that holds them already is kept as it is.
  void setEntries(const QStringList& entries);

  void showPopup() override;
  void hidePopup() override;
  // The open list's window, or null while the list is closed.
  QListView* shownList() const;

  // Return true to discard the key; `key` is the key code, `text` the character typed.
  std::function<bool(int key, const QString& text)> keyFilter;

 signals:
  void clicked();
  // The list has been opened or closed.
  void listShown();
  void listHidden();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool filtersKey(QKeyEvent* key);
  // The entry whose text the selector shows becomes its current entry (the text is often
  // set without choosing one), so that steps start from what the child sees.
  void takeShownEntry();
  int shownEntry() const;
  void chooseFromList(int row);
  QListView* makeList();

  bool quiet_ = false;
  // A top-level window of its own, never a child of the selector: a child would be drawn
  // inside the stage's scene and cut off at its edge.
  QPointer<QListView> list_;
};

}  // namespace zumirel::platform
