#include "app/OptionalLibraries.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

#include "braille/BrailleConverter.h"
#include "braille/BrailleLine.h"
#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// The libraries the program knows, each with its Windows file name and its entry points
// in the order they are looked up.
enum class Lib : std::size_t {
  ReadRewrite,
  Yomiza,
  KXRESAPI,
  Presentation,
  Calculation,
  HandWriting,
  OML25,
  BrailleConverter,
  Vecteps,
  OpenXM,
  KXSUTYLB,
  Count
};

// An entry point by the name the program uses, and the symbol the library exports for it
// when that differs.
struct EntryName {
  const char* name;
  const char* symbol = nullptr;
  const char* Symbol() const { return symbol != nullptr ? symbol : name; }
};

// The braille libraries export their functions that take DOM objects with C++ linkage
// (they pass xml::Document and xml::Node references across), so those are looked up by
// their Itanium C++ ABI names. The types below must stay those of the declarations in
// braille, which the static_asserts check; the symbol texts are checked by the
// tests that bind the real libraries.
using BrailleInitializeFn = int (*)();
using ConvertOMLtoBrailleFn = int (*)(const xml::Document&, const char*, void*);
using ConvertOMLPathNametoBrailleFn = int (*)(const char*, const char*, void*);
static_assert(std::is_same_v<decltype(&::XMLBrailleConverter_Initialize), BrailleInitializeFn>);
static_assert(std::is_same_v<decltype(&::ConvertOMLtoBraille), ConvertOMLtoBrailleFn>);
static_assert(std::is_same_v<decltype(&::ConvertOMLPathNametoBraille), ConvertOMLPathNametoBrailleFn>);
static_assert(std::is_same_v<decltype(&::OMLLinetoBraille), BrailleLineLoader::LineFunction>);
constexpr char kBrailleInitializeSymbol[] = "_Z30XMLBrailleConverter_Initializev";
constexpr char kConvertOMLtoBrailleSymbol[] = "_Z19ConvertOMLtoBrailleRKN3xml8DocumentEPKcPv";
constexpr char kOMLLinetoBrailleSymbol[] = "_Z16OMLLinetoBraillePKN3xml4NodeEPciiii";
constexpr char16_t kBrailleLineFileName[] = u"OMLtoBT.dll";

struct LibraryInfo {
  const char16_t* fileName;
  std::vector<EntryName> entries;
};

const LibraryInfo& InfoOf(Lib lib) {
  static const std::array<LibraryInfo, static_cast<std::size_t>(Lib::Count)> infos{{
      {u"ReadRewrite.dll", {{"ReadRewrite"}}},
      {u"YomizaReadText.dll",
       {{"Yomiza_Initialize"}, {"Yomiza_Reload"}, {"Yomiza_ShowSetting"}, {"Yomiza_GetYomi"}, {"Yomiza_SetEnable"},
        {"Yomiza_IsEnable"}, {"Yomiza_AddReadFunction"}, {"Yomiza_RemoveReadFunction"},
        {"Yomiza_GetReadFunctionCount"}}},
      {u"KXRESAPI.DLL",
       {{"ResourceToReference"}, {"ResourceFileToReference"}, {"DrawHorizontalGradation"}, {"MixColor"},
        {"AcceleratorToString"}, {"ElementToAcceleratorTable"}, {"KXRESAPI_SetGlobalResource"},
        {"KXRESAPI_GetGlobalResource"}, {"KXRESAPI_ResourceToDialogTexts"}, {"KXRESAPI_GetResourceTextA"},
        {"KXRESAPI_GetResourceTextW"}, {"KXRESAPI_GetResourceNodeA"}, {"KXRESAPI_GetResourceNodeW"},
        {"KXRESAPI_GetResourceElementA"}, {"KXRESAPI_GetResourceElementW"}}},
      {u"OrvaneEBd.DLL",
       {{"Zpw_ShowPresenWindow"}, {"Zpw_ShowPresenWindowEx"}, {"Zpw_GetSplashImage"}, {"Zpw_SetIntervalTime"},
        {"Zpw_GetIntervalTime"}}},
      {u"OrvaneMath.DLL", {{"OrvaneMath_Calc"}, {"OrvaneMath_Terminate"}}},
      {u"QHandWritingCtrl.dll", {{"HW_Initialize"}, {"GetCreateHandWriteDlg"}, {"GetCreateHandWriteDlgEx"}}},
      {u"OML25.DLL",
       {{"OML25_Initialize"}, {"OML25_OrvaneOcrEnable"}, {"PMLtoOML25"}, {"PMLFiletoOML25"}, {"RVLtoOML25"},
        {"RVLFiletoOML25"}, {"OML25ImportUI"}, {"OML25ImportImageUI"}, {"OML25ImportScanUI"}, {"OML25ImportPdfUI"},
        {"OML25ImportImage"}, {"OML25ImportScan"}, {"OML25FileToOML"}, {"OML25_CreateImageViewWindow"},
        {"OML25_SetSheetInfo"}, {"OML25_SetOcrParams"}}},
      {u"QXMLBrailleConverter.dll",
       {{"XMLBrailleConverter_Initialize", kBrailleInitializeSymbol},
        {"ConvertOMLPathNametoBraille"},
        {"ConvertOMLtoBraille", kConvertOMLtoBrailleSymbol}}},
      {u"Vecteps.DLL", {{"Wmf2Eps"}, {"Emf2Eps"}}},
      {u"QOpenXMDlg.dll", {{"OXD_Initialize"}, {"OXD_ShowDialog"}, {"OXD_GetOxPathName"}}},
      {u"KXSUTYLB.dll", {{"KUL_ShowModuleInfo"}}},
  }};
  return infos[static_cast<std::size_t>(lib)];
}

