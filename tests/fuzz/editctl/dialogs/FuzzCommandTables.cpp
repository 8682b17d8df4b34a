// Arbitrary bytes as the command table (ExtraEntity.tbl) or the code menu (CodeMenu.tbl),
// through their loaders. The first byte chooses: bit 0 clear, the command table (loaded
// and set as the library's table); set, the code menu (written to a file and loaded
// with GlyphbankPack_CodeMenu, with the shipped command table in use). Then, for the
// first commands of the table, or the first items of the menu: the command's markup is
// built (every follow and skip-TeX choice), its link kinds are listed, and "\" and its
// name are typed into a control holding one short line.
// Must hold: no crash, leak or hang; no failure escapes the control; building markup
// never changes the table, and what it builds is never part of the table's tree; a
// link-kind count is -1 or the length of the list it filled.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"
#include "tests/fuzz/editctl/window/FuzzControl.h"

namespace {

constexpr std::size_t kMaxCommands = 24;
constexpr std::size_t kMaxItems = 48;

HWND control = nullptr;
xml::Document shippedTable = xml::Document::null();
std::filesystem::path menuPath;

void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

std::string Attr(const xml::Node& element, std::string_view name) {
  return text::Utf16ToUtf8(element.getAttribute(text::Utf8ToUtf16(name)));
}

// Builds and types one command name, checking what the builders promise.
void Exercise(const xml::Document& table, const std::string& name) {
  const std::u16string before = table.xml();
  for (int choice = 0; choice < 4; ++choice) {
    const xml::Node built = BuildEntityInsertMarkup(name.c_str(), (choice & 1) != 0, (choice & 2) != 0);
    if (built && !built.parentNode().isNull()) Fail("built markup is part of a tree: " + name);
  }
  for (bool follow : {false, true}) {
    std::vector<int> kinds{7};  // what the list held before counts too
    const int count = ResolveExtraEntityCommand(name.c_str(), kinds, follow);
    if (count != -1 && count != static_cast<int>(kinds.size())) Fail("link-kind count is not the list's: " + name);
  }
  if (table.xml() != before) Fail("building markup changed the table: " + name);

  xml::Document doc;
  if (!doc.loadXML(std::string_view("<OrvaneDocument><head/><body><p>Z</p></body></OrvaneDocument>"))) std::abort();
  const xml::Node node = doc.asNode();
  if (SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 0) std::abort();
  CEditCtrl* c = GetEditControl(control);
  c->inputMode = IM_MATH;
  c->entityMode = 2;
  c->TextToFragment(("\\" + name).c_str());
}

void FuzzCommandTable(std::string_view bytes) {
  xml::Document table;
  if (!table.loadXML(bytes)) return;
  // As the library's start does before anything reads it; a table whose entity names are
  // no XML names fails there (the start reports failure) and is never used.
  try {
    RewriteEntityAttributes(table);
  } catch (const xml::DomError&) {
    return;
  }
  SetExtraEntityDocument(table);
  std::size_t done = 0;
  for (const xml::Node& command : table.selectNodes(std::string_view("/ExtraEntity/command"))) {
    if (done++ == kMaxCommands) break;
    Exercise(table, Attr(command, "name"));
  }
  SetExtraEntityDocument(xml::Document::null());
}

void FuzzCodeMenu(std::string_view bytes) {
  {
    std::ofstream out(menuPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  xml::Document menu = xml::Document::null();
  if (!GlyphbankPack_CodeMenu(&menu, menuPath.string().c_str())) return;
  SetExtraEntityDocument(shippedTable);
  std::size_t done = 0;
  for (const xml::Node& item : menu.selectNodes(std::string_view("/menulist//item"))) {
    if (done++ == kMaxItems) break;
    const std::string code = Attr(item, "code");
    const std::string style = Attr(item, "style");
    FindEntity(code.c_str(), 0, 0, style.empty() ? nullptr : style.c_str(), 0);
    const std::string extra = Attr(item, "extraentity");
    if (!extra.empty()) Exercise(shippedTable, extra);
  }
  SetExtraEntityDocument(xml::Document::null());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  control = fuzzcontrol::CreateControl(argc, argv, "fuzz-command-tables");
  const std::filesystem::path folder =
      module::PathOfModuleContaining(reinterpret_cast<const void*>(&BuildEntityInsertMarkup)).parent_path();
  shippedTable = xml::Document();
  if (!shippedTable.load((folder / "ExtraEntity.tbl").string())) Fail("the shipped command table does not load");
  RewriteEntityAttributes(shippedTable);
  menuPath = std::filesystem::temp_directory_path() / "sayvane-fuzz-command-tables" / "CodeMenu.tbl";
  std::filesystem::create_directories(menuPath.parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    FuzzCommandTable(bytes);
  } else {
    FuzzCodeMenu(bytes);
  }
  return 0;
}
