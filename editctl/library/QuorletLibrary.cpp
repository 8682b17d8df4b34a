#include "editctl/library/QuorletLibrary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "editctl/base/ExtraPlugin.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/OptionalLibraries.h"
#include "editctl/base/StyleTags.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/PictureMonoConvertDialog.h"
#include "editctl/dialogs/TableDialogHooks.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/phrases/PhraseStore.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/render/RenderColors.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/tables/TableViewClass.h"
#include "editctl/window/DrawingExports.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/MathView.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "converter/Converter.h"
#include "platform/gdi/FontResolver.h"
#include "platform/gdi/FontResources.h"
#include "platform/module/Module.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/text/Encoding.h"
#include "platform/win/SystemMetrics.h"
#include "speech/SpeechLibrary.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kOmlSection[] = u"OML";
constexpr char16_t kVersionKey[] = u"Version";
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kWakachigakiTypeKey[] = u"WakachigakiType";
constexpr int kDefaultWakachigakiType = 1;
constexpr char16_t kWakachigakiColorKey[] = u"WakachigakiColor";
constexpr COLORREF kDefaultWakachigakiColor = RGB(0x00, 0xA2, 0x00);

QuorletContext& Context() { return MutableQuorletContext(); }

// The library's file as the system knows it: the folder holds its data, and the INI
// file and the plug-in's settings are named after it.
fs::path LibraryFile() { return module::PathOfModuleContaining(reinterpret_cast<const void*>(&QuorletAttach)); }

// Every fonts/*.ttf beside the library, in name order (the listing's own order is not
// stable), added for the process.
int AddLibraryFonts(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder / "fonts", error)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (extension == ".ttf" && entry.is_regular_file(error)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int added = 0;
  for (const fs::path& file : files) added += AddFontResourceW(file.u16string().c_str());
  return added;
}

int ReadCaretWidth() {
  DWORD width = 0;
  return SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0) != 0 && width > 0 ? static_cast<int>(width) : 1;
}

int ReadWakachigakiType(profile::AppProfile& settings) {
  profile::CProfileScope perUser(settings, nullptr, kQuorlexProfileName);
  return WakachigakiTypeOfStoredValue(
      static_cast<int>(settings.GetProfileInt(kSettingsSection, kWakachigakiTypeKey, kDefaultWakachigakiType)));
}

// The mark colour: the profile holds "0x" and six hex digits of 0xRRGGBB; anything else
// gives the default.
COLORREF ReadWakachigakiColor(profile::AppProfile& settings) {
  profile::CProfileScope perUser(settings, nullptr, kQuorlexProfileName);
  const std::string text = text::Utf16ToUtf8(settings.GetProfileString(kSettingsSection, kWakachigakiColorKey, u""));
  unsigned rgb = 0;
  if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), rgb, 16);
    if (error == std::errc() && end == text.data() + text.size() && rgb <= 0xFFFFFF)
      return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  return kDefaultWakachigakiColor;
}

// A mark type or colour the user changed is kept where the start reads it.
void WriteWakachigakiType(int type) {
  if (!Context().attached) return;
  profile::CProfileScope perUser(Context().profile, nullptr, kQuorlexProfileName);
  Context().profile.WriteProfileInt(kSettingsSection, kWakachigakiTypeKey, type);
}

void WriteWakachigakiColor(COLORREF color) {
  if (!Context().attached) return;
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
  profile::CProfileScope perUser(Context().profile, nullptr, kQuorlexProfileName);
  Context().profile.WriteProfileString(kSettingsSection, kWakachigakiColorKey, text::Utf8ToUtf16(text).c_str());
}

}  // namespace

int WakachigakiTypeOfStoredValue(int stored) {
  if (stored > 7 && stored >= '0' && stored <= '9') return stored - '0';
  return stored;
}

bool QuorletAttach() { return QuorletAttachAt(LibraryFile().parent_path()); }

