#include "editctl/render/FontFaces.h"

#include <QFontDatabase>
#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(FontFaces, EveryStandInIsInstalled) {
  for (const FaceRole& r : FaceRoles()) {
    QString family = QString::fromStdU16String(r.installed);
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
  }
}

TEST(FontFaces, NamedFacesMapWithoutRegardToCase) {
  struct Case {
    std::u16string_view face;
    std::u16string_view installed;
    BYTE charSet;
  };
  const Case cases[] = {
      {u"MS UI Gothic", u"Noto Sans CJK JP", SHIFTJIS_CHARSET},
      {u"ms ui gothic", u"Noto Sans CJK JP", SHIFTJIS_CHARSET},
      {u"ＭＳ Ｐ明朝", u"Noto Serif CJK JP", SHIFTJIS_CHARSET},
      {u"TIMES NEW ROMAN", u"STIXGeneral", ANSI_CHARSET},
      {u"OrvaneEditControlFont", u"DejaVu Sans", DEFAULT_CHARSET},
      // Faces the table does not name are used as given.
      {u"STIX Math", u"STIX Math", DEFAULT_CHARSET},
      {u"", u"", DEFAULT_CHARSET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromStdU16String(std::u16string(c.face)).toStdString());
    EXPECT_EQ(InstalledFace(c.face), c.installed);
    EXPECT_EQ(FaceCharSet(c.face), c.charSet);
  }
  // The installed family reports the character set of the face it stands for.
  EXPECT_EQ(FaceCharSet(u"Noto Sans CJK JP"), SHIFTJIS_CHARSET);
}

TEST(FontFaces, StandInCountsAsTheNamedFace) {
  EXPECT_TRUE(IsFaceOf(u"STIXGeneral", kSerifFace));
  EXPECT_TRUE(IsFaceOf(u"times new roman", kSerifFace));
  EXPECT_FALSE(IsFaceOf(u"STIX", kSerifFace));  // the code-table text font is not Times
  EXPECT_FALSE(IsFaceOf(u"Noto Sans CJK JP", kSerifFace));
  EXPECT_FALSE(IsFaceOf(u"STIXGeneral", u"Unknown Face"));
}

}  // namespace
