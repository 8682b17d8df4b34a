// The cell content's font dialog run by script: the size box's text, the presets, and the
// cases in which it must stay open.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <optional>

#include "editctl/base/UiLanguage.h"
#include "editctl/tables/CellFontDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtText.h"

namespace {

using namespace cell_font;
using ui::DialogRunner;

// A Japanese face of this system (the test machine installs one).
std::u16string SomeJapaneseFace() {
  for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese))
    if (!family.startsWith(u'@')) return ui::ToU16(family);
  return {};
}

TEST(CellFontDialog, LeadingSizeOfTheSizeText) {
  struct Case {
    const char16_t* text;
    int size;
  };
  for (const Case& c : {Case{u"12pt", 12}, Case{u"9", 9}, Case{u"", 0}, Case{u"pt", 0}, Case{u"0pt", 0},
                        Case{u"999pt", 999}, Case{u"1000pt", 0}, Case{u"99999999999999pt", 0}, Case{u" 12pt", 0}})
    EXPECT_EQ(LeadingFontSize(c.text), c.size) << ui::ToQString(c.text).toStdString();
}

TEST(CellFontDialog, PresetsAndTypedSizeComeBack) {
  const std::u16string face = SomeJapaneseFace();
  ASSERT_FALSE(face.empty()) << "no Japanese font installed";
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    CCellFontSetting dialog(nullptr, 14, face);
    DialogRunner run(dialog);
    EXPECT_EQ(dialog.Caption(), japanese ? u"標準フォント設定" : u"Standard Font Setting");
    EXPECT_TRUE(dialog.UnnamedItems().empty());
    EXPECT_EQ(run.Item(kIdFontList).ItemText(run.Item(kIdFontList).CurSel()), face);
    EXPECT_EQ(run.Item(kIdSize).Text(), u"14pt");
    EXPECT_EQ(run.Item(kIdSize).Count(), 12);
    run.Type(kIdSize, u"12pt").Click(IDOK);
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.Result(), IDOK);
    EXPECT_EQ(dialog.FontSize(), 12);
    EXPECT_EQ(dialog.FontName(), face);
  }
  SetJapaneseUiOverride(std::nullopt);
}

TEST(CellFontDialog, ASizeOutsideTheListIsShownAsTyped) {
  CCellFontSetting dialog(nullptr, 13, SomeJapaneseFace());
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdSize).Text(), u"13pt");
  EXPECT_EQ(run.Item(kIdSize).CurSel(), -1);
  run.Escape();
}

TEST(CellFontDialog, StaysOpenWithoutASizeOrAFont) {
  {
    // No face at all: OK asks for one.
    CCellFontSetting dialog(nullptr, 12, u"");
    DialogRunner run(dialog);
    EXPECT_EQ(run.Item(kIdFontList).CurSel(), -1);
    run.Click(IDOK);
    EXPECT_FALSE(run.Ended());
    EXPECT_EQ(dialog.FocusItem(), run.Item(kIdFontList));
    run.Escape();
  }
  // A face this system lacks is in no entry of the list: a size that is none keeps the
  // dialog open, and OK with a size changes the size and keeps the face.
  CCellFontSetting dialog(nullptr, 12, u"no such face");
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdFontList).CurSel(), -1);
  for (const char16_t* bad : {u"", u"0pt", u"big", u"100000pt"}) {
    run.Type(kIdSize, bad).Click(IDOK);
    EXPECT_FALSE(run.Ended()) << ui::ToQString(bad).toStdString();
    EXPECT_EQ(dialog.FocusItem(), run.Item(kIdSize));
  }
  EXPECT_EQ(dialog.FontSize(), 12);
  run.Type(kIdSize, u"24pt").Click(IDOK);
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(dialog.FontSize(), 24);
  EXPECT_EQ(dialog.FontName(), u"no such face");
}

}  // namespace