bool QuorletAttachAt(const fs::path& libraryFolder) {
  if (Context().attached) QuorletDetach();
  if (!gdi::FontsAvailable() || libraryFolder.empty()) return false;
  QuorletContext& c = Context();
  c = QuorletContext();
  c.libraryFolder = libraryFolder;
  c.module = EditControlInstance();

  BindYomizaReadText(libraryFolder);
  BindClustra(libraryFolder);
  c.fontsAdded = AddLibraryFonts(libraryFolder);
  c.profile.UseIniFile(text::Utf8ToUtf16(LibrarySettingsFile(libraryFolder).string()));
  c.caretWidth = ReadCaretWidth();
  ResetFrameUi(libraryFolder);  // dialogs and message boxes keep their answers in the same file
  SetMonochromeSettingsAsker(AskMonochromeSettings);  // a picture's black-and-white conversion asks here
  ResetLibraryModes();  // the modes a host sets start from their defaults (display level 4)
  c.ocrAvailable = FindOcrLibrary(libraryFolder);

  Qlt_SetCurrentOmlVersion(OmlVersionFromSettingText(c.profile.GetProfileString(kOmlSection, kVersionKey, u"2.6")));
  SetTemplateFolder(profile::DataFolderFor(libraryFolder));

  c.controlClassesRegistered = RegisterEditControlClass() && RegisterMathViewClass();
  RegisterTableViewClass(c.module);  // 0 when a host registered it first: the values are refreshed

  InitializeSpeech();  // the controls speak from here on
  SetTableViewSpeechGate([] { return IsSpeechStarted(); });
  SetOrvaneEditControlHandle(c.module);

  LoadOML25Library(libraryFolder, true);
  XMLConverter_Initialize();  // formulas' TeX texts (line texts, pictures) come from it
  c.omlDataFormat = RegisterClipboardFormatW(kOmlDataFormatName);
  c.omlDataFormatUnicode = RegisterClipboardFormatW(kOmlDataFormatUnicodeName);
  c.omlTableDataFormat = RegisterClipboardFormatW(kOmlTableDataFormatName);
  c.csvFormat = RegisterClipboardFormatW(kCsvFormatName);
  // From here on tables are read and written as tables, whoever uses the readers.
  InstallTableMarkupHooks();
  InstallPictureMarkupHooks();
  InstallTableDrawingHook();
  InstallTableDialogs();  // the table view and editor open the library's own dialogs

  LoadExtraPlugin(libraryFolder / LibraryFile().filename());
  BindKXRESAPI(libraryFolder);
  c.wakachigakiType = ReadWakachigakiType(c.profile);
  LoadWakachigakiSettings(c.wakachigakiType, ReadWakachigakiColor(c.profile));
  SetWakachigakiWriters(&WriteWakachigakiType, &WriteWakachigakiColor);
  c.attached = true;
  return true;
}

extern "C" int Qlt_Terminate() {
  PhraseStore().Close();
  try {
    TheContextMenu().Terminate();
  } catch (...) {
    // The menu's recent list could not be saved: the menus are gone all the same.
  }
  return 1;
}

void QuorletDetach() {
  QuorletContext& c = Context();
  if (!c.attached) return;
  // Phrases changed since the last list closed are written now; a failed write is told
  // to the user while the interface still stands.
  Qlt_Terminate();
  TerminateSpeech();
  UnregisterEditControlClass();
  UnregisterMathViewClass();
  UnregisterTableViewClass(c.module);
  SetTableViewSpeechGate({});
  SetMonochromeSettingsAsker(nullptr);
  OrvaneVXR_Terminate(0);
  c.profile.WriteProfileString(kOmlSection, kVersionKey,
                               text::Utf8ToUtf16(OmlVersionSettingText(Qlt_GetCurrentOmlVersion())).c_str());
  FreeStyleTagTables();
  ClearUndefinedStyleTags();
  RemoveTableMarkupHooks();
  RemovePictureMarkupHooks();
  UnloadExtraPlugin();
  SetWakachigakiWriters(nullptr, nullptr);
  LoadWakachigakiSettings(kDefaultWakachigakiType, kDefaultWakachigakiColor);
  UnbindOptionalLibraries();
  ResetLibraryData();
  ResetOmlTemplateState();
  c = QuorletContext();
}
