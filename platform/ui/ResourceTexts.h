// Interface texts a host hands a library in a resource XML document, and the other
// resources of a library's module that its dialogs load by number.
//
// Stands in for the resource document a library keeps after its host set it, and for the
// accelerator tables of the library's module. Each library owns one ModuleResources; the
// dialog base (DialogRs.h) and the message-text lookups read it.
//
// The resource document, as read here (every lookup starts with "//", so the elements may
// stand anywhere):
//   <dialog id="caption in the template" caption="new caption">
//     <item id="key of a control" tips="tooltip">new text<!-- or a tooltip here --></item>
//   </dialog>
//   <message id="identifier">message text</message>
// Texts may hold the escapes "\r", "\n", "\t" and "\a" (backslash and letter), which
// become CR, LF, TAB and BEL everywhere in the text. Texts stay UTF-16 from the document
// to the control: nothing passes through a narrow code page, so no character is lost.
// Keys are pasted into selections as quoted literals (xml::quoteLiteral), so a caption or
// identifier with an apostrophe or a quotation mark is still found.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QKeyCombination>

#include "platform/xml/Document.h"

namespace ui {

// The escapes above replaced by the characters they name; any other backslash stays.
std::u16string ReplaceResourceEscapes(std::u16string_view text);

// One entry of an accelerator table: a key, and the command id it sends to the dialog.
struct Accelerator {
  QKeyCombination key;
  int command = 0;
};
using ResourceAccelerators = std::vector<Accelerator>;

class ModuleResources {
 public:
  // The resource document; a null document forgets it. The handle is shared, so the
  // host's own handle may go.
  void SetResourceXml(const xml::Document& document) { xml_ = document; }
  // Takes the document from where the library keeps it (its export that sets it), at
  // each lookup, instead of a document set here.
  void SetResourceXmlSource(std::function<xml::Document()> source) { source_ = std::move(source); }
  xml::Document ResourceXml() const { return source_ ? source_() : xml_; }
  bool HasResourceXml() const { return !ResourceXml().isNull(); }

  // The <dialog> element whose id is the caption; null without a document or match.
  xml::Node DialogElement(std::u16string_view caption) const;
  // The text of <message id="identifier">, escapes replaced; nullopt without a document,
  // without the message, or when it has no text.
  std::optional<std::u16string> MessageText(std::u16string_view identifier) const;

  // Accelerator tables by the number of the dialog that loads them.
  void SetAcceleratorTable(int id, ResourceAccelerators table) { accelerators_[id] = std::move(table); }
  // The table of that number; empty when the module has none.
  ResourceAccelerators LoadAccelerators(int id) const;

 private:
  xml::Document xml_ = xml::Document::null();
  std::function<xml::Document()> source_;
  std::map<int, ResourceAccelerators> accelerators_;
};

}  // namespace ui
