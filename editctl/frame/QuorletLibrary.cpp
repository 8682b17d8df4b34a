#include "editctl/frame/QuorletLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "editctl/dialogs/PictureMonoConvertDialog.h"
#include "editctl/frame/ExtraPlugin.h"
#include "editctl/frame/FrameUi.h"
#include "editctl/frame/LibraryInitialize.h"
#include "editctl/frame/LibraryModes.h"
#include "editctl/frame/OmlTemplates.h"
#include "editctl/frame/OptionalLibraries.h"
#include "editctl/frame/StyleTags.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/PictureMarkup.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/window/DrawingExports.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/MathView.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/converter/Converter.h"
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

QuorletContext& Context() {
  static QuorletContext context;
  return context;
}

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

}  // namespace

// Quorlet.ini beside the library, or in the per-user configuration folder when the
// library's folder cannot be written (an installed library).
fs::path LibrarySettingsFile(const fs::path& folder) {
  const fs::path beside = folder / "Quorlet.ini";
  if (::access(folder.c_str(), W_OK) == 0) return beside;
  const fs::path perUser = profile::ResolveProfilePath(u"Quorlet.ini");
  return perUser.empty() ? beside : perUser;
}

namespace {

int ReadCaretWidth() {
  DWORD width = 0;
  return SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0) != 0 && width > 0 ? static_cast<int>(width) : 1;
}

int ReadWakachigakiType(profile::AppProfile& settings) {
  profile::CProfileScope perUser(settings, nullptr, kQuorlexProfileName);
  return WakachigakiTypeOfStoredValue(
      static_cast<int>(settings.GetProfileInt(kSettingsSection, kWakachigakiTypeKey, kDefaultWakachigakiType)));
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
  SetTemplateFolder(libraryFolder);

  c.controlClassesRegistered = RegisterEditControlClass() && RegisterMathViewClass();

  InitializeSpeech();  // the controls speak from here on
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

  LoadExtraPlugin(libraryFolder / LibraryFile().filename());
  BindKXRESAPI(libraryFolder);
  c.wakachigakiType = ReadWakachigakiType(c.profile);
  c.attached = true;
  return true;
}

void QuorletDetach() {
  QuorletContext& c = Context();
  if (!c.attached) return;
  TerminateSpeech();
  UnregisterEditControlClass();
  UnregisterMathViewClass();
  SetMonochromeSettingsAsker(nullptr);
  OrvaneVXR_Terminate(0);
  c.profile.WriteProfileString(kOmlSection, kVersionKey,
                               text::Utf8ToUtf16(OmlVersionSettingText(Qlt_GetCurrentOmlVersion())).c_str());
  FreeStyleTagTables();
  ClearUndefinedStyleTags();
  RemoveTableMarkupHooks();
  RemovePictureMarkupHooks();
  UnloadExtraPlugin();
  UnbindOptionalLibraries();
  ResetLibraryData();
  ResetOmlTemplateState();
  c = QuorletContext();
}

const QuorletContext& Quorlet() { return Context(); }
const fs::path& QuorletLibraryFolder() { return Context().libraryFolder; }
profile::AppProfile& QuorletProfile() { return Context().profile; }
