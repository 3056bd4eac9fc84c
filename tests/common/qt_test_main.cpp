// The main of every test program: one memory pool as in learn, a QApplication on the
// offscreen platform, then the tests.
#include "platform/memory.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  zumirel::platform::useOneMemoryPool();  // as learn
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
