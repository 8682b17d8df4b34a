#include "platform/codetable/Glyphbank.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/codetable/CodeTable.h"
#include "platform/codetable/CodeTableData.h"
#include "platform/xml/Document.h"

tagCODEDATA* pCodeDatas = nullptr;
int nCodeCount = 0;
tagCODECATEGORY* pCategorys = nullptr;
int nCategoryCount = 0;

namespace {

constexpr int kDefaultDisplayLevel = 4;

// The library's one context: the loaded table and the settings around it.
struct Context {
  std::unique_ptr<codetable::CodeTable> table;
  std::string lastError;
  int displayLevel = kDefaultDisplayLevel;
  xml::Document codeMenu = xml::Document::null();
};

Context& TheContext() {
  static Context context;
  return context;
}

std::string_view EmbeddedText(std::string_view name) {
  const SayvaneEmbeddedModule& module = codetable_data::kModule;
  for (std::size_t i = 0; i < module.count; ++i) {
    if (name == module.files[i].name) {
      return {reinterpret_cast<const char*>(module.files[i].data), module.files[i].size};
    }
  }
  return {};
}

std::string_view Style(const char* style) { return style ? std::string_view(style) : std::string_view(); }

}  // namespace

extern "C" {

int GlyphbankPack_Initialize() {
  Context& context = TheContext();
  if (context.table) return 1;
  auto table = std::make_unique<codetable::CodeTable>();
  codetable::LoadResult result =
      table->Load(EmbeddedText("codes.tsv"), EmbeddedText("categories.tsv"), EmbeddedText("fonts.tsv"));
  if (!result) {
    context.lastError = result.message;
    return 0;
  }
  context.lastError.clear();
  context.table = std::move(table);
  pCodeDatas = context.table->Records();
  nCodeCount = context.table->RecordCount();
  pCategorys = context.table->Categories();
  nCategoryCount = context.table->CategoryCount();
  return 1;
}

void GlyphbankPack_Terminate() {
  Context& context = TheContext();
  pCodeDatas = nullptr;
  nCodeCount = 0;
  pCategorys = nullptr;
  nCategoryCount = 0;
  context.table.reset();
  context.displayLevel = kDefaultDisplayLevel;
  context.codeMenu = xml::Document::null();
}

const char* GlyphbankPack_LastError() { return TheContext().lastError.c_str(); }

tagCODEDATA* FindEntity(const char* name, int italic, int bold, const char* styleName, int retry) {
  const auto& table = TheContext().table;
  if (!table || name == nullptr) return nullptr;
  return table->FindEntity(name, italic != 0, bold != 0, Style(styleName), retry != 0);
}

tagCODEDATA* FindUnicode(char16_t unicode, int italic, int bold, const char* styleName) {
  const auto& table = TheContext().table;
  if (!table) return nullptr;
  return table->FindUnicode(unicode, italic != 0, bold != 0, Style(styleName));
}

tagCODEDATA* FindCodeData(unsigned code) {
  const auto& table = TheContext().table;
  return table ? table->FindCodeData(code) : nullptr;
}

int CodeLogFontCount() {
  const auto& table = TheContext().table;
  return table ? table->FontCount() : 0;
}

const tagCODELOGFONT* CodeLogFont(int index) {
  const auto& table = TheContext().table;
  return table ? table->Font(index) : nullptr;
}

int GlyphbankPack_LevelSetting(int level, int, int) {
  if (level < 1 || level > 4) return 0;
  TheContext().displayLevel = level;
  return 1;
}

int GlyphbankPack_DisplayLevel() { return TheContext().displayLevel; }

int GlyphbankPack_IsReplaceCode(const tagCODEDATA* record) {
  return record != nullptr && record->replaceText != nullptr ? 1 : 0;
}

const char* GlyphbankPack_GetReplaceCode(const tagCODEDATA* record) {
  return record != nullptr && record->replaceText != nullptr ? record->replaceText : "";
}

}  // extern "C"

namespace {

// The built-in code menu: one group per category that table editors offer, in table
// order, named by its display name and typed by its key; in it one item per plain record
// with an entity name (with its style where it has one). Without the table it is an empty
// `menulist`, still a code menu.
void BuildBuiltInCodeMenu(xml::Document& menu) {
  menu.loadXML(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menulist/>"));
  xml::Node root = menu.documentElement();
  for (int c = 0; c < nCategoryCount; ++c) {
    const tagCODECATEGORY& category = pCategorys[c];
    if ((category.flags & CODECAT_HIDDEN) != 0) continue;
    xml::Node group;
    for (int i = 0; i < category.codeCount; ++i) {
      const tagCODEDATA* record = category.codes[i];
      if (record == nullptr || record->variantKind != CODEVAR_PLAIN || *record->entityName == '\0') continue;
      if (!group) {
        group = root.appendNewElement(std::string_view("group"));
        group.setAttribute(std::string_view("name"), std::string_view(category.displayName));
        group.setAttribute(std::string_view("type"), std::string_view(category.name));
      }
      xml::Node item = group.appendNewElement(std::string_view("item"));
      item.setAttribute(std::string_view("code"), std::string_view(record->entityName));
      if (*record->styleName != '\0') item.setAttribute(std::string_view("style"), std::string_view(record->styleName));
    }
  }
}

}  // namespace

bool GlyphbankPack_CodeMenu(xml::Document* document, const char* path) {
  if (document == nullptr) return false;
  Context& context = TheContext();
  if (!context.codeMenu) context.codeMenu = xml::Document();
  *document = context.codeMenu;
  if (path != nullptr) return context.codeMenu.load(path);
  // Never an empty answer: until a file is loaded, the library's own menu.
  if (!context.codeMenu.documentElement()) BuildBuiltInCodeMenu(context.codeMenu);
  return true;
}
