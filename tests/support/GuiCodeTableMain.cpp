// Entry point of suites that draw or measure text: fonts need a QGuiApplication before
// the first test, and the code table must be loaded (the font set reads its fonts).
// Suites that show widgets define SAYVANE_TEST_WIDGETS and get a QApplication.
#include "platform/codetable/Glyphbank.h"

#include <gtest/gtest.h>

#ifdef SAYVANE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  TestApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (GlyphbankPack_Initialize() != 1) {
    ADD_FAILURE() << "code table: " << GlyphbankPack_LastError();
    return 1;
  }
  int result = RUN_ALL_TESTS();
  GlyphbankPack_Terminate();
  return result;
}
