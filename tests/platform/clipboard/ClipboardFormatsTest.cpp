#include "platform/clipboard/ClipboardFormats.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardFormats, ANameKeepsItsNumberWhateverTheCase) {
  const UINT oml = RegisterClipboardFormatW(u"OML Data Format");
  const UINT unicode = RegisterClipboardFormatW(u"OML Data Format Unicode");
  EXPECT_GE(oml, kFirstRegisteredClipboardFormat);
  EXPECT_NE(oml, unicode);
  EXPECT_EQ(RegisterClipboardFormatW(u"oml data FORMAT"), oml);

  char16_t name[64] = {};
  EXPECT_EQ(GetClipboardFormatNameW(oml, name, 64), 15);
  EXPECT_EQ(std::u16string(name), u"OML Data Format") << "the first spelling is kept";
  EXPECT_EQ(ClipboardMimeType(unicode), "application/x-qt-windows-mime;value=\"OML Data Format Unicode\"");
}

TEST(ClipboardFormats, RefusedNamesAndUnknownNumbers) {
  EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
  EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
  char16_t name[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetClipboardFormatNameW(1, name, 4), 0);
  EXPECT_EQ(GetClipboardFormatNameW(kLastRegisteredClipboardFormat, name, 4), 0);
  EXPECT_EQ(ClipboardMimeType(13), "");

  const UINT csv = RegisterClipboardFormatW(u"Csv");
  EXPECT_EQ(GetClipboardFormatNameW(csv, nullptr, 4), 0);
  EXPECT_EQ(GetClipboardFormatNameW(csv, name, 3), 2) << "cut to the buffer";
  EXPECT_EQ(std::u16string(name), u"Cs");
}

// Without a GUI application there is no clipboard to offer anything.
TEST(ClipboardFormats, NothingIsAvailableWithoutAnApplication) {
  for (UINT format : {CF_TEXT, CF_UNICODETEXT, CF_BITMAP, CF_ENHMETAFILE, RegisterClipboardFormatW(u"OML Data Format")}) {
    EXPECT_EQ(IsClipboardFormatAvailable(format), FALSE) << format;
  }
}

}  // namespace
