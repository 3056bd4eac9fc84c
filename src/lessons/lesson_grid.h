// The grid of the lessons' buttons: rows that run right to left, 10 pixels apart, each row
// starting below the first button of the row above.
#pragma once

#include "platform/controls.h"

#include <QPoint>

#include <initializer_list>

namespace zumirel::lessons {

// Moves member 0 of `buttons` to `first`, then makes and shows the other members, as many
// as `rowLengths` add up to, and places them in rows of those lengths; every member has
// the size of member 0.
void layOutGrid(platform::ControlArray<platform::ImageControl>& buttons, QPoint first,
                std::initializer_list<int> rowLengths);

}  // namespace zumirel::lessons
