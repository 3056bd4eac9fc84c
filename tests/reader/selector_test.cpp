// The reader's selectors as a child meets them: the reader full screen on its stage, a
// click on a selector through the stage's window, keys typed to the window, the list
// opened with the mouse and an entry clicked where it stands on the monitor.
#include "platform/combo.h"
#include "reader_fixture.h"
#include "shell/skins.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>

using zumirel::QuranReader;
using zumirel::platform::ComboBox;
using zumirel::platform::Stage;

namespace {

// A point of `control` (in its own pixels) in the pixels of the stage's window.
QPoint onStage(Stage& stage, const QWidget& control, QPointF at) {
  const QPointF design = control.mapTo(control.window(), at);
  return stage.viewport()->mapTo(&stage, stage.mapFromScene(design));
}

void clickOnStage(Stage& stage, const QWidget& control, QPointF at) {
  QTest::mouseClick(stage.windowHandle(), Qt::LeftButton, Qt::NoModifier, onStage(stage, control, at));
  testing_support::pump();
}

// Keys as the window system delivers them: to the window that has the focus.
void typeKey(Qt::Key key, const QString& text = {}) {
  QWindow* window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr);
  QTest::sendKeyEvent(QTest::Click, window, key, text, Qt::NoModifier);
}
void typeText(const QString& text) {
  for (QChar c : text) {
    const Qt::Key key = c.isDigit()                         ? Qt::Key(Qt::Key_0 + c.digitValue())
                        : c.isLetter() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode())
                                                            : Qt::Key_unknown;
    typeKey(key, QString(c));
  }
}

// The middle of the selector's text field, and of its arrow.
QPointF fieldOf(const ComboBox& box) { return box.lineEdit()->geometry().center(); }
QPointF arrowOf(const ComboBox& box) {
  QStyleOptionComboBox option;
  option.initFrom(&box);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  return box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box).center();
}

// The list shown now, whichever window holds it.
QAbstractItemView* openList() {
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup) return nullptr;
  if (auto* view = qobject_cast<QAbstractItemView*>(popup)) return view;
  return popup->findChild<QAbstractItemView*>();
}

// Where entry `row` of the open list stands on the monitor (global pixels), after the
// list has been scrolled with the wheel until the entry shows whole; null when it cannot
// be brought into the list's window.
std::optional<QPoint> bringIntoView(QAbstractItemView& list, int row) {
  for (int turn = 0; turn < 200; ++turn) {
    const QRect entry = list.visualRect(list.model()->index(row, 0));
    const QRect inside = list.viewport()->rect();
    if (inside.contains(entry)) return list.viewport()->mapToGlobal(entry.center());
    const int notch = entry.top() < inside.top() ? 120 : -120;
    const QPointF at = inside.center();
    QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &wheel);
    testing_support::pump();
  }
  return std::nullopt;
}

QRect monitorArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

void clickAtGlobal(QWidget& window, QPoint global) {
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, window.mapFromGlobal(global));
  testing_support::pump();
}

}  // namespace

class SelectorTest : public ReaderTest {
 protected:
  // The reader full screen on a stage of its own, as learn shows it.
  QuranReader* openOnStage() {
    auto* q = new QuranReader(shell, folders);
    stage = new Stage(q, Stage::Mode::FullScreen);
    stage->present();
    QApplication::setActiveWindow(stage);
    testing_support::pump(20);
    const QRect area = monitorArea();
    RecordProperty("monitor", QString("%1x%2").arg(area.width()).arg(area.height()).toStdString());
    return q;
  }
  Stage* stage = nullptr;
};

