// The program's settings: every value it keeps, with its section, name and default, and
// the accessors that do more than read one value.
//
// The program's profile is the per-user store of the registry key Brisvale and the
// profile name Sayvane, which is the file $XDG_CONFIG_HOME/Brisvale/Sayvane.ini (see
// platform/profile/UserRegistry.h for its format). Three sections: `Settings`,
// `TexSettings` and `Window`. Integers are DWORD values, texts string values, the colour
// record a binary value; a missing value reads as the default its reader passes.
//
// The defaults below are the ones most readers pass. A few values are read with another
// default at one place (for example `PageLayout` is 1 for new documents); such readers
// pass their own default to GetInt. Values whose default is the edit-control or speech
// library's current mode (`DisplayLevel`, `MathChangeKey`, ...) have no fixed default:
// start-up passes the library's mode.
//
// Tool commands: the stored command lines keep their %n placeholder (the document's name
// without extension). The tools are TeX Live's programs, so the default command lines
// name them as Linux does ("dvipdfmx", "dvips"); a command line carried over from a
// Windows profile ("dvipdfmx.exe %n.dvi") is read as it is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile/AppProfile.h"
#include "platform/win/types.h"

namespace app {

inline constexpr char16_t kRegistryKey[] = u"Brisvale";
inline constexpr char16_t kProfileName[] = u"Sayvane";

inline constexpr char16_t kSettingsSection[] = u"Settings";
inline constexpr char16_t kTexSettingsSection[] = u"TexSettings";
inline constexpr char16_t kWindowSection[] = u"Window";

// One integer value with the default its readers pass.
struct IntSetting {
  const char16_t* section;
  const char16_t* name;
  int defaultValue;
};

// One text value with the default its readers pass.
struct TextSetting {
  const char16_t* section;
  const char16_t* name;
  const char16_t* defaultValue;
};

namespace settings {

// Section Settings: modes pushed into the libraries at start and read back at exit.
inline constexpr TextSetting kOmlVersion{kSettingsSection, u"Oml Version", u"2.5"};
inline constexpr IntSetting kDirectTableEdit{kSettingsSection, u"DirectTableEdit", 0};
inline constexpr IntSetting kVxrKeyEchoMode{kSettingsSection, u"VXR_KeyEchoMode", 1};
inline constexpr IntSetting kVxrReadMode{kSettingsSection, u"VXR_ReadMode", 0};
inline constexpr IntSetting kVxrFracReadMode{kSettingsSection, u"VXR_FracReadMode", 0};
inline constexpr IntSetting kVxrPullDownRead{kSettingsSection, u"VXR_PullDownRead", 1};
inline constexpr IntSetting kVxrLineEndReturnRead{kSettingsSection, u"VXR_LineEndReturnRead", 1};
inline constexpr IntSetting kVxrMathSpaceRead{kSettingsSection, u"VXR_MathSpaceRead", 1};
// How formulas in the text are read (speech/MathReadMode.h): announced unless the user
// chose another mode.
inline constexpr IntSetting kVxrMathReadMode{kSettingsSection, u"VXR_MathReadMode", 2};
inline constexpr TextSetting kOxPath{kSettingsSection, u"OxPath", u""};
inline constexpr IntSetting kPmlSupport{kSettingsSection, u"PmlSupport", 0};
// "Japanese" or "English": the user-interface language of the next start.
inline constexpr TextSetting kLanguage{kSettingsSection, u"Language", u""};
// The interface language the reading table was last chosen for: while it is the language
// in force, the reading table the user chose since stays.
inline constexpr TextSetting kReadSettingLanguage{kSettingsSection, u"ReadSettingLanguage", u""};
// The name of the reading table chosen then (the file in the speech library's folders).
inline constexpr TextSetting kReadSettingFile{kSettingsSection, u"ReadSettingFile", u""};
// How a screen reader is given the formulas of the document (editctl/window/
// AccessibleRunText.h): 0 the words of their plain reading, 1 their LaTeX source.
inline constexpr IntSetting kScreenReaderFormulas{kSettingsSection, u"ScreenReaderFormulas", 0};
// The program's own echo of moves and edits (0 off, while a screen reader speaks alone).
inline constexpr IntSetting kSpeechEcho{kSettingsSection, u"SpeechEcho", 1};

// Values whose default is the library's current mode (no fixed default) or that are only
// written: the caller passes the default.
inline constexpr char16_t kDisplayLevel[] = u"DisplayLevel";
inline constexpr char16_t kMathChangeKey[] = u"MathChangeKey";
inline constexpr char16_t kTextBackslashMode[] = u"TextBackslashMode";
inline constexpr char16_t kFracMode[] = u"FracMode";
inline constexpr char16_t kVxrHighlightMode[] = u"VXR_HighlightMode";
inline constexpr char16_t kMathMLExtension[] = u"MathMLExtension";

// Import and export commands offered, with the defaults of the document's copies.
inline constexpr IntSetting kImportTEX{kSettingsSection, u"ImportTEX", 1};
inline constexpr IntSetting kImportMathML{kSettingsSection, u"ImportMathML", 1};
inline constexpr IntSetting kImportPML{kSettingsSection, u"ImportPML", 0};
inline constexpr IntSetting kImportScan{kSettingsSection, u"ImportScan", 1};
inline constexpr IntSetting kImportImage{kSettingsSection, u"ImportImage", 1};
inline constexpr IntSetting kImpPmlDel{kSettingsSection, u"ImpPmlDel", 1};
// Every reader that acts on it passes 0; only the document's unused copy reads it with 1.
inline constexpr IntSetting kImpImageArea{kSettingsSection, u"ImpImageArea", 0};
inline constexpr IntSetting kExportTEX{kSettingsSection, u"ExportTEX", 1};
inline constexpr IntSetting kExportHTML{kSettingsSection, u"ExportHTML", 1};
inline constexpr IntSetting kExportMathML{kSettingsSection, u"ExportMathML", 1};
inline constexpr IntSetting kExportHRTEX{kSettingsSection, u"ExportHRTEX", 1};
inline constexpr IntSetting kExportJBC{kSettingsSection, u"ExportJBC", 0};
inline constexpr IntSetting kExportKAMS{kSettingsSection, u"ExportKAMS", 0};
inline constexpr IntSetting kExportUBC{kSettingsSection, u"ExportUBC", 0};
inline constexpr IntSetting kUBCGrade2{kSettingsSection, u"UBCGrade2", 1};
// Option bits of the recognition imports' dialogs; the image and PDF imports read it
// with kImportFlagsImageDefault.
inline constexpr IntSetting kImportFlags{kSettingsSection, u"ImportFlags", 0};
inline constexpr int kImportFlagsImageDefault = static_cast<int>(0x8000001DU);

// Display and editing.
inline constexpr IntSetting kPageLayout{kSettingsSection, u"PageLayout", 0};
inline constexpr IntSetting kEnableStyle{kSettingsSection, u"EnableStyle", 0};
inline constexpr IntSetting kEntityMode{kSettingsSection, u"EntityMode", 3};
inline constexpr IntSetting kSpaceMode{kSettingsSection, u"SpaceMode", 4};
inline constexpr IntSetting kCtrlAndUpDownSuper{kSettingsSection, u"CtrlAndUpDownSuper", 0};
// The caret's width in pixels, 1 to 8; 0: the desktop's text cursor width (AppUtility.h).
inline constexpr IntSetting kCaretWidth{kSettingsSection, u"CaretWidth", 0};
inline constexpr char16_t kColors[] = u"Colors";  // binary, one tagQLCOLORINFO (48 bytes)

// Main frame bars.
inline constexpr IntSetting kTexBarWidth{kSettingsSection, u"TexBarWidth", 0};
inline constexpr IntSetting kShowLastReadingBar{kSettingsSection, u"ShowLastReadingBar", 0};
inline constexpr IntSetting kShowCurrentLaTeXBar{kSettingsSection, u"ShowCurrentLaTeXBar", 0};
inline constexpr IntSetting kShowBrailleCodeBar{kSettingsSection, u"ShowBrailleCodeBar", 0};

// LaTeX export and the TeX tool chain.
inline constexpr IntSetting kAutoCompile{kSettingsSection, u"AutoCompile", 1};
inline constexpr IntSetting kShowDVIViewer{kSettingsSection, u"ShowDVIViewer", 1};
inline constexpr IntSetting kOverWritePrompt{kSettingsSection, u"OverWritePrompt", 1};
inline constexpr IntSetting kTexRubySupport{kSettingsSection, u"TexRubySupport", 0};
inline constexpr IntSetting kShowLateXConsole{kSettingsSection, u"ShowLateXConsole", 1};
inline constexpr IntSetting kDviPdfmType{kSettingsSection, u"DviPdfmType", 0};
inline constexpr TextSetting kDvipdfmCommand{kSettingsSection, u"DvipdfmCommand", u"dvipdfmx %n.dvi"};
inline constexpr TextSetting kDviPskOption{kSettingsSection, u"DviPskOption", u""};
inline constexpr TextSetting kDvipskCommand{kSettingsSection, u"DvipskCommand", u"dvips -D 600 %n.dvi"};
inline constexpr IntSetting kDviAutoPageMode{kSettingsSection, u"DviAutoPageMode", 1};
inline constexpr IntSetting kZpwIntervalTime{kSettingsSection, u"ZPW_IntervalTime", 500};

// Section TexSettings.
inline constexpr IntSetting kUseDoubleNewline{kTexSettingsSection, u"UseDoubleNewline", 0};
inline constexpr IntSetting kWYSIWYG{kTexSettingsSection, u"WYSIWYG", 0};

// Section Window: placements in the text form "left,top,width,height,show".
inline constexpr char16_t kPosition[] = u"Position";
inline constexpr char16_t kTexLogDialog[] = u"TexLogDialog";

}  // namespace settings

// The DVI converters as TeX Live names them, and the program names older profiles wrote.
inline constexpr std::u16string_view kDvipdfmxProgram = u"dvipdfmx";
inline constexpr std::u16string_view kDvipdfmProgram = u"dvipdfm";
inline constexpr std::u16string_view kDvipsProgram = u"dvips";

// The program's profile. Cheap to make: every read and write goes to the file, so two
// objects see each other's writes.
class AppSettings {
 public:
  AppSettings();

