#include "lessons/lesson_screens.h"

#include <array>

namespace zumirel::lessons {

namespace {
// Filled as the program starts, before main(); constant-initialised, so it is there
// before any lesson's initialiser runs.
std::array<ScreenMaker, static_cast<size_t>(activities::Group::WholeContent)> makers{};
}  // namespace

bool registerLessonScreen(activities::Group group, ScreenMaker make) {
  makers.at(static_cast<size_t>(group)) = make;
  return true;
}

ScreenMaker lessonScreenMaker(activities::Group group) {
  const auto i = static_cast<size_t>(group);
  return i < makers.size() ? makers[i] : nullptr;
}

}  // namespace zumirel::lessons
