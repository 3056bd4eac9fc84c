/*
 * Checks the sizing and click rules of ImageControl and the way ControlArray grows from a first
 * control. Clicks are counted with a signal spy while mouse events are sent to a shown control.
 * The array test records the indexes handed to the wiring callback, which shows when that callback
 * runs.
 */
#include "platform/controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using zumirel::platform::ImageControl;

TEST(ImageControl, TakesThePictureSizeUnlessStretched) {
  QWidget parent;
  ImageControl plain(&parent);
  plain.resize(10, 10);
  QPixmap pm(40, 30);
  pm.fill(Qt::blue);
  plain.setPicture(pm);
  EXPECT_EQ(plain.size(), QSize(40, 30));
  plain.clearPicture();
  EXPECT_FALSE(plain.hasPicture());
  EXPECT_EQ(plain.size(), QSize(40, 30));  // keeps the size it took

  // With stretch on, the control keeps its own size: 60 x 60 stays although the picture is 40 x
  // 30.
  ImageControl stretched(&parent);
  stretched.setStretch(true);
  stretched.resize(60, 60);
  stretched.setPicture(pm);
  EXPECT_EQ(stretched.size(), QSize(60, 60));
}

TEST(ImageControl, ClickIsPressAndReleaseOfLeftOrRightOverTheControl) {
  QWidget parent;
  parent.resize(200, 200);
  ImageControl c(&parent);
  c.setGeometry(10, 10, 50, 50);
  parent.show();
  QSignalSpy clicks(&c, &ImageControl::clicked);
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(&c, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseClick(&c, Qt::MiddleButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 2);
  // released outside: no click
  QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(5, 5));
  // The point is relative to the control, which is 50 x 50, so (120, 120) lies outside it.
  QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(120, 120));
  EXPECT_EQ(clicks.count(), 2);
  // a quick second press arrives as a double click: it is a second click all the same
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 5));
  // The double click event stands in for the second press, and only the release after it completes
  // the click: 2 + 1 + 1 = 4.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), c.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, {});
  QApplication::sendEvent(&c, &dbl);
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), c.mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                 {});
  QApplication::sendEvent(&c, &up);
  EXPECT_EQ(clicks.count(), 4);
}

TEST(ControlArray, CopiesMemberZeroHiddenAndWiresEachMember) {
  QWidget parent;
  auto* first = new ImageControl(&parent);
  first->setStretch(true);
  first->setGeometry(5, 6, 60, 60);
  std::vector<int> wired;
  zumirel::platform::ControlArray<ImageControl> array(first, zumirel::platform::copyImageControl,
                                                      [&](ImageControl*, int index) { wired.push_back(index); });
  // Loading 2 leaves index 1 empty. The upper bound is therefore the highest index and not a
  // number of members.
  ImageControl* third = array.load(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(array.upperBound(), 2);
  EXPECT_FALSE(array.exists(1));
  EXPECT_TRUE(third->isHidden());
  EXPECT_TRUE(third->stretch());
  EXPECT_EQ(third->geometry(), QRect(5, 6, 60, 60));
  EXPECT_EQ(array.load(2), third);  // loading an existing member keeps it
  // Member zero is wired on construction, and the repeated load(2) wires nothing again.
  EXPECT_EQ(wired, (std::vector<int>{0, 2}));
  EXPECT_EQ(array[7], nullptr);
}
