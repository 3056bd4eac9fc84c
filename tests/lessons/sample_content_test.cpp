// The built sample content holds every file the two lessons name, and each one loads.
#include "lessons/lesson_content.h"
#include "lessons/numbers/numbers_content.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "shell/skins.h"
#include "test_support.h"

#include <gtest/gtest.h>

// A missing file ends the test at once, as there would be nothing to load. A picture that fails to
// load is only noted, so one run can list several.
TEST(LessonSampleContent, HoldsEveryFileTheLessonsName) {
  const QString data = testing_support::binDir() + "/data/";
  QStringList files = zumirel::lessons::letterContentFiles() + zumirel::lessons::numberContentFiles();
  const QString skin = QString("graphic/") + zumirel::skins::kLessons.folder + "/";
  files << skin + "MAIN.jpg" << skin + "pic.ini";
  // Buttons count from 1 and have two pictures: button 3 adds 3u.bmp and 3f.bmp.
  for (int n = 1; n <= zumirel::skins::kLessons.buttonCount; ++n)
    files << skin + QString("%1u.bmp").arg(n) << skin + QString("%1f.bmp").arg(n);
  for (const QString& f : files) {
    ASSERT_TRUE(zumirel::platform::plainFileExists(data + f)) << f;
    // Whatever is neither a sound nor an ini file is treated as a picture and must decode.
    if (!f.endsWith(".wav") && !f.endsWith(".ini")) {
      QString why;
      EXPECT_FALSE(zumirel::platform::loadPictureFile(data + f, &why).isNull()) << f << ": " << why;
    }
  }
}
