// The parts of the sample content, each writing its files below the data folder.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace zumirel::content {

class Writer;

struct Section {
  QString name;
  std::function<void(Writer&)> write;
};

// Every part of the sample content, in the order they are written.
std::vector<Section> allSections();

void writeMainMenuSkin(Writer& out);
void writeNotices(Writer& out);
void writeLessonsSkin(Writer& out);
void writeLetterPictures(Writer& out);
void writeLetterSounds(Writer& out);
void writeGamesContent(Writer& out);
void writeFlashGames(Writer& out);

}  // namespace zumirel::content