TEST_F(SelectorTest, TypedSurahAndAyaAreTakenWithEnter) {
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  clickOnStage(*stage, *q->surahSelector, fieldOf(*q->surahSelector));
  ASSERT_TRUE(q->surahSelector->hasFocus());
  typeKey(Qt::Key_End);
  for (int i = 0; i < 10; ++i) typeKey(Qt::Key_Backspace, QString(QChar(8)));
  typeText(naziat() + "7");  // digits are discarded in the surah selector
  EXPECT_EQ(q->surahSelector->text(), naziat());
  typeKey(Qt::Key_Return);
  EXPECT_EQ(current(*q), naziat() + " 1");

  clickOnStage(*stage, *q->ayaSelector, fieldOf(*q->ayaSelector));
  ASSERT_TRUE(q->ayaSelector->hasFocus());
  typeKey(Qt::Key_End);
  typeKey(Qt::Key_Backspace, QString(QChar(8)));
  typeText("1x2");  // only digits are typed here
  EXPECT_EQ(q->ayaSelector->text(), QString("12"));
  typeKey(Qt::Key_Return);
  EXPECT_EQ(current(*q), naziat() + " 12");

  typeKey(Qt::Key_Backspace, QString(QChar(8)));
  typeKey(Qt::Key_Backspace, QString(QChar(8)));
  typeText("99");  // an aya that does not exist leaves the reader where it was
  typeKey(Qt::Key_Return);
  EXPECT_EQ(current(*q), naziat() + " 12");
}

// Every entry of every list can be brought onto the monitor and clicked there; the list
// opens on the entry the selector shows.
TEST_F(SelectorTest, EveryEntryOfEveryListCanBeReachedWithTheMouse) {
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  q->nextAya();
  q->nextAya();  // aya 3 of the first surah, on page 583
  for (ComboBox* box : {q->surahSelector, q->pageSelector, q->ayaSelector}) {
    SCOPED_TRACE(box->text().toStdString());
    const QString shown = box->text();
    clickOnStage(*stage, *box, arrowOf(*box));
    QAbstractItemView* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex().data().toString(), shown);
    const QRect current = list->visualRect(list->currentIndex());
    EXPECT_TRUE(list->viewport()->rect().contains(current)) << current;
    const QRect onMonitor(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    EXPECT_TRUE(monitorArea().contains(onMonitor)) << onMonitor << " on " << monitorArea();
    for (int row = 0; row < box->listCount(); ++row) {
      const std::optional<QPoint> at = bringIntoView(*list, row);
      ASSERT_TRUE(at.has_value()) << row;
      EXPECT_TRUE(monitorArea().contains(*at)) << row << ' ' << *at;
    }
    list->window()->close();
    testing_support::pump();
  }
}

TEST_F(SelectorTest, AnEntryClickedInTheListIsChosen) {
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  const struct {
    ComboBox* box;
    QString entry;
    QString then;
  } cases[] = {
      {q->surahSelector, nas(), nas() + " 1"},  // the last of 37: the list scrolls to it
      {q->ayaSelector, "4", nas() + " 4"},
      {q->pageSelector, "583", nabaa() + " 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry.toStdString());
    clickOnStage(*stage, *c.box, arrowOf(*c.box));
    QAbstractItemView* list = openList();
    ASSERT_NE(list, nullptr);
    const int row = c.box->findText(c.entry);
    const std::optional<QPoint> at = bringIntoView(*list, row);
    ASSERT_TRUE(at.has_value());
    clickAtGlobal(*list->window(), *at);
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(current(*q), c.then);
    EXPECT_EQ(c.box->text(), c.entry);
  }
}

// The wheel steps only a selector that has the keyboard focus, as on the desktop.
TEST_F(SelectorTest, TheWheelStepsOnlyAFocusedSelector) {
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  const auto turnWheel = [&](ComboBox& box) {
    const QPoint at = onStage(*stage, box, fieldOf(box));
    QWheelEvent wheel(at, stage->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(stage->viewport(), &wheel);
    testing_support::pump();
  };
  q->onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Recite));
  ASSERT_EQ(q->recitation.playState(), zumirel::platform::RecitationPlayer::PlayState::Playing);
  turnWheel(*q->pageSelector);
  turnWheel(*q->pageSelector);
  EXPECT_EQ(q->pageSelector->text(), QString("582"));
  EXPECT_EQ(current(*q), nabaa() + " 1");
  EXPECT_EQ(q->recitation.playState(), zumirel::platform::RecitationPlayer::PlayState::Playing);

  clickOnStage(*stage, *q->pageSelector, fieldOf(*q->pageSelector));
  ASSERT_TRUE(q->pageSelector->hasFocus());
  turnWheel(*q->pageSelector);
  EXPECT_EQ(q->pageSelector->text(), QString("583"));
  EXPECT_EQ(current(*q), nabaa() + " 3");
}