struct Binding {
  module::Library library;
  std::vector<void*> entries;  // parallel to the library's entry list
};

struct OptionalLibraryState {
  fs::path folder = ProgramFolder();
  std::array<Binding, static_cast<std::size_t>(Lib::Count)> bindings;
  module::Library brailleLine;
  std::unique_ptr<BrailleLineLoader> brailleLineLoader;
};

OptionalLibraryState& State() {
  static OptionalLibraryState state;
  return state;
}

Binding& BindingOf(Lib lib) { return State().bindings[static_cast<std::size_t>(lib)]; }

bool IsBound(Lib lib) { return static_cast<bool>(BindingOf(lib).library); }

void* EntryAddress(Lib lib, std::string_view name) {
  const Binding& binding = BindingOf(lib);
  const std::vector<EntryName>& entries = InfoOf(lib).entries;
  for (std::size_t i = 0; i < entries.size() && i < binding.entries.size(); ++i) {
    if (name == entries[i].name) return binding.entries[i];
  }
  return nullptr;
}

template <class Fn>
Fn Entry(Lib lib, std::string_view name) {
  return reinterpret_cast<Fn>(EntryAddress(lib, name));
}

enum class BindOutcome { AlreadyBound, BoundNow, Failed };

// Opens the library from the library folder only and looks up its entries; when `keep`
// refuses what was found, unloads it again and forgets every entry.
BindOutcome Bind(Lib lib, const char16_t* fileName, bool (*keep)(Lib) = nullptr) {
  Binding& binding = BindingOf(lib);
  if (binding.library) return BindOutcome::AlreadyBound;
  const std::u16string name = OptionalLibraryFileName(fileName != nullptr ? fileName : InfoOf(lib).fileName);
  if (name.find_first_of(u"/\\") != std::u16string::npos) return BindOutcome::Failed;
  module::Library library = module::Library::OpenInFolder(State().folder, name);
  if (!library) return BindOutcome::Failed;
  binding.library = std::move(library);
  binding.entries.clear();
  for (const EntryName& entry : InfoOf(lib).entries) binding.entries.push_back(binding.library.Symbol(entry.Symbol()));
  if (keep != nullptr && !keep(lib)) {
    binding.entries.clear();
    binding.library.Close();
    return BindOutcome::Failed;
  }
  return BindOutcome::BoundNow;
}

bool HasAllEntries(Lib lib) {
  for (void* entry : BindingOf(lib).entries) {
    if (entry == nullptr) return false;
  }
  return true;
}