  profile::AppProfile& Profile() { return profile_; }
  const profile::AppProfile& Profile() const { return profile_; }

  int GetInt(const IntSetting& setting) const;
  int GetInt(const IntSetting& setting, int defaultValue) const;
  bool WriteInt(const IntSetting& setting, int value);
  std::u16string GetText(const TextSetting& setting) const;
  bool WriteText(const TextSetting& setting, std::u16string_view value);

  // Values without a fixed default, in section Settings.
  int GetSettingsInt(const char16_t* name, int defaultValue) const;
  bool WriteSettingsInt(const char16_t* name, int value);

  // The markup version of new documents: 260 when `Oml Version` is "2.6", else 250.
  int OmlVersion() const;

  // The twelve display colours (tagQLCOLORINFO's field order, COLORREF); nothing when
  // the value is missing or not exactly 48 bytes.
  std::optional<std::array<COLORREF, 12>> GetColors() const;
  bool WriteColors(const std::array<COLORREF, 12>& colors);

  // The DVI-to-PDF command line. A profile that never chose one gets the dvipdfm form
  // once and is marked (`DviPdfmType` 1); from then on the stored command (default
  // "dvipdfmx %n.dvi"). *usesDvipdfmx: the command begins with "dvipdfmx" (any case).
  std::u16string GetDviToPdfCommand(bool* usesDvipdfmx);
  // The DVI-to-PostScript command line, always holding "%n". An option text of the older
  // form (`DviPskOption`) is moved into `DvipskCommand` first.
  std::u16string GetDviToPsCommand();

 private:
  profile::AppProfile profile_;
};

}  // namespace app
