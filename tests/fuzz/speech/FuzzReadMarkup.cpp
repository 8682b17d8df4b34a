// Arbitrary reading markup read aloud through OrvaneVXR_ReadW, on a speech library
// started as a host starts it: the shipped read-setting files beside it and the
// recording screen-reader backend. The document element and every paragraph are read
// (and the document element handed back as a read string). A DOM error may reach the
// caller, as the export allows; anything else must not crash, leak or hang. A reading
// never takes the line breaks out of the caller's table cells, and every reading that
// succeeds is spoken once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codetable/Glyphbank.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped speech data, so that the settings file the library writes stays
// the fuzzer's own; removed when the fuzzer exits.
struct LibraryFolder {
  fs::path path = fs::temp_directory_path() / ("fuzz_read_markup_" + std::to_string(::getpid()));
  LibraryFolder() {
    const fs::path shipped = SAYVANE_SPEECH_DATA_DIR;
    fs::create_directories(path);
    fs::copy(shipped / "ReadSettings", path / "ReadSettings", fs::copy_options::recursive);
    std::error_code ec;
    fs::copy_file(shipped / "HighlightSplitPars.txt", path / "HighlightSplitPars.txt", ec);
  }
  ~LibraryFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

bool StartLibrary() {
  static const LibraryFolder folder;
  if (GlyphbankPack_Initialize() != 1) return false;
  setenv(screenreader::kBackendVariable, "record", 1);
  if (!OrvaneTalkerAttachAt(folder.path)) return false;
  OrvaneVXR_Initialize(0);
  return dynamic_cast<screenreader::RecordingBackend*>(&screenreader::CurrentBackend()) != nullptr;
}

std::size_t CellLineBreaks(const xml::Document& document) {
  return document.selectNodes(std::string_view("//cell/p/br")).length();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = StartLibrary();
  if (!started) __builtin_trap();
  auto& recorder = dynamic_cast<screenreader::RecordingBackend&>(screenreader::CurrentBackend());
  recorder.Clear();

  xml::Document document;
  if (!document.loadXML(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const std::size_t lineBreaks = CellLineBreaks(document);
  const xml::NodeList paragraphs = document.selectNodes(std::string_view("//p"));
  std::size_t spoken = 0;
  auto read = [&](const xml::Node& node) {
    try {
      if (OrvaneVXR_ReadW(node, 0, u"Line 1: ", 1) == 1) ++spoken;
    } catch (const xml::DomError&) {
    }
    if (recorder.Utterances().size() != spoken) __builtin_trap();
  };
  read(document.documentElement());
  for (std::size_t i = 0; i < paragraphs.length() && i < 64; ++i) read(paragraphs.item(i));
  if (CellLineBreaks(document) != lineBreaks) __builtin_trap();

  try {
    xml::Node result;
    if (OrvaneVXR_GetReadString(document.documentElement(), &result, 0) && !result.isElementNamed(u"text"))
      __builtin_trap();
  } catch (const xml::DomError&) {
  }
  if (ReadStringRequestRunning() || recorder.Utterances().size() != spoken) __builtin_trap();
  return 0;
}