// The wait dialog of the braille line's load: a caption and one line of text, which the
// user cannot close; it goes when the load ends.
class BrailleLoadWaitDialog : public QDialog {
 public:
  explicit BrailleLoadWaitDialog(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    constexpr UiText kLoading = {u"点字コンバーターを読み込んでいます・・・\n\nしばらくお待ちください。",
                                 u"Loading the braille converter...\n\nPlease wait."};
    const QString text = ui::ToQString(kLoading.Current());
    setWindowTitle(QApplication::applicationDisplayName());
    setAccessibleName(text);
    auto* label = new QLabel(text, this);
    label->setAccessibleName(text);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
  }

 protected:
  void reject() override {}
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

BrailleLineLoader::LineFunction LoadBrailleLineLibrary(const fs::path& folder) {
  module::Library library = module::Library::OpenInFolder(folder, OptionalLibraryFileName(kBrailleLineFileName));
  auto function = reinterpret_cast<BrailleLineLoader::LineFunction>(library.Symbol(kOMLLinetoBrailleSymbol));
  if (function == nullptr) return nullptr;
  // Kept for the rest of the run: the bar calls the entry on every caret move.
  State().brailleLine = std::move(library);
  return function;
}

}  // namespace

std::u16string OptionalLibraryFileName(std::u16string_view windowsName) {
  const std::size_t slash = windowsName.find_last_of(u"/\\");
  const std::size_t start = slash == std::u16string_view::npos ? 0 : slash + 1;
  std::u16string_view folder = windowsName.substr(0, start);
  std::u16string_view stem = windowsName.substr(start);
  const auto endsWithNoCase = [](std::u16string_view text, std::u16string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
      char16_t c = text[text.size() - suffix.size() + i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != suffix[i]) return false;
    }
    return true;
  };
  if (endsWithNoCase(stem, u".so") && stem.starts_with(u"lib")) return std::u16string(windowsName);
  if (endsWithNoCase(stem, u".dll")) stem.remove_suffix(4);
  return std::u16string(folder) + u"lib" + std::u16string(stem) + u".so";
}

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && program.is_absolute()) return program.parent_path();
  return module::PathOfModuleContaining(reinterpret_cast<const void*>(&ProgramFolder)).parent_path();
}

const fs::path& OptionalLibraryFolder() { return State().folder; }

void SetOptionalLibraryFolder(const fs::path& folder) { State().folder = folder; }

void ResetOptionalLibraries() {
  OptionalLibraryState& state = State();
  state.brailleLineLoader.reset();
  state.brailleLine.Close();
  for (Binding& binding : state.bindings) {
    binding.entries.clear();
    binding.library.Close();
  }
}

BOOL BindReadRewrite() { return Bind(Lib::ReadRewrite, nullptr) != BindOutcome::Failed; }

BOOL BindYomizaReadText() {
  const BindOutcome outcome = Bind(Lib::Yomiza, nullptr);
  if (outcome == BindOutcome::BoundNow) {
    if (auto initialize = Entry<int (*)()>(Lib::Yomiza, "Yomiza_Initialize")) initialize();
  }
  return outcome != BindOutcome::Failed;
}

BOOL BindKXRESAPI(const char16_t* fileName) { return Bind(Lib::KXRESAPI, fileName) != BindOutcome::Failed; }

BOOL BindPresentation(const char16_t* fileName) {
  const auto keep = [](Lib lib) {
    return EntryAddress(lib, "Zpw_ShowPresenWindow") != nullptr && EntryAddress(lib, "Zpw_GetSplashImage") != nullptr;
  };
  return Bind(Lib::Presentation, fileName, keep) == BindOutcome::BoundNow;
}

BOOL BindCalculation() { return Bind(Lib::Calculation, nullptr) != BindOutcome::Failed; }

int BindHandWriting() {
  if (Bind(Lib::HandWriting, nullptr, HasAllEntries) != BindOutcome::BoundNow) return 0;
  return static_cast<unsigned char>(Entry<unsigned char (*)()>(Lib::HandWriting, "HW_Initialize")());
}

BOOL BindOML25() {
  const BindOutcome outcome = Bind(Lib::OML25, nullptr);
  if (outcome != BindOutcome::BoundNow) return outcome == BindOutcome::AlreadyBound;
  if (auto initialize = Entry<int (*)()>(Lib::OML25, "OML25_Initialize")) return initialize();
  return TRUE;
}

