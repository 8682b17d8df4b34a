#include "editctl/library/LibraryInitialize.h"

#include <string_view>
#include <system_error>
#include <unordered_set>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/StyleTags.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/library/LibraryDataFiles.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/markup/FileUrl.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/module/Module.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"
#include "platform/xml/XslPattern.h"
#include "speech/SpeechLibrary.h"

namespace {

namespace fs = std::filesystem;

LibraryData& Data() { return MutableLibraryData(); }

// The code menu's groups of the units merged in (its submenus' texts).
constexpr UiText kUnitsGroupName = {u"単位", u"Units"};
constexpr UiText kOthersGroupName = {u"その他", u"Others"};
constexpr std::u16string_view kUnitType = u"unit";
constexpr UiText kComboDataRebuilt = {
    u"入力候補のデータ(ComboData.tbl)を読み込めなかったため、作り直しました。",
    u"The input candidate data (ComboData.tbl) could not be read, so it was built again."};
constexpr char16_t kParenthesisFontFace[] = u"Times New Roman";
constexpr std::string_view kParenthesisEntities[] = {"leftpar",  "rightpar",      "bigleftpar",
                                                     "bigrightpar", "middleleftpar", "middlerightpar"};

std::string PathText(const fs::path& path) { return path.string(); }

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Step 1: the kept records and the adjustments of "l" and the parentheses.
void AdjustCodeRecords(LibraryData& data) {
  data.halfSpace = FindEntity("HalfSpace", 0, 0, nullptr, 0);
  data.doubleSpace = FindEntity("DoubleSpace", 0, 0, nullptr, 0);
  for (int variant : {0, 1}) {
    tagCODEDATA* l = FindUnicode(u'l', variant, 0, nullptr);
    const tagCODEDATA* a = FindUnicode(u'a', variant, 0, nullptr);
    if (l == nullptr || a == nullptr) continue;
    l->unicode = u'l';
    l->fontIndex = a->fontIndex;
    l->logFont = a->logFont;
  }
  const tagCODEDATA* capitalA = FindUnicode(u'A', 0, 0, nullptr);
  if (capitalA == nullptr || capitalA->logFont == nullptr ||
      std::u16string_view(capitalA->logFont->lfFaceName) != kParenthesisFontFace)
    return;
  for (std::string_view name : kParenthesisEntities) {
    tagCODEDATA* record = FindEntity(std::string(name).c_str(), 0, 0, nullptr, 0);
    if (record == nullptr) continue;
    record->fontIndex = capitalA->fontIndex;
    record->logFont = capitalA->logFont;
    // The one-byte code as it is: widened through a signed char, a code of 0x80 or above
    // would become 0xFFxx, a character the font does not hold.
    record->unicode = record->charCode;
  }
}

// Step 2: the files the library carries, beside it.
void WriteDataFiles(const fs::path& folder) {
  const SayvaneEmbeddedModule* module = &library_data_files::kModule;
  ResourceToFile(module, kCodeMenuFileName, "RCDATA", PathText(folder / kCodeMenuFileName).c_str(), 1, 1);
  const bool english = !IsJapaneseThreadLocale();
  WriteStyleTagFile(folder, english);
  LoadStyleTagTables(folder / StyleTagFileName(english));
  ResourceToFile(module, kExtraEntityFileName, "RCDATA", PathText(folder / kExtraEntityFileName).c_str(), 1, 1);
  std::error_code error;
  const auto libraryTime =
      fs::last_write_time(module::PathOfModuleContaining(reinterpret_cast<const void*>(&Qlt_Initialize)), error);
  WriteTemplateFiles(folder, IsJapaneseThreadLocale(), error ? std::nullopt : std::optional(libraryTime));
}

fs::path FindCodeMenuPath(const fs::path& folder, const std::u16string& resourceUrl) {
  if (!resourceUrl.empty()) {
    const fs::path beside = fs::path(FileUrlToPath(resourceUrl)).parent_path() / kCodeMenuFileName;
    std::error_code error;
    if (fs::is_regular_file(beside, error)) return beside;
  }
  return folder / kCodeMenuFileName;
}

// The text of the parse error box of ExtraEntity.tbl.
std::u16string ExtraEntityErrorText(const xml::ParseError& error) {
  std::u16string text = error.srcText + u"\n" + error.reason + u"\n(line=" +
                        text::Utf8ToUtf16(std::to_string(error.line)) + u" pos=" +
                        text::Utf8ToUtf16(std::to_string(error.linepos)) + u")";
  std::erase(text, u'\t');
  text = ReplaceAll(std::move(text), u"\r\n", u"\n");
  return ReplaceAll(std::move(text), u"\n\n", u"\n");
}

const tagCODEDATA* CommandRecord(const xml::Node& command, const std::u16string& name) {
  const std::string style = text::Utf16ToUtf8(ReadAttributeText(command, "style"));
  const char* styleOrNull = style.empty() ? nullptr : style.c_str();
  if (command.hasAttribute(std::string_view("entity"))) {
    return FindEntity(text::Utf16ToUtf8(command.getAttribute(std::string_view("entity"))).c_str(), 0, 0, styleOrNull, 0);
  }
  if (xml::Node unitStyle = command.selectSingleNode(std::string_view("MathUnit/@style"))) {
    const xml::Node unit = command.selectSingleNode(std::string_view("MathUnit"));
    return FindEntity(text::Utf16ToUtf8(unit.text()).c_str(), 0, 0, text::Utf16ToUtf8(unitStyle.nodeValue()).c_str(), 0);
  }
  const std::string narrow = text::Utf16ToUtf8(name);
  if (const tagCODEDATA* record = FindEntity(narrow.c_str(), 0, 0, nullptr, 0)) return record;
  if (const tagCODEDATA* record = FindEntity(narrow.c_str(), 0, 0, nullptr, 1)) return record;
  if (xml::Node entity2 = command.selectSingleNode(std::string_view("./MathUnit/@entity2")))
    return FindEntity(text::Utf16ToUtf8(entity2.nodeValue()).c_str(), 0, 0, nullptr, 1);
  return nullptr;
}

class ComboBuilder {
 public:
  explicit ComboBuilder(const xml::Document& combo) : root_(combo.documentElement()) {}

