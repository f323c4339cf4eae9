#include <QGuiApplication>
#include <gtest/gtest.h>
#include <cstdlib>

// For tests that paint (fonts, text paths) but must not pull in widgets.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
