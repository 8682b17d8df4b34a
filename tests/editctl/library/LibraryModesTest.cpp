// The library's mode settings, default colours, resource document, stubs, fraction mode
// and default font, as a host sets and reads them through the exports.
#include "editctl/base/LibraryModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "editctl/base/FractionMode.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/markup/PageSettings.h"
#include "editctl/model/LinkKind.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

namespace fs = std::filesystem;

class LibraryModes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  static void TearDownTestSuite() { GlyphbankPack_Terminate(); }
  void SetUp() override {
    ResetLibraryModes();
    SetContextMenuReload([this] { ++reloads_; });
  }
  void TearDown() override {
    SetContextMenuReload(nullptr);
    ResetLibraryModes();
    GlyphbankPack_LevelSetting(4, 0, 0);
    SetExtraEntityDocument(xml::Document::null());
    ResetOmlTemplateState();
  }
  int reloads_ = 0;
};

TEST_F(LibraryModes, InitialValuesAfterReset) {
  // Every setting changed first, so the reset is seen to restore each one.
  Qlt_SetAltKeyMode(2);
  Qlt_SetDisplayLevel(2);
  Qlt_SetImagePasteResolution(300, 1);
  Qlt_SetMathModeKey(0);
  Qlt_SetTextBackslashMode(7);
  Qlt_SetUseTexInterpreter(0);
  Qlt_SetArrayTableMode(1);
  Qlt_EnableVoiceChangeMenu(1);
  Qlt_SetIncludeChemicalInputMode(1);
  Qlt_SetOldTableConvert(1);
  Qlt_ShowPageTitleControl(0);
  Qlt_ImageAltTextReadChange(1);
  SetFracModeForTesting(1);
  ResetLibraryModes();

  int use = -1;
  EXPECT_EQ(Qlt_GetAltKeyMode(), 1);
  EXPECT_EQ(Qlt_GetDisplayLevel(), 4);
  EXPECT_EQ(Qlt_GetImagePasteResolution(&use), 0);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(Qlt_GetMathModeKey(), 1);
  EXPECT_EQ(Qlt_GetTextBackslashMode(), 0);
  EXPECT_EQ(Qlt_GetUseTexInterpreter(), 1);
  EXPECT_FALSE(Qlt_IsArrayTableMode());
  EXPECT_EQ(Qlt_IsEnableVoiceChangeMenu(), 0);
  EXPECT_EQ(Qlt_IsIncludeChemicalInputMode(), 0);
  EXPECT_FALSE(Qlt_IsOldTableConvert());
  EXPECT_TRUE(Qlt_IsPageTitleControl());
  EXPECT_EQ(ImageAltTextReading(), 0);
  EXPECT_EQ(Qlt_GetFracMode(), 0);
  xml::Document none;
  EXPECT_EQ(Qlt_GetResourceXml(&none), 0);
}

