// Entry point of suites that draw or measure text: fonts need a QGuiApplication before
// the first test, and the code table must be loaded (the font set reads its fonts).
#include "platform/codetable/Glyphbank.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (GlyphbankPack_Initialize() != 1) {
    ADD_FAILURE() << "code table: " << GlyphbankPack_LastError();
    return 1;
  }
  int result = RUN_ALL_TESTS();
  GlyphbankPack_Terminate();
  return result;
}
