// The parts of the sample content, each writing its files below the data folder.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace content {

class Writer;

struct Section {
  QString name;
  std::function<void(Writer&)> write;
};

// Every part of the sample content, in the order they are written.
std::vector<Section> AllSections();

void WriteMainMenuSkin(Writer& out);
void WriteNotices(Writer& out);
void WriteLessonsSkin(Writer& out);
void WriteLetterPictures(Writer& out);
void WriteLetterSounds(Writer& out);
void WriteNumberPictures(Writer& out);
void WriteNumberSounds(Writer& out);
void WriteGamesContent(Writer& out);
void WriteFlashGames(Writer& out);

}  // namespace content