TEST_F(LibraryModes, SettersAnswerAndStore) {
  struct Case {
    const char* what;
    std::function<int()> set;
    int answer;
    std::function<int()> get;
    int stored;
  };
  const Case cases[] = {
      {"alt key 2", [] { return Qlt_SetAltKeyMode(2); }, 2, Qlt_GetAltKeyMode, 2},
      {"alt key 0", [] { return Qlt_SetAltKeyMode(0); }, 0, Qlt_GetAltKeyMode, 0},
      {"alt key -1 is above 2", [] { return Qlt_SetAltKeyMode(static_cast<unsigned>(-1)); }, -1, Qlt_GetAltKeyMode, 0},
      {"alt key 3", [] { return Qlt_SetAltKeyMode(3); }, -1, Qlt_GetAltKeyMode, 0},
      {"display level 0", [] { return Qlt_SetDisplayLevel(0); }, 1, Qlt_GetDisplayLevel, 1},
      {"display level 9", [] { return Qlt_SetDisplayLevel(9); }, 4, Qlt_GetDisplayLevel, 4},
      {"display level 3", [] { return Qlt_SetDisplayLevel(3); }, 3, Qlt_GetDisplayLevel, 3},
      {"math key 1 while 1", [] { return Qlt_SetMathModeKey(1); }, 0, Qlt_GetMathModeKey, 1},
      {"math key 0", [] { return Qlt_SetMathModeKey(0); }, 1, Qlt_GetMathModeKey, 0},
      {"math key 2", [] { return Qlt_SetMathModeKey(2); }, 0, Qlt_GetMathModeKey, 0},
      {"backslash mode unchanged", [] { return Qlt_SetTextBackslashMode(-5); }, -5, Qlt_GetTextBackslashMode, -5},
      {"tex interpreter 7", [] { return Qlt_SetUseTexInterpreter(7); }, 1, Qlt_GetUseTexInterpreter, 1},
      {"tex interpreter 0", [] { return Qlt_SetUseTexInterpreter(0); }, 0, Qlt_GetUseTexInterpreter, 0},
      {"array table 0x100: low byte 0", [] { return int(Qlt_SetArrayTableMode(0x100)); }, 0,
       [] { return int(Qlt_IsArrayTableMode()); }, 0},
      {"array table 0x101", [] { return int(Qlt_SetArrayTableMode(0x101)); }, 1,
       [] { return int(Qlt_IsArrayTableMode()); }, 1},
      {"voice menu 5 answers 1", [] { return Qlt_EnableVoiceChangeMenu(5); }, 1, Qlt_IsEnableVoiceChangeMenu, 1},
      {"voice menu 0 answers 1", [] { return Qlt_EnableVoiceChangeMenu(0); }, 1, Qlt_IsEnableVoiceChangeMenu, 0},
      {"chemical -1", [] { return Qlt_SetIncludeChemicalInputMode(-1); }, 1, Qlt_IsIncludeChemicalInputMode, 1},
      {"old tables 0x200", [] { return int(Qlt_SetOldTableConvert(0x200)); }, 0,
       [] { return int(Qlt_IsOldTableConvert()); }, 0},
      {"old tables 2", [] { return int(Qlt_SetOldTableConvert(2)); }, 1, [] { return int(Qlt_IsOldTableConvert()); }, 1},
      {"page title 0x100", [] { return int(Qlt_ShowPageTitleControl(0x100)); }, 0,
       [] { return int(Qlt_IsPageTitleControl()); }, 0},
      {"alt text reading 3", [] { return Qlt_ImageAltTextReadChange(3); }, 1, ImageAltTextReading, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(), c.answer) << c.what;
    EXPECT_EQ(c.get(), c.stored) << c.what;
  }
}

TEST_F(LibraryModes, ImagePasteResolutionAndItsUseFlag) {
  int use = -1;
  EXPECT_EQ(Qlt_SetImagePasteResolution(300, 0), 0);
  EXPECT_EQ(Qlt_GetImagePasteResolution(&use), 300);
  EXPECT_EQ(use, 0);
  Qlt_SetImagePasteResolution(300, 2);
  EXPECT_EQ(Qlt_GetImagePasteResolution(&use), 300);
  EXPECT_EQ(use, 1);
  Qlt_SetImagePasteResolution(-1, 1);  // no resolution: the flag stays off
  EXPECT_EQ(Qlt_GetImagePasteResolution(&use), -1);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(Qlt_GetImagePasteResolution(nullptr), -1);
}

TEST_F(LibraryModes, DisplayLevelReloadsTheContextMenu) {
  Qlt_SetDisplayLevel(0);
  Qlt_SetDisplayLevel(9);
  EXPECT_EQ(reloads_, 2);
  // The custom level goes to the code table, which refuses a level outside 1..4.
  EXPECT_EQ(Qlt_DisplayLevelCustom(2), 1);
  EXPECT_EQ(GlyphbankPack_DisplayLevel(), 2);
  EXPECT_EQ(reloads_, 3);
  EXPECT_EQ(Qlt_DisplayLevelCustom(7), 0);
  EXPECT_EQ(GlyphbankPack_DisplayLevel(), 2);
  EXPECT_EQ(reloads_, 3);
}

TEST_F(LibraryModes, TwelveDefaultColours) {
  tagQLCOLORINFO info;
  std::fill_n(reinterpret_cast<unsigned char*>(&info), sizeof info, 0xAB);
  ASSERT_EQ(Qlt_GetDefaultColorInfo(&info), 1);
  const COLORREF expected[12] = {0xFFFFFF, 0x000000, 0x0000E0, 0xFF0000, 0x000060, 0x007000,
                                 0xC0C0C0, 0x000000, 0x800000, 0x00FF00, 0x00FFFF, 0x00A000};
  const auto* fields = reinterpret_cast<const COLORREF*>(&info);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i + 1;
  EXPECT_EQ(Qlt_GetDefaultColorInfo(nullptr), 0);
}

