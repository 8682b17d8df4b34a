#include "editctl/base/OptionalLibraries.h"

#include <array>
#include <optional>
#include <string>

#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr std::array<const char*, 15> kKxResApiEntries{
    "ResourceToReference",          "ResourceFileToReference",        "DrawHorizontalGradation",
    "MixColor",                     "AcceleratorToString",            "ElementToAcceleratorTable",
    "KXRESAPI_SetGlobalResource",   "KXRESAPI_GetGlobalResource",     "KXRESAPI_ResourceToDialogTexts",
    "KXRESAPI_GetResourceTextA",    "KXRESAPI_GetResourceTextW",      "KXRESAPI_GetResourceNodeA",
    "KXRESAPI_GetResourceNodeW",    "KXRESAPI_GetResourceElementA",   "KXRESAPI_GetResourceElementW"};
constexpr std::size_t kKxResourceToDialogTexts = 8;
constexpr std::size_t kKxGetResourceTextW = 10;

constexpr std::array<const char*, 2> kClustraEntries{"GetClustra", "FreeClustra"};

constexpr std::array<const char*, 26> kOml25Entries{
    "OML25FileToOML",         "OML25ImportImage",        "OML25ImportImageUI",
    "OML25ImportPdfUI",       "OML25ImportScan",         "OML25ImportScanUI",
    "OML25ImportUI",          "OML25_CreateImageViewWindow", "OML25_CreateImageViewWindowEx",
    "OML25_GetOrvaneDoc",     "OML25_OrvaneOcrEnable",   "OML25_Initialize",
    "OML25_SetOcrParams",     "OML25_SetSheetInfo",      "OML25_UnOcrOml",
    "OML25_UnOcrOmlEx",       "OML25_UniToEnt",          "OMLFileToOMLX",
    "OMLXFileToOML",          "OMLXtoOML",               "OMLtoOMLX",
    "RVLFiletoOML25",         "RVLtoOML25",              "PMLFiletoOML25",
    "PMLtoOML25",             "PMLtoOML25MathBlock"};
constexpr std::size_t kOml25UnOcrOml = 14;

constexpr std::array<const char*, 9> kYomizaEntries{
    "Yomiza_Initialize",      "Yomiza_Reload",         "Yomiza_ShowSetting",
    "Yomiza_GetYomi",         "Yomiza_SetEnable",      "Yomiza_IsEnable",
    "Yomiza_AddReadFunction", "Yomiza_RemoveReadFunction", "Yomiza_GetReadFunctionCount"};
constexpr std::size_t kYomizaInitialize = 0;
constexpr std::size_t kYomizaGetYomi = 3;
constexpr std::size_t kYomizaIsEnable = 5;

// One optional library: its module and its entries in the order of its list.
template <std::size_t N>
struct Binding {
  module::Library library;
  std::array<void*, N> entries{};
  std::optional<bool> answer;  // fixed once the binder decided for good

  bool Bound() const { return static_cast<bool>(library); }
  void Clear() {
    entries.fill(nullptr);
    library.Close();
    answer.reset();
  }
};

struct OptionalState {
  Binding<kKxResApiEntries.size()> kxResApi;
  Binding<kClustraEntries.size()> clustra;
  Binding<kOml25Entries.size()> oml25;
  Binding<kYomizaEntries.size()> yomiza;
};

OptionalState& State() {
  static OptionalState state;
  return state;
}

// Looks every name up in order. On the first missing one the library is unloaded, every
// entry is cleared and its position (from 0) is returned; N when all were found.
template <std::size_t N>
std::size_t BindEntries(Binding<N>& binding, module::Library library, const std::array<const char*, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    binding.entries[i] = library.Symbol(names[i]);
    if (binding.entries[i] == nullptr) {
      binding.entries.fill(nullptr);
      return i;
    }
  }
  binding.library = std::move(library);
  return N;
}

template <typename Proc, std::size_t N>
Proc Entry(const Binding<N>& binding, std::size_t index) {
  return reinterpret_cast<Proc>(binding.entries[index]);
}

bool FileIn(const std::filesystem::path& folder, const char16_t* name) {
  std::error_code error;
  return !folder.empty() && std::filesystem::is_regular_file(folder / std::u16string(name), error);
}

void ShowBindError(const std::u16string& text) {
  MessageBoxW(nullptr, text.c_str(), nullptr, MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
}

}  // namespace