BOOL BindBrailleConverter() {
  const BindOutcome outcome = Bind(Lib::BrailleConverter, nullptr);
  if (outcome != BindOutcome::BoundNow) return outcome == BindOutcome::AlreadyBound;
  if (auto initialize = Entry<BrailleInitializeFn>(Lib::BrailleConverter, "XMLBrailleConverter_Initialize")) {
    return initialize();
  }
  return TRUE;
}

int BindOpenXM(const char* templatePath, const char* oxPath) {
  if (Bind(Lib::OpenXM, nullptr, HasAllEntries) != BindOutcome::BoundNow) return 0;
  return Entry<int (*)(const char*, const char*)>(Lib::OpenXM, "OXD_Initialize")(templatePath, oxPath);
}

BOOL BindEpsConverter() { return Bind(Lib::Vecteps, nullptr) != BindOutcome::Failed; }

BOOL BindKXSUTYLB() { return Bind(Lib::KXSUTYLB, nullptr) != BindOutcome::Failed; }

bool IsReadRewriteBound() { return EntryAddress(Lib::ReadRewrite, "ReadRewrite") != nullptr; }
bool IsYomizaReadTextLoaded() { return IsBound(Lib::Yomiza); }
bool IsKXRESAPILoaded() { return IsBound(Lib::KXRESAPI); }
bool IsCalculationLoaded() { return IsBound(Lib::Calculation); }
bool IsPresentationLoaded() { return IsBound(Lib::Presentation); }
bool IsHandWritingLoaded() { return IsBound(Lib::HandWriting); }
bool IsOpenXMLoaded() { return IsBound(Lib::OpenXM); }
bool IsOML25Loaded() { return IsBound(Lib::OML25); }
bool IsBrailleConverterLoaded() { return IsBound(Lib::BrailleConverter); }
bool IsEpsConverterBound() {
  return EntryAddress(Lib::Vecteps, "Wmf2Eps") != nullptr && EntryAddress(Lib::Vecteps, "Emf2Eps") != nullptr;
}

// Each forwarder: the entry's answer with the caller's arguments unchanged, or `orElse`
// without calling when the entry is not bound.
template <class Fn, class Result, class... Args>
Result Forward(Lib lib, std::string_view name, Result orElse, Args... args) {
  Fn entry = Entry<Fn>(lib, name);
  return entry != nullptr ? static_cast<Result>(entry(args...)) : orElse;
}

int CallYomizaIsEnable() { return Forward<int (*)()>(Lib::Yomiza, "Yomiza_IsEnable", 0); }
int CallYomizaSetEnable(int enable) { return Forward<int (*)(int)>(Lib::Yomiza, "Yomiza_SetEnable", 0, enable); }
int CallYomizaShowSetting(HWND owner) {
  return Forward<int (*)(HWND)>(Lib::Yomiza, "Yomiza_ShowSetting", 0, owner);
}
int CallKXRESAPISetGlobalResource(const xml::Document* resource) {
  return Forward<int (*)(const xml::Document*)>(Lib::KXRESAPI, "KXRESAPI_SetGlobalResource", 0, resource);
}
int CallOrvaneMathCalc(const xml::Node* mathBlock, const RECT* buttonRect, HWND view, int mode) {
  return Forward<int (*)(const xml::Node*, const RECT*, HWND, int)>(Lib::Calculation, "OrvaneMath_Calc", 0, mathBlock,
                                                                      buttonRect, view, mode);
}
void CallOrvaneMathTerminate() {
  if (auto terminate = Entry<void (*)()>(Lib::Calculation, "OrvaneMath_Terminate")) terminate();
}
HWND CallCreateHandWriteDlgEx(HWND owner, HWND target, int options) {
  if (EntryAddress(Lib::HandWriting, "GetCreateHandWriteDlg") == nullptr) return nullptr;
  return Forward<HWND (*)(HWND, HWND, int)>(Lib::HandWriting, "GetCreateHandWriteDlgEx", HWND{}, owner, target,
                                            options);
}
int CallOpenXMShowDialog(HWND owner, const xml::Node* mathBlock) {
  return Forward<int (*)(HWND, const xml::Node*)>(Lib::OpenXM, "OXD_ShowDialog", 0, owner, mathBlock);
}
int GetPresenIntervalTime() { return Forward<int (*)()>(Lib::Presentation, "Zpw_GetIntervalTime", 0); }
int SetPresenIntervalTime(int milliseconds) {
  return Forward<int (*)(int)>(Lib::Presentation, "Zpw_SetIntervalTime", 0, milliseconds);
}
int ShowPresenWindowEx(HWND window, const xml::Document* document, int first, int options) {
  return Forward<int (*)(HWND, const xml::Document*, int, int)>(Lib::Presentation, "Zpw_ShowPresenWindowEx", 0,
                                                                window, document, first, options);
}
int CallWmf2Eps(const char* metafilePath, const char* epsPath) {
  return Forward<int (*)(const char*, const char*)>(Lib::Vecteps, "Wmf2Eps", 0, metafilePath, epsPath);
}
int CallEmf2Eps(const char* metafilePath, const char* epsPath) {
  return Forward<int (*)(const char*, const char*)>(Lib::Vecteps, "Emf2Eps", 0, metafilePath, epsPath);
}
int CallOML25FileToOML(const char* path, DWORD flags, void* instance) {
  return Forward<int (*)(const char*, DWORD, void*)>(Lib::OML25, "OML25FileToOML", 0, path, flags, instance);
}
int CallKULShowModuleInfo(HWND owner) {
  return Forward<int (*)(HWND)>(Lib::KXSUTYLB, "KUL_ShowModuleInfo", 0, owner);
}
int CallConvertOMLtoBraille(const xml::Document& document, const char* brailleFile, void* owner) {
  auto convert = Entry<ConvertOMLtoBrailleFn>(Lib::BrailleConverter, "ConvertOMLtoBraille");
  return convert != nullptr ? convert(document, brailleFile, owner) : 0;
}
int CallConvertOMLPathNametoBraille(const char* omlFile, const char* brailleFile, void* owner) {
  return Forward<ConvertOMLPathNametoBrailleFn>(Lib::BrailleConverter, "ConvertOMLPathNametoBraille", 0, omlFile,
                                                brailleFile, owner);
}

