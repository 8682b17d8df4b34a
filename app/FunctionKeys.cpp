#include "app/FunctionKeys.h"

#include <string>
#include <system_error>

#include "app/AppData.h"
#include "app/AppUtility.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/DomError.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr int kLanguageEnglish = 9;

std::u16string LanguageTag(int language) { return language == kLanguageEnglish ? u"en" : u"ja"; }

std::u16string KeyPattern(int number) { return u"./functionkeys/key[@label = 'F" + text::Utf8ToUtf16(std::to_string(number)) + u"']"; }

// Whether the table file must be written again: missing, older than the program, or in
// the other language (a changed language setting brings its captions with it).
bool TableNeedsWriting(const fs::path& table, const fs::path& program, int language) {
  std::error_code error;
  if (!fs::exists(table, error)) return true;
  const auto tableTime = fs::last_write_time(table, error);
  if (error) return true;
  const auto programTime = fs::last_write_time(program, error);
  if (!error && programTime > tableTime) return true;
  xml::Document current;
  if (!current.load(table.string())) return false;  // the user's edit: the loader reports it
  const xml::Node root = current.documentElement();
  return !root.isNull() && root.hasAttribute(std::string_view("lang")) &&
         root.getAttribute(std::string_view("lang")) != LanguageTag(language);
}

}  // namespace

std::string_view FunctionKeyTableData(int language) {
  return SayvaneEmbeddedText(app_data::kModule,
                             language == kLanguageEnglish ? "function-keys.en.tbl" : "function-keys.ja.tbl");
}

xml::Document LoadFunctionKeyTable(const FunctionKeyTableSource& source) {
  const fs::path path = source.folder / kFunctionKeyTableName;
  if (TableNeedsWriting(path, source.programFile, source.language)) {
    const std::string_view data = source.data.empty() ? FunctionKeyTableData(source.language) : source.data;
    if (!data.empty()) {
      xml::Document shipped;
      if (!shipped.loadXML(data)) {
        const xml::ParseError& error = shipped.parseError();
        const std::u16string message = text::Utf8ToUtf16(kFunctionKeyTableName) + u"\nReason\n" + error.reason +
                                       u"\nSource\n" + error.srcText;
        MessageBoxW(nullptr, message.c_str(), u"Sayvane", MB_OK | MB_ICONERROR);
        return xml::Document::null();
      }
      try {
        shipped.save(path.string());
      } catch (const xml::DomError&) {
        // A folder the program may not write to: an older table there still serves.
      }
    }
  }
  return LoadXmlDocumentFile(path, true, false);
}

void MarkFractionEntry(const xml::Document& table, int mode) {
  if ((mode != 0 && mode != 1) || table.isNull()) return;
  xml::Node upper = table.selectSingleNode(u"//key[@label='F5']//MathLink[@type='UPPER']");
  xml::Node under = table.selectSingleNode(u"//key[@label='F5']//MathLink[@type='UNDER']");
  if (upper.isNull() || under.isNull()) return;
  xml::Node& first = mode == 0 ? upper : under;
  xml::Node& second = mode == 0 ? under : upper;
  first.setAttribute(std::string_view("cursor"), std::string_view("1"));
  second.removeAttribute(std::string_view("cursor"));
}

xml::Node FunctionKeyElement(const xml::Document& table, int number) {
  if (table.isNull()) return xml::Node();
  return table.selectSingleNode(KeyPattern(number));
}

FunctionKeyLabel FunctionKeyLabelOf(const xml::Document& table, int number) {
  FunctionKeyLabel label;
  const xml::Node key = FunctionKeyElement(table, number);
  if (key.isNull()) return label;
  label.present = true;
  label.label = u" " + key.getAttribute(std::string_view("label")) + u": ";
  label.caption = key.getAttribute(std::string_view("caption"));
  return label;
}

bool InsertFunctionKey(HWND control, const xml::Document& table, int number) {
  if (control == nullptr || SendMessageW(control, QLM_GETINPUTMODE, 0, 0) != kMathInputMode) return false;
  xml::Node block;
  try {
    const xml::Node key = FunctionKeyElement(table, number);
    if (!key.isNull()) block = key.selectSingleNode(u"./MathBlock");
  } catch (const xml::DomError&) {
    return false;  // a table the selection cannot walk inserts nothing
  }
  if (block.isNull()) return false;
  return SendMessageW(control, QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&block)) != 0;
}

}  // namespace app
