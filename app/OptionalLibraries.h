// The main program's optional outside libraries, bound at run time by name.
//
// Each library is opened only from the program's folder, by its plain file name
// (platform/module: a name with a folder part is refused, the system's search path is
// never used), so neither a setting nor a document can make the program load a library
// from elsewhere. The Windows file names map to ours: "QXMLBrailleConverter.dll" is
// libQXMLBrailleConverter.so (OptionalLibraryFileName).
//
// Of the product's libraries two exist in this system, both built into the program's
// folder: the braille converter (libQXMLBrailleConverter.so, the braille exports) and
// the braille line (libOMLtoBT.so, the braille bar, loaded on first use by
// BrailleLineLoader). The others (reading replacement, reading text, resource library,
// presentation window, calculation, handwriting, OCR, metafile to EPS, OpenXM, module
// information) are not part of it: their binders fail, their predicates answer false and
// their forwarders 0, and the features that need them are not offered. No binder ever
// shows a message.
//
// Bound once: a binder that finds its library bound returns at once without loading
// again; one whose library could not be loaded leaves nothing bound and a later call
// tries again. Nothing is unloaded before the program ends, except by
// ResetOptionalLibraries (tests). All on the user-interface thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/types.h"
#include "platform/xml/Dom.h"

class QWidget;

namespace app {

// "Name.dll" (any case of the extension) → "libName.so"; a name without ".dll" gets the
// prefix and ".so" added.
std::u16string OptionalLibraryFileName(std::u16string_view windowsName);

// The folder of the running program, where every library of the system lies.
std::filesystem::path ProgramFolder();
// The folder the binders open libraries from (the program's folder until changed).
const std::filesystem::path& OptionalLibraryFolder();
void SetOptionalLibraryFolder(const std::filesystem::path& folder);
// Unloads every bound library and forgets every binding and the braille line's load.
void ResetOptionalLibraries();

// Binders. A `fileName` is a Windows or Linux library file name; null takes the usual one.
BOOL BindReadRewrite();
BOOL BindYomizaReadText();                     // calls Yomiza_Initialize once bound
BOOL BindKXRESAPI(const char16_t* fileName = nullptr);
BOOL BindPresentation(const char16_t* fileName = nullptr);  // FALSE when already bound
BOOL BindCalculation();
int BindHandWriting();                          // HW_Initialize's answer; 0 when already bound
// OML25_Initialize's answer when it exists, else TRUE once loaded; TRUE when already bound
// without initialising again.
BOOL BindOML25();
// XMLBrailleConverter_Initialize's answer when it exists, else TRUE once loaded; TRUE when
// already bound.
BOOL BindBrailleConverter();
int BindOpenXM(const char* templatePath, const char* oxPath);  // OXD_Initialize's answer
BOOL BindEpsConverter();
BOOL BindKXSUTYLB();

// Predicates: the library is bound.
bool IsReadRewriteBound();
bool IsYomizaReadTextLoaded();
bool IsKXRESAPILoaded();
bool IsCalculationLoaded();
bool IsPresentationLoaded();
bool IsHandWritingLoaded();
bool IsOpenXMLoaded();
bool IsOML25Loaded();
bool IsBrailleConverterLoaded();
bool IsEpsConverterBound();  // both Wmf2Eps and Emf2Eps

// Forwarders: the entry's answer, or 0 without calling when it is not bound.
int CallYomizaIsEnable();
int CallYomizaSetEnable(int enable);
int CallYomizaShowSetting(HWND owner);
int CallKXRESAPISetGlobalResource(const xml::Document* resource);
int CallOrvaneMathCalc(const xml::Node* mathBlock, const RECT* buttonRect, HWND view, int mode);
void CallOrvaneMathTerminate();
HWND CallCreateHandWriteDlgEx(HWND owner, HWND target, int options);
int CallOpenXMShowDialog(HWND owner, const xml::Node* mathBlock);
int GetPresenIntervalTime();
int SetPresenIntervalTime(int milliseconds);
int ShowPresenWindowEx(HWND window, const xml::Document* document, int first, int options);
int CallWmf2Eps(const char* metafilePath, const char* epsPath);
int CallEmf2Eps(const char* metafilePath, const char* epsPath);
int CallOML25FileToOML(const char* path, DWORD flags, void* instance);
int CallKULShowModuleInfo(HWND owner);
// The braille converter (braille/BrailleConverter.h): 1 when the braille file
// was written.
int CallConvertOMLtoBraille(const xml::Document& document, const char* brailleFile, void* owner);
int CallConvertOMLPathNametoBraille(const char* omlFile, const char* brailleFile, void* owner);

// The braille line library, loaded on first use and tried only once per run.
//
// The load runs on a worker thread while the user-interface thread keeps handling its
// events (so the main window keeps painting and no time is spent polling); a wait dialog
// appears only when the load takes longer than `dialogDelay`, and goes when it ends. The
// focus goes back to where it was. A request made while a load runs (a handler re-entered
// during the wait) does not start a second load: it answers null at once, and the caller
// shows the braille on its next refresh.
class BrailleLineLoader {
 public:
  using LineFunction = int (*)(const xml::Node* line, char* buffer, int size, int, int, int);
  // Runs on the worker thread; answers the entry, or null when the library or its entry
  // is missing.
  using LoadFunction = std::function<LineFunction()>;
  enum class State { NotTried, Loading, Loaded, Missing };

  explicit BrailleLineLoader(LoadFunction load,
                             std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(500));
  ~BrailleLineLoader();
  BrailleLineLoader(const BrailleLineLoader&) = delete;
  BrailleLineLoader& operator=(const BrailleLineLoader&) = delete;

  // The entry, loading it first when never tried; null while loading or when missing.
  // `owner`: the window the wait dialog belongs to.
  LineFunction Function(QWidget* owner = nullptr);
  State state() const { return state_; }
  int loadsStarted() const { return loadsStarted_; }
  int waitDialogsShown() const { return waitDialogsShown_; }

 private:
  LoadFunction load_;
  std::chrono::milliseconds dialogDelay_;
  State state_ = State::NotTried;
  LineFunction function_ = nullptr;
  int loadsStarted_ = 0;
  int waitDialogsShown_ = 0;
};

// The program's loader of libOMLtoBT.so from the library folder.
BrailleLineLoader& TheBrailleLineLoader();
// OMLLinetoBraille (line, buffer, size, 0, 0, 0) through the program's loader: 1 with the
// braille line in buffer (UTF-8, NUL-terminated), 0 when the library is missing, still
// loading, or the line has no braille that fits.
int CallOMLLinetoBraille(const xml::Node* line, char* buffer, int size, QWidget* owner = nullptr);

}  // namespace app