// A toolbar button lit under the pointer goes dark once a selector's list has been used.
TEST_F(SelectorTest, NoToolbarButtonStaysLitAfterAListIsUsed) {
  QuranReader* q = openOnStage();
  ASSERT_TRUE(q->loadedOk());
  zumirel::platform::ImageControl* button =
      q->skinButtons[zumirel::skins::indexOf(zumirel::skins::ReaderButton::NextAya)];
  ASSERT_NE(button, nullptr);
  QTest::mouseMove(stage->windowHandle(), onStage(*stage, *button, QPointF(5, 5)));
  testing_support::pump();
  ASSERT_FALSE(button->picture().isNull());  // lit
  QTest::mouseMove(stage->windowHandle(), onStage(*stage, *q->pageSelector, fieldOf(*q->pageSelector)));
  clickOnStage(*stage, *q->pageSelector, arrowOf(*q->pageSelector));
  QAbstractItemView* list = openList();
  ASSERT_NE(list, nullptr);
  const std::optional<QPoint> at = bringIntoView(*list, 1);
  ASSERT_TRUE(at.has_value());
  clickAtGlobal(*list->window(), *at);
  EXPECT_EQ(q->pageSelector->text(), QString("583"));
  EXPECT_TRUE(button->picture().isNull());
}

// Where the list stands at the sizes of common monitors, for the reader's selectors as the
// stage scales them (the list of 37 surahs, of 23 pages, of 46 ayas).
TEST(ListPlacement, EveryRowShownLiesOnTheMonitor) {
  const QSize monitors[] = {{800, 600}, {1024, 768}, {1366, 768}, {1920, 1080}, {3840, 2160}};
  const QRect selectors[] = {{508, 217, 94, 35}, {523, 275, 65, 35}, {523, 335, 65, 35}};
  for (QSize monitor : monitors) {
    const double scale = std::min(monitor.width() / 800.0, monitor.height() / 600.0);
    const QPoint origin((monitor.width() - 800 * scale) / 2, (monitor.height() - 600 * scale) / 2);
    const QRect area(QPoint(0, 0), monitor);
    for (const QRect& selector : selectors) {
      for (int rows : {37, 23, 46, 3}) {
        const QRect anchor(origin + (selector.topLeft() * scale), selector.size() * scale);
        const int rowHeight = int(26 * scale);
        const auto placed = zumirel::platform::placeList(anchor, area, 0, rowHeight, rows, 12, 1, true);
        SCOPED_TRACE(testing::Message() << monitor << " " << selector << " rows " << rows);
        EXPECT_TRUE(area.contains(placed.rect)) << placed.rect;
        EXPECT_GE(placed.rowsShown, std::min(rows, 5));
        EXPECT_LE(placed.rowsShown, std::min(rows, 12));
        EXPECT_GE(placed.rect.height(), placed.rowsShown * rowHeight);
        // beside the selector, never over it
        EXPECT_FALSE(placed.rect.intersects(anchor)) << placed.rect;
        EXPECT_EQ(placed.rect.right(), anchor.right());
      }
    }
  }
  // Little room below: the list opens upwards; little room either way: fewer rows.
  using zumirel::platform::placeList;
  const QRect area(0, 0, 800, 600);
  EXPECT_EQ(placeList({100, 560, 80, 30}, area, 0, 20, 23, 12, 0, false).rect, QRect(100, 320, 80, 240));
  EXPECT_EQ(placeList({100, 100, 80, 30}, area, 0, 20, 23, 12, 0, false).rect, QRect(100, 130, 80, 240));
  EXPECT_EQ(placeList({100, 100, 80, 30}, QRect(0, 0, 800, 200), 0, 20, 23, 12, 0, false).rowsShown, 5);
  EXPECT_EQ(placeList({750, 100, 80, 30}, area, 120, 20, 3, 12, 0, false).rect, QRect(680, 130, 120, 60));
}
