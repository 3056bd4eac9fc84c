// A small content folder for a lesson: every picture the lesson names (distinct colours),
// and real sounds made with sox, on the null audio output.
#pragma once

#include "../shell/shell_fixture.h"
#include "platform/sound/audio_output.h"
#include "shell/skins.h"
#include "sound_files.h"

#include <QFileInfo>

class LessonTest : public ShellTest {
 protected:
  // `files` relative to the data folder; sounds get `seconds(name)` long tones.
  void makeContent(const QStringList& files, const std::function<double(const QString&)>& seconds) {
    zumirel::platform::setNullAudioOutput(true);
    writeSkin(zumirel::skins::kLessons.folder, std::vector<QSize>(zumirel::skins::kLessons.buttonCount, QSize(60, 40)));
    int hue = 0;
    for (const QString& f : files) {
      if (f.endsWith(".wav")) {
        const QString path = dir.path() + "data/" + f;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_FALSE(sound_files::makeSource(path, 22050, seconds(f), {"sine", "440"}).isEmpty()) << f;
      } else {
        dir.writePicture("data/" + f, QSize(40, 40), QColor::fromHsv((hue += 37) % 360, 200, 220));
      }
    }
  }
};
