// The program's settings in a private configuration home: defaults of a fresh profile,
// every kind of value written and read back by a second settings object, the file they
// land in, and the two tool-command accessors with their one-time conversions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "platform/text/Encoding.h"

namespace {

namespace fs = std::filesystem;
using app::AppSettings;
namespace settings = app::settings;

// Every test runs against its own configuration home, named after the process id and the test, so
// parallel runs do not read each other's settings. An AppSettings object belongs in the test body,
// where SetUp has already pointed XDG_CONFIG_HOME at that folder.
class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because a later setenv may invalidate the pointer getenv returned. An
    // unset variable is remembered as empty and put back as empty, which the XDG rules treat
    // alike.
    previous_ = previous != nullptr ? previous : "";
    home_ = fs::temp_directory_path() /
            ("sayvane_settings_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of the same name; an old ini file in
    // it would spoil the fresh-profile checks.
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
    fs::remove_all(home_);
  }
  // Spells out the expected location independently of the program. If the program's folder or file
  // name changes, the round-trip test fails here, while the fresh-profile test would go on passing
  // because it only checks absence.
  fs::path IniFile() const { return home_ / "Brisvale" / "Sayvane.ini"; }

  fs::path home_;
  std::string previous_;
};

// Shared by the default test and the round-trip test. A new integer setting is covered by neither
// until it is added here.
const std::vector<app::IntSetting> kIntSettings = {
    settings::kDirectTableEdit, settings::kVxrKeyEchoMode, settings::kVxrReadMode, settings::kVxrFracReadMode,
    settings::kVxrPullDownRead, settings::kVxrLineEndReturnRead, settings::kVxrMathSpaceRead, settings::kPmlSupport,
    settings::kImportTEX, settings::kImportMathML, settings::kImportPML, settings::kImportScan,
    settings::kImportImage, settings::kImpPmlDel, settings::kImpImageArea, settings::kExportTEX,
    settings::kExportHTML, settings::kExportMathML, settings::kExportHRTEX, settings::kExportJBC,
    settings::kExportKAMS, settings::kExportUBC, settings::kUBCGrade2, settings::kImportFlags,
    settings::kPageLayout, settings::kEnableStyle, settings::kEntityMode, settings::kSpaceMode,
    settings::kCtrlAndUpDownSuper, settings::kTexBarWidth, settings::kShowLastReadingBar,
    settings::kShowCurrentLaTeXBar, settings::kShowBrailleCodeBar, settings::kAutoCompile,
    settings::kShowDVIViewer, settings::kOverWritePrompt, settings::kTexRubySupport, settings::kShowLateXConsole,
    settings::kDviPdfmType, settings::kDviAutoPageMode, settings::kZpwIntervalTime, settings::kUseDoubleNewline,
    settings::kWYSIWYG};

TEST_F(AppSettingsTest, FreshProfileReadsDefaultsAndWritesNothing) {
  const AppSettings fresh;
  for (const app::IntSetting& setting : kIntSettings) {
    // Compares with the default the setting itself carries, so this proves the fallback for a
    // missing entry, not that a particular default number is right.
    EXPECT_EQ(fresh.GetInt(setting), setting.defaultValue) << text::Utf16ToUtf8(setting.name);
  }
  EXPECT_EQ(fresh.GetText(settings::kOmlVersion), u"2.5");
  // The version text is read as a number times one hundred: "2.5" gives 250, and "2.6" in the next
  // test gives 260.
  EXPECT_EQ(fresh.OmlVersion(), 250);
  EXPECT_EQ(fresh.GetText(settings::kOxPath), u"");
  EXPECT_EQ(fresh.GetSettingsInt(settings::kDisplayLevel, 7), 7);  // the library's level is passed
  EXPECT_FALSE(fresh.GetColors().has_value());
  // Checked last so that it covers all the reads above: none of them may create the file.
  EXPECT_FALSE(fs::exists(IniFile()));
}

TEST_F(AppSettingsTest, EveryValueWrittenIsReadBackFromTheProgramsIniFile) {
  {
    // The writer is confined to this block and destroyed before the reader is built, so the values
    // read back cannot come from the writer object.
    AppSettings writer;
    // Adding 7 keeps each stored value apart from its default; a default of 0 is stored as 7, so a
    // reader that merely fell back would fail.
    for (const app::IntSetting& setting : kIntSettings) ASSERT_TRUE(writer.WriteInt(setting, setting.defaultValue + 7));
    ASSERT_TRUE(writer.WriteSettingsInt(settings::kFracMode, 1));
    ASSERT_TRUE(writer.WriteText(settings::kOmlVersion, u"2.6"));
    ASSERT_TRUE(writer.WriteText(settings::kOxPath, u"/opt/openxm/bin"));
    ASSERT_TRUE(writer.WriteText(settings::kLanguage, u"English"));
    std::array<COLORREF, 12> colors{};
    // Gives twelve distinct colours, from 0x010203 up to 0x0C1824, with no carry between the
    // bytes, so a shifted or truncated record would show.
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<COLORREF>(0x010203 * (i + 1));
    ASSERT_TRUE(writer.WriteColors(colors));
  }
  ASSERT_TRUE(fs::exists(IniFile()));
  const AppSettings reader;
  for (const app::IntSetting& setting : kIntSettings) EXPECT_EQ(reader.GetInt(setting), setting.defaultValue + 7);
  // The fallback 0 differs from the stored 1, so only a real read can pass.
  EXPECT_EQ(reader.GetSettingsInt(settings::kFracMode, 0), 1);
  EXPECT_EQ(reader.OmlVersion(), 260);
  EXPECT_EQ(reader.GetText(settings::kOxPath), u"/opt/openxm/bin");
  EXPECT_EQ(reader.GetText(settings::kLanguage), u"English");
  // Must stop the test on failure, since the next check dereferences the optional.
  ASSERT_TRUE(reader.GetColors().has_value());
  // The last of the twelve entries is the one a record cut short would lose.
  EXPECT_EQ((*reader.GetColors())[11], 0x010203u * 12);

  // The sections are the registry's keys: the TeX values do not land in Settings.
  const profile::UserRegistry store = reader.Profile().Registry();
  // WriteInt was given no section, so the setting alone decides where its value lands.
  EXPECT_TRUE(store.GetDword(u"TexSettings", u"WYSIWYG").has_value());
  EXPECT_FALSE(store.GetDword(u"Settings", u"WYSIWYG").has_value());
}