TEST_F(LibraryModes, ResourceDocumentIsSharedAndCleared) {
  xml::Document resources;
  ASSERT_TRUE(resources.loadXML(std::string_view("<resource><message id='a'>x</message></resource>")));
  EXPECT_EQ(Qlt_SetResourceXml(&resources), 1);
  xml::Document out = xml::Document::null();
  ASSERT_EQ(Qlt_GetResourceXml(&out), 1);
  EXPECT_TRUE(out == resources);
  EXPECT_EQ(Qlt_GetResourceXml(nullptr), 0);
  EXPECT_EQ(Qlt_SetResourceXml(nullptr), 0);
  EXPECT_TRUE(LibraryResourceDocument().isNull());
  const xml::Document null = xml::Document::null();
  EXPECT_EQ(Qlt_SetResourceXml(&null), 0);
}

TEST_F(LibraryModes, StubsAnswerZero) {
  int value = 5;
  EXPECT_EQ(Qlt_VoiceButtonEnable(&value, nullptr, &value), 0);
  EXPECT_EQ(OmlData_GetFontFace(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Oml_GetSpeechXmlString(&value, &value, &value), 0);
  EXPECT_EQ(Qlt_OmlxUpdate(&value), 0);
  EXPECT_EQ(Qlt_RegistExcludeWords(nullptr), 0);
  EXPECT_EQ(value, 5);
}

class FractionModeTest : public LibraryModes {
 protected:
  void SetUp() override {
    LibraryModes::SetUp();
    ASSERT_TRUE(table_.load(std::string(SAYVANE_FIXTURES_DIR) + "/extraentity/ExtraEntity.xml"));
    SetExtraEntityDocument(table_);
  }
  std::vector<std::u16string> FracTypes() const {
    std::vector<std::u16string> types;
    for (const xml::Node& type :
         table_.selectNodes(std::string_view("/ExtraEntity/command[@name='frac']/MathUnit/MathLink/@type")))
      types.push_back(type.nodeValue());
    return types;
  }
  xml::Document table_;
};

TEST_F(FractionModeTest, SetFracModeSwapsTheFractionLinksAndTheLinkOrder) {
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(Qlt_SetFracMode(1), 1);
    EXPECT_EQ(Qlt_GetFracMode(), 1);
    EXPECT_EQ(FracTypes(), (std::vector<std::u16string>{u"UNDER", u"UPPER"}));
  }
  // Entering a fraction in mode 1 goes from the denominator to the numerator.
  std::vector<int> kinds;
  ASSERT_EQ(ResolveExtraEntityCommand("frac", kinds, false), 2);
  EXPECT_EQ(kinds, (std::vector<int>{64, 49}));

  EXPECT_EQ(Qlt_SetFracMode(0), 1);
  EXPECT_EQ(Qlt_GetFracMode(), 0);
  EXPECT_EQ(FracTypes(), (std::vector<std::u16string>{u"UPPER", u"UNDER"}));
  kinds.clear();
  ASSERT_EQ(ResolveExtraEntityCommand("frac", kinds, false), 2);
  EXPECT_EQ(kinds, (std::vector<int>{49, 64}));
}

TEST_F(FractionModeTest, SetFracModeChangesNothingWithoutTwoLinks) {
  SetExtraEntityDocument(xml::Document::null());
  EXPECT_EQ(Qlt_SetFracMode(1), 0);
  EXPECT_EQ(Qlt_GetFracMode(), 0);

  xml::Document threeLinks;
  ASSERT_TRUE(threeLinks.loadXML(std::string_view(
      "<ExtraEntity><command name='frac'><MathUnit><MathLink type='UPPER'/><MathLink type='UNDER'/>"
      "<MathLink type='RSUP'/></MathUnit></command></ExtraEntity>")));
  SetExtraEntityDocument(threeLinks);
  EXPECT_EQ(Qlt_SetFracMode(1), 0);
  EXPECT_EQ(Qlt_GetFracMode(), 0);
  EXPECT_EQ(threeLinks.selectSingleNode(std::string_view("//MathLink/@type")).nodeValue(), u"UPPER");
}