BrailleLineLoader::BrailleLineLoader(LoadFunction load, std::chrono::milliseconds dialogDelay)
    : load_(std::move(load)), dialogDelay_(dialogDelay) {}

BrailleLineLoader::~BrailleLineLoader() = default;

BrailleLineLoader::LineFunction BrailleLineLoader::Function(QWidget* owner) {
  if (state_ != State::NotTried) return function_;  // null while loading or when missing
  state_ = State::Loading;
  ++loadsStarted_;
  LineFunction loaded = nullptr;
  const auto load = [this, &loaded] {
    try {
      loaded = load_();
    } catch (const std::exception&) {
      loaded = nullptr;
    }
  };
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    load();  // no user interface to keep alive
  } else {
    const QPointer<QWidget> focus = QApplication::focusWidget();
    std::unique_ptr<QThread> worker(QThread::create(load));
    QEventLoop wait;
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    std::unique_ptr<BrailleLoadWaitDialog> dialog;
    QTimer dialogTimer;
    dialogTimer.setSingleShot(true);
    QObject::connect(&dialogTimer, &QTimer::timeout, [&] {
      dialog = std::make_unique<BrailleLoadWaitDialog>(owner);
      dialog->show();
      ++waitDialogsShown_;
    });
    worker->start();
    dialogTimer.start(dialogDelay_);
    // The finished signal is queued to this thread, so it quits the loop even when the
    // load ended before the loop began.
    wait.exec();
    worker->wait();
    dialogTimer.stop();
    dialog.reset();
    if (focus) focus->setFocus();
  }
  function_ = loaded;
  state_ = loaded != nullptr ? State::Loaded : State::Missing;
  return function_;
}

BrailleLineLoader& TheBrailleLineLoader() {
  OptionalLibraryState& state = State();
  if (!state.brailleLineLoader) {
    state.brailleLineLoader =
        std::make_unique<BrailleLineLoader>([folder = state.folder] { return LoadBrailleLineLibrary(folder); });
  }
  return *state.brailleLineLoader;
}

int CallOMLLinetoBraille(const xml::Node* line, char* buffer, int size, QWidget* owner) {
  const BrailleLineLoader::LineFunction function = TheBrailleLineLoader().Function(owner);
  if (function == nullptr) return 0;
  return function(line, buffer, size, 0, 0, 0);
}

}  // namespace app
