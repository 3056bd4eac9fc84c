/*
 * Walks the row lengths with one running index, so that a member's place follows from its row and
 * column and members are loaded in rising order.
 */
#include "lessons/lesson_grid.h"

namespace zumirel::lessons {

namespace {
constexpr int kGap = 10;
}  // namespace

void layOutGrid(platform::ControlArray<platform::ImageControl>& buttons, QPoint first,
                std::initializer_list<int> rowLengths) {
  buttons[0]->move(first);
  const QSize cell = buttons[0]->size();
  int index = 0;
  int row = 0;
  for (int length : rowLengths) {
    for (int column = 0; column < length; ++column, ++index) {
      // Member 0 exists already and was moved above; it only takes up its column.
      if (index == 0) continue;
      platform::ImageControl* button = buttons.load(index);
      button->show();
      // With 60 x 60 cells from (710, 48) in rows of 7, index 8 is row 1, column 1: x = 710 - 70 =
      // 640, y = 48 + 70 = 118.
      button->move(first.x() - column * (cell.width() + kGap), first.y() + row * (cell.height() + kGap));
    }
    ++row;
  }
}

}  // namespace zumirel::lessons