TEST_F(FractionModeTest, ComparatorSortsUnderBeforeUpperInModeOne) {
  const auto sorted = [](int mode) {
    SetFracModeForTesting(mode);
    std::vector<int> kinds{64, 49, 16};
    std::qsort(kinds.data(), kinds.size(), sizeof(int), [](const void* a, const void* b) {
      return CompareLinkKindsByFracMode(static_cast<const int*>(a), static_cast<const int*>(b));
    });
    std::vector<int> strict{145, 64, 0, 49, 16, 128};
    std::sort(strict.begin(), strict.end(), LinkKindSortsBefore);
    return std::make_pair(kinds, strict);
  };
  EXPECT_EQ(sorted(1).first, (std::vector<int>{16, 64, 49}));
  EXPECT_EQ(sorted(1).second, (std::vector<int>{0, 16, 64, 49, 128, 145}));
  EXPECT_EQ(sorted(0).first, (std::vector<int>{16, 49, 64}));
  EXPECT_EQ(sorted(0).second, (std::vector<int>{0, 16, 49, 64, 128, 145}));
}

class DefaultFontTest : public LibraryModes {
 protected:
  void SetUp() override {
    LibraryModes::SetUp();
    ResetOmlTemplateState();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "defaultfont" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  xml::Node Body() {
    xml::Document document = xml::Document::null();
    EXPECT_EQ(Qlt_GetOrvaneDoc(&document), 1);
    return document.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  }
  fs::path folder_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter scope_{boxes_};
};

TEST_F(DefaultFontTest, ChangesTheTemplateOfTheCurrentVersionOnlyWhereItDiffers) {
  ASSERT_TRUE(WriteTemplateFiles(folder_, false));
  SetTemplateFolder(folder_);
  EXPECT_EQ(Qlt_SetDefaultFont("Arial", 12), 1);
  EXPECT_EQ(Body().getAttribute(std::string_view("fontface")), u"Arial");
  EXPECT_EQ(Body().getAttribute(std::string_view("fontsize")), u"12pt");
  EXPECT_EQ(Qlt_SetDefaultFont("Arial", 12), 0);

  // A face the ANSI code page lacks is kept as it is.
  EXPECT_EQ(Qlt_SetDefaultFont("Noto Sans 한국어", 10), 1);
  EXPECT_EQ(Body().getAttribute(std::string_view("fontface")), u"Noto Sans 한국어");
  EXPECT_EQ(Body().getAttribute(std::string_view("fontsize")), u"10pt");
  // The template file keeps its own version: new documents are relabelled when they are
  // made, never the file they are made from.
  xml::Document saved;
  ASSERT_TRUE(saved.load((folder_ / kOrvane25DocFileName).string()));
  EXPECT_EQ(saved.documentElement().getAttribute(std::string_view("version")), u"2.5");
  // The 2.4 template is untouched.
  Qlt_SetCurrentOmlVersion(240);
  EXPECT_EQ(Body().getAttribute(std::string_view("fontface")), u"Times New Roman");
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(DefaultFontTest, NewDocumentOnlyReplacesTheCallersHandle) {
  ASSERT_TRUE(WriteTemplateFiles(folder_, false));
  SetTemplateFolder(folder_);
  // The caller's handle held a document that others share: it stays whole.
  xml::Document shared;
  ASSERT_TRUE(shared.loadXML(std::string_view("<kept>text</kept>")));
  xml::Document out = shared;
  ASSERT_EQ(Qlt_GetOrvaneDoc(&out), 1);
  EXPECT_FALSE(out == shared);
  EXPECT_EQ(out.documentElement().nodeName(), u"OrvaneDocument");
  EXPECT_EQ(shared.xml().find(u"<kept>text</kept>") != std::u16string::npos, true);
  // A failure leaves the handle as it was.
  SetTemplateFolder(folder_ / "missing");
  boxes_.Answer(IDOK);
  out = shared;
  EXPECT_EQ(Qlt_GetOrvaneDoc(&out), 0);
  EXPECT_TRUE(out == shared);
}

TEST_F(DefaultFontTest, RefusedWithoutFaceOrTemplate) {
  EXPECT_EQ(Qlt_SetDefaultFont(nullptr, 12), 0);
  EXPECT_EQ(Qlt_SetDefaultFont("Arial", 12), 0);  // no template folder: no template to change
  EXPECT_TRUE(boxes_.Asked().empty());
}

}  // namespace