TEST_F(AppSettingsTest, ColoursOfAnotherLengthAreIgnored) {
  AppSettings store;
  // 44 bytes make eleven four-byte colours, one short of the twelve expected. GetColors must then
  // report no value rather than a partly filled array.
  const std::vector<BYTE> shortRecord(44, 0x11);
  // WriteColors accepts only a full array of twelve, so a record of the wrong length has to be
  // written through the profile directly.
  store.Profile().WriteProfileBinary(app::kSettingsSection, settings::kColors, shortRecord.data(),
                                        static_cast<UINT>(shortRecord.size()));
  EXPECT_FALSE(store.GetColors().has_value());
}

TEST_F(AppSettingsTest, FirstPdfCommandOfAFreshProfileIsDvipdfmThenTheStoredOne) {
  AppSettings store;
  // Starts as the opposite of the expected answer, so the call has to set it.
  bool usesDvipdfmx = true;
  EXPECT_EQ(store.GetDviToPdfCommand(&usesDvipdfmx), u"dvipdfm %n.dvi");
  EXPECT_FALSE(usesDvipdfmx);
  EXPECT_EQ(store.GetInt(settings::kDviPdfmType), 1);
  // The same call gives a different command the second time, because the first call on a fresh
  // profile also stores state for later ones. The order of these two calls is therefore part of
  // the test.
  EXPECT_EQ(store.GetDviToPdfCommand(&usesDvipdfmx), u"dvipdfmx %n.dvi");
  EXPECT_TRUE(usesDvipdfmx);

  // A command carried over from a Windows profile keeps its form and still counts.
  store.WriteText(settings::kDvipdfmCommand, u"DVIPDFMX.exe -p a4 %n.dvi");
  EXPECT_EQ(store.GetDviToPdfCommand(&usesDvipdfmx), u"DVIPDFMX.exe -p a4 %n.dvi");
  // The program is recognised despite the capitals, the .exe ending and the extra options.
  EXPECT_TRUE(usesDvipdfmx);
}

TEST_F(AppSettingsTest, OldPostScriptOptionMovesIntoTheCommandAndIsDeleted) {
  AppSettings store;
  // The old entry holds options only; the conversion puts "dvips " in front of them to make a full
  // command.
  store.WriteText(settings::kDviPskOption, u"-D 300 %n.dvi");
  EXPECT_EQ(store.GetDviToPsCommand(), u"dvips -D 300 %n.dvi");
  // With the old entry gone there is nothing left to convert on a later call, which reads the
  // stored command checked below.
  EXPECT_FALSE(store.Profile().Registry().GetString(u"Settings", u"DviPskOption").has_value());
  EXPECT_EQ(store.GetText(settings::kDvipskCommand), u"dvips -D 300 %n.dvi");
}

TEST_F(AppSettingsTest, PostScriptCommandAlwaysHoldsTheNamePlaceholder) {
  struct Case {
    const char16_t* stored;
    const char16_t* expected;
  };
  // The null case comes first, while the profile holds no command yet. For "dvips" the text " %n"
  // is appended; "%n.dvi" gets the same because its placeholder stands at position 0, where the
  // program name belongs. "dvips  -D 600 " already ends in a space after the double one is
  // reduced, so only a single space precedes the added "%n".
  const Case cases[] = {
      {nullptr, u"dvips -D 600 %n.dvi"},       // the default
      {u"dvips", u"dvips %n"},                 // no placeholder
      {u"%n.dvi", u"%n.dvi %n"},               // a placeholder in first place does not count
      {u"dvips  -D 600 ", u"dvips -D 600 %n"},  // double spaces become one
      {u"dvips -o %n.ps %n.dvi", u"dvips -o %n.ps %n.dvi"},
  };
  // All cases share one profile, and each write replaces the command left by the case before,
  // including any form the accessor may have stored.
  for (const Case& c : cases) {
    AppSettings store;
    store.Profile().WriteProfileString(app::kSettingsSection, settings::kDvipskCommand.name, c.stored);
    EXPECT_EQ(store.GetDviToPsCommand(), c.expected);
  }
}

}  // namespace
