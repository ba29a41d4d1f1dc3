// The desktop app's tests run in one QApplication, on the offscreen platform unless told
// otherwise, so that they need no display.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  quarlin::app::SetUpApplication(application);
  return RUN_ALL_TESTS();
}
