// The library-wide state that every folder of the library reads: the context its start
// sets up (QuorletLibrary.h) and what Qlt_Initialize loads (LibraryInitialize.h). The
// start and Qlt_Initialize fill it; everything else only reads it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/profile/AppProfile.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

struct tagCODEDATA;

inline constexpr char16_t kOmlDataFormatName[] = u"OML Data Format";
inline constexpr char16_t kOmlDataFormatUnicodeName[] = u"OML Data Format Unicode";
inline constexpr char16_t kOmlTableDataFormatName[] = u"OML Table Data Format";
inline constexpr char16_t kCsvFormatName[] = u"Csv";
// The per-user profile of the word-division mark type.
inline constexpr char16_t kQuorlexProfileName[] = u"Quorlex";

// What the start sets up; one per library.
struct QuorletContext {
  bool attached = false;
  std::filesystem::path libraryFolder;
  profile::AppProfile profile{u"Quorlet"};  // Quorlet.ini once attached (see QuorletLibrary.h)
  HINSTANCE module = nullptr;               // the handle the window classes are registered with
  int fontsAdded = 0;                       // font families added from fonts/
  int caretWidth = 1;
  bool ocrAvailable = false;
  bool controlClassesRegistered = false;
  UINT omlDataFormat = 0;
  UINT omlDataFormatUnicode = 0;
  UINT omlTableDataFormat = 0;
  UINT csvFormat = 0;
  int wakachigakiType = 1;
};

const QuorletContext& Quorlet();
// The context for the library's start and end, which alone change it.
QuorletContext& MutableQuorletContext();
// The library's settings file: Quorlet.ini in its folder, or the per-user copy when the
// folder cannot be written.
std::filesystem::path LibrarySettingsFile(const std::filesystem::path& libraryFolder);
// The folder the library was attached on; empty before.
const std::filesystem::path& QuorletLibraryFolder();
// The library's settings: Quorlet.ini beside it once attached.
profile::AppProfile& QuorletProfile();

// What the first successful Qlt_Initialize loads; process-wide, on the host's
// user-interface thread only.
struct LibraryData {
  bool initialized = false;
  bool readModeKnown = false;
  int readMode = 0;
  xml::Document combo = xml::Document::null();
  std::filesystem::path codeMenuPath;
  const tagCODEDATA* halfSpace = nullptr;
  const tagCODEDATA* doubleSpace = nullptr;
  std::u16string resourceDocumentUrl;
};

// The loaded data for Qlt_Initialize and the library's end, which alone change it.
LibraryData& MutableLibraryData();

// The combo document (null until loaded), the code-menu path, and the code records kept
// by the first call (null until then).
xml::Document ComboDataDocument();
const std::filesystem::path& CodeMenuPath();
const tagCODEDATA* HalfSpaceCode();
const tagCODEDATA* DoubleSpaceCode();
bool IsLibraryInitialized();

// The URL of the resource document a host set (Qlt_SetResourceXml). When it is a file
// URL and a CodeMenu.tbl lies beside that document, that copy is the code menu.
void SetResourceDocumentUrl(std::u16string url);