  // A new Item named name, unless one exists; null then.
  xml::Node Add(const std::u16string& name) {
    if (!names_.insert(name).second) return {};
    root_.appendNewText(std::u16string_view(u"\n\t"));
    xml::Node item = root_.appendNewElement(std::u16string_view(u"Item"));
    item.setAttribute(std::string_view("id"), std::to_string(nextId_++));
    item.setAttribute(std::u16string_view(u"name"), std::u16string_view(name));
    return item;
  }

 private:
  xml::Node root_;
  std::unordered_set<std::u16string> names_;  // every Item's name: names are compared exactly
  int nextId_ = 0;
};

void SetCodeIndex(xml::Node& item, const tagCODEDATA* record) {
  if (record != nullptr) item.setAttribute(std::string_view("codeindex"), std::to_string(record - pCodeDatas));
}

// Step 4, the rebuild: one Item per command name, then per code record.
void RebuildComboData(xml::Document& combo, const xml::Document& table, const fs::path& file) {
  combo.loadXML(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ComboData/>"));
  ComboBuilder builder(combo);
  for (const xml::Node& command : table.selectNodes(std::string_view("/ExtraEntity/command"))) {
    const std::u16string name = command.getAttribute(std::string_view("name"));
    xml::Node item = builder.Add(name);
    if (!item) continue;
    if (!command.hasAttribute(std::string_view("tex"))) SetCodeIndex(item, CommandRecord(command, name));
    if (command.getAttribute(std::string_view("hissan")) == u"1") item.setAttribute(std::string_view("hissan"), std::string_view("1"));
    if (command.hasAttribute(std::string_view("type")))
      item.setAttribute(std::u16string_view(u"type"), std::u16string_view(command.getAttribute(std::string_view("type"))));
    for (std::string_view copied : {std::string_view("caption"), std::string_view("caption_en"), std::string_view("style")}) {
      const std::u16string value = command.getAttribute(copied);
      if (!value.empty()) item.setAttribute(text::Utf8ToUtf16(copied), std::u16string_view(value));
    }
  }
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& record = pCodeDatas[i];
    if (record.IsControl() || record.IsStructur() || std::string_view(record.entityName).size() < 2) continue;
    xml::Node item = builder.Add(text::Utf8ToUtf16(record.entityName));
    if (item) SetCodeIndex(item, &record);
  }
  combo.documentElement().appendNewText(std::u16string_view(u"\n"));
  combo.save(PathText(file));
}

// Step 4, the merge of the unit commands into the code menu. A code menu that does not
// parse is left alone.
void MergeUnitCommands(const xml::Document& table, const fs::path& codeMenuPath) {
  const xml::NodeList units = table.selectNodes(std::string_view("/ExtraEntity/command[@type='unit']"));
  if (units.length() == 0) return;
  xml::Document menu;
  menu.setPreserveWhiteSpace(true);
  if (!menu.load(PathText(codeMenuPath))) return;
  xml::Node root = menu.documentElement();
  for (xml::Node old : menu.selectNodes(std::string_view("/menulist//*[@type='unit']"))) {
    if (xml::Node parent = old.parentNode()) parent.removeChild(old);
  }
  auto makeGroup = [&menu](std::u16string_view name, std::u16string_view type) {
    xml::Node group = menu.createElement(std::u16string_view(u"group"));
    group.setAttribute(std::u16string_view(u"name"), name);
    group.setAttribute(std::u16string_view(u"type"), type);
    return group;
  };
  const bool japanese = IsJapaneseThreadLocale();
  xml::Node unitsGroup = root.appendChild(makeGroup(kUnitsGroupName.In(japanese), kUnitType));
  xml::Node othersGroup = makeGroup(kOthersGroupName.In(japanese), kUnitType);
  for (const xml::Node& command : units) {
    const std::u16string type = ReadAttributeText(command, "type");
    const std::u16string name = ReadAttributeText(command, "name");
    const std::u16string caption = ReadAttributeText(command, "caption");
    const std::u16string groupName = ReadAttributeText(command, "group");
    if (name.empty()) continue;
    xml::Node item = menu.createElement(std::u16string_view(u"item"));
    item.setAttribute(std::u16string_view(u"code"), std::u16string_view(name));
    item.setAttribute(std::u16string_view(u"comment"), std::u16string_view(caption));
    item.setAttribute(std::u16string_view(u"extraentity"), std::u16string_view(name));
    item.setAttribute(std::u16string_view(u"type"), std::u16string_view(type));
    xml::Node target = othersGroup;
    if (!groupName.empty()) {
      target = unitsGroup.selectSingleNode("./group[@name=" + xml::quoteLiteral(groupName) + "]");
      if (!target) target = unitsGroup.appendChild(makeGroup(groupName, type));
    }
    target.appendNewText(std::u16string_view(u"\r\n\t\t"));
    target.appendChild(item);
  }
  if (othersGroup.hasChildNodes()) {
    unitsGroup.appendNewText(std::u16string_view(u"\r\n\t"));
    unitsGroup.appendChild(othersGroup);
  }
  menu.save(PathText(codeMenuPath));
  xml::Document shared = xml::Document::null();
  GlyphbankPack_CodeMenu(&shared, PathText(codeMenuPath).c_str());
}

// Steps 3 and 4 of a first call; false when the call must answer failure.
bool LoadTables(LibraryData& data, const fs::path& folder) {
  xml::Document table;
  if (!table.load(PathText(folder / kExtraEntityFileName))) {
    SetExtraEntityDocument(xml::Document::null());
    const std::u16string text = ExtraEntityErrorText(table.parseError());
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
    return false;
  }
  RewriteEntityAttributes(table);
  SetExtraEntityDocument(table);

  const fs::path comboFile = folder / kComboDataFileName;
  xml::Document combo;
  if (CompareFileTimeEx(PathText(comboFile).c_str(), PathText(folder / kExtraEntityFileName).c_str()) < 1) {
    RebuildComboData(combo, table, comboFile);
    MergeUnitCommands(table, data.codeMenuPath);
  }
  combo.setPreserveWhiteSpace(true);
  if (!combo.load(PathText(comboFile))) {
    // The combo data is a cache of the extra-entity table and the code records: a file
    // that cannot be read is built again, and the user is told, rather than every later
    // start failing on it.
    RebuildComboData(combo, table, comboFile);
    MergeUnitCommands(table, data.codeMenuPath);
    const std::u16string text(kComboDataRebuilt.In(IsJapaneseThreadLocale()));
    MessageBoxW(nullptr, text.c_str(), u"Sayvane", MB_ICONINFORMATION | MB_TASKMODAL);
  }
  data.combo = combo;
  return true;
}

int FirstCall(LibraryData& data) {
  // The data files are written beside the library, or into the user's data folder when
  // the library's folder is not writable (a system-wide installation).
  const fs::path folder = profile::DataFolderFor(QuorletLibraryFolder());
  if (folder.empty() || GlyphbankPack_Initialize() != 1) return kQltInitializeFailed;
  AdjustCodeRecords(data);
  WriteDataFiles(folder);
  data.codeMenuPath = FindCodeMenuPath(folder, data.resourceDocumentUrl);
  if (!LoadTables(data, folder)) return kQltInitializeFailed;
  data.initialized = true;
  // The menu's items are made from the code menu just merged; a changed display level or
  // line-style switch builds them again.
  SetContextMenuReload([] { ReloadContextMenu(nullptr); });
  ReloadContextMenu(PathText(data.codeMenuPath).c_str());
  return kQltInitialized;
}

}  // namespace