int BindKXRESAPI(const std::filesystem::path& folder) {
  auto& b = State().kxResApi;
  if (b.Bound()) return 1;
  module::Library library = module::Library::OpenInFolder(folder, kKxResApiFileName);
  if (!library) return 0;
  return BindEntries(b, std::move(library), kKxResApiEntries) == kKxResApiEntries.size() ? 1 : 0;
}

bool BindClustra(const std::filesystem::path& folder) {
  auto& b = State().clustra;
  if (b.answer) return *b.answer;
  module::Library library = module::Library::OpenInFolder(folder, kClustraFileName);
  b.answer = library && BindEntries(b, std::move(library), kClustraEntries) == kClustraEntries.size();
  return *b.answer;
}

bool LoadOML25Library(const std::filesystem::path& folder, bool silent) {
  auto& b = State().oml25;
  if (b.answer) return *b.answer;
  const std::u16string path = text::Utf8ToUtf16((folder / std::u16string(kOml25FileName)).string());
  if (!FileIn(folder, kOml25FileName)) {
    if (!silent) ShowBindError(u"File Not Found!\n" + path);
    return false;  // a later call looks again
  }
  std::string why;
  module::Library library = module::Library::OpenInFolder(folder, kOml25FileName, &why);
  if (!library) {
    b.answer = false;
    if (!silent) ShowBindError(u"Load Library Error!\n" + path + u"\n" + text::Utf8ToUtf16(why));
    return false;
  }
  const std::size_t missing = BindEntries(b, std::move(library), kOml25Entries);
  b.answer = missing == kOml25Entries.size();
  if (!*b.answer && !silent) {
    ShowBindError(u"IMPORT ERROR\n" + path + u"\nName=" + text::Utf8ToUtf16(kOml25Entries[missing]) + u"\nIndex=" +
                  text::Utf8ToUtf16(std::to_string(missing + 1)));
  }
  return *b.answer;
}

void BindYomizaReadText(const std::filesystem::path& folder) {
  auto& b = State().yomiza;
  if (b.answer) return;
  module::Library library = module::Library::OpenInFolder(folder, kYomizaReadTextFileName);
  b.answer = library && BindEntries(b, std::move(library), kYomizaEntries) == kYomizaEntries.size();
  if (*b.answer) Entry<YomizaInitialize>(b, kYomizaInitialize)();
}

bool FindOcrLibrary(const std::filesystem::path& folder) { return FileIn(folder, u"libOrvaneOCR.so"); }

int CallKXRESAPIGetResourceTextW(const char16_t* path, std::u16string* text) {
  const auto proc = Entry<KxResApiGetResourceTextW>(State().kxResApi, kKxGetResourceTextW);
  return proc != nullptr ? proc(path, text) : 0;
}

int CallKXRESAPIResourceToDialogTexts(HWND dialog, xml::Node* element) {
  const auto proc = Entry<KxResApiResourceToDialogTexts>(State().kxResApi, kKxResourceToDialogTexts);
  return proc != nullptr ? proc(dialog, element) : 0;
}

ClustraRecord* CallGetClustra(const char16_t* text) {
  const auto proc = Entry<ClustraGet>(State().clustra, 0);
  return proc != nullptr ? proc(text) : nullptr;
}

int CallFreeClustra(ClustraRecord** record) {
  const auto proc = Entry<ClustraFree>(State().clustra, 1);
  return proc != nullptr ? proc(record) : 0;
}

int CallOML25UnOcrOml(xml::Node* document) {
  const auto proc = Entry<Oml25UnOcrOml>(State().oml25, kOml25UnOcrOml);
  return proc != nullptr ? proc(document) : 0;
}

const char* CallYomizaGetYomi(const char* text) {
  const auto proc = Entry<YomizaGetYomi>(State().yomiza, kYomizaGetYomi);
  return proc != nullptr ? proc(text) : nullptr;
}

int CallYomizaIsEnable() {
  const auto proc = Entry<YomizaIsEnable>(State().yomiza, kYomizaIsEnable);
  return proc != nullptr ? proc() : 0;
}

void UnbindOptionalLibraries() {
  OptionalState& s = State();
  s.kxResApi.Clear();
  s.clustra.Clear();
  s.oml25.Clear();
  s.yomiza.Clear();
}