void MergeUnitCommandsInto(const xml::Document& table, const std::filesystem::path& codeMenuPath) {
  MergeUnitCommands(table, codeMenuPath);
}

extern "C" int Qlt_Initialize() {
  LibraryData& data = Data();
  if (!data.readModeKnown) {
    data.readModeKnown = true;
    data.readMode = OrvaneVXR_GetReadMode();
  }
  if (data.initialized) {
    // The menu's items show and say readings of the read mode: a new mode builds them again.
    const int readMode = OrvaneVXR_GetReadMode();
    if (readMode != data.readMode) ReloadContextMenu(nullptr);
    data.readMode = readMode;
    return kQltAlreadyInitialized;
  }
  try {
    return FirstCall(data);
  } catch (const xml::DomError&) {
    return kQltInitializeFailed;  // a data file that cannot be written or read back
  }
}

void ResetLibraryData() {
  SetContextMenuReload(nullptr);
  TheContextMenu().Terminate();
  Data() = LibraryData();
  SetExtraEntityDocument(xml::Document::null());
}

void RewriteEntityAttributes(xml::Document& table) {
  for (xml::Node element : table.selectNodes(std::string_view("//MathUnit[@entity != '']|//p[@entity != '']"))) {
    const std::u16string entity = element.getAttribute(std::u16string_view(u"entity"));
    if (entity == u"1") continue;
    element.appendChild(table.createEntityReference(std::u16string_view(entity)));
    element.removeAttribute(std::u16string_view(u"entity"));
    element.setAttribute(std::u16string_view(u"entity2"), std::u16string_view(entity));
  }
}
