// Inserting a chosen code item at the caret of the control the menu was opened
// for.
//
// The item's names come from CodeMenu.tbl, a file the user may edit: they are
// only ever element text or attribute values of markup built with the DOM,
// never spliced into markup or selection text.
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/win/Messages.h"
#include "speech/CharReading.h"

namespace {

// <p><char>name</char></p>, the char wrapped in a <sup> or <sub> when wrapper
// is given.
xml::Node CharParagraph(const xml::Document& doc, std::u16string_view wrapper, const std::u16string& name) {
  xml::Node p = doc.createElement(std::string_view("p"));
  xml::Node holder = wrapper.empty() ? p : p.appendNewElement(wrapper);
  holder.appendNewElement(std::string_view("char")).setText(std::u16string_view(name));
  return p;
}

// <p><mblock type="chemical"><munit entity="1">code</munit></mblock></p>
xml::Node ChemicalParagraph(const xml::Document& doc, const std::u16string& code) {
  xml::Node p = doc.createElement(std::string_view("p"));
  xml::Node block = p.appendNewElement(std::string_view("mblock"));
  block.setAttribute(std::string_view("type"), std::string_view("chemical"));
  xml::Node unit = block.appendNewElement(std::string_view("munit"));
  unit.setAttribute(std::string_view("entity"), std::string_view("1"));
  unit.setText(std::u16string_view(code));
  return p;
}

}  // namespace

bool CContextMenu::InsertCode(const CMenuItemData* item) {
  if (item == nullptr) return false;
  RememberRecent(*item);
  CEditCtrl* control = control_;
  if (control == nullptr) return false;
  const tagCODEDATA* record = item->GetCodeData();
  const std::string code = text::Utf16ToUtf8(item->GetCode());
  const xml::Document doc;
  xml::Node markup;

  if (item->IsChemical() && !item->GetExtraEntity().empty()) {
    const xml::Node command = BuildEntityInsertMarkup(code.c_str(), true, false);
    if (FindEntity(code.c_str(), 0, 0, nullptr, 0) == nullptr && command) {
      control->TextToFragment(("\\" + code).c_str());
      return true;
    }
    markup = ChemicalParagraph(doc, item->GetCode());
  } else if (!item->GetExtraEntity().empty()) {
    control->TextToFragment(("\\" + text::Utf16ToUtf8(item->GetExtraEntity())).c_str());
    return true;
  } else if (record != nullptr) {
    const std::u16string name = text::Utf8ToUtf16(record->entityName);
    const std::string_view style = record->styleName != nullptr ? record->styleName : "";
    if (record->IsLatin()) {
      markup = CharParagraph(doc, {}, name);
    } else if (style.empty()) {
      if (name != u"section") markup = BuildEntityInsertMarkup(record->entityName, true, false);
    } else if (style == "sup" || style == "sub") {
      markup = CharParagraph(doc, style == "sup" ? u"sup" : u"sub", name);
    }
  }

  if (markup && record != nullptr) {
    if (SpeechOn()) OrvaneVXR_ReadEntityA(record->entityName, text::Utf16ToUtf8(ChosenInputPrefix()).c_str(), 1);
    if (record->category != nullptr && (record->category->flags & CODECAT_ACCENT) != 0)
      markup.setAttribute(std::string_view("accent"), std::string_view("1"));
    control->InsertFragment(CEditCtrl::kInsertAtCaret, markup, true, nullptr, true);
    return false;
  }

  // A code no markup stands for goes in as one node before the caret: one undo
  // step.
  CCharNode* caret = control->caretNode;
  if (record == nullptr || caret == nullptr) return false;
  CCharNode* node = caret->InsertBefore(NK_MATH, 0);
  if (node == nullptr) return false;
  if (control->GetChemicalInput()) node->flags |= NF_CHEMICAL;
  node->AssignCodeData(record);
  CLineBlock* line = static_cast<CLineBlock*>(node->GetLineBlock());
  if (line != nullptr) line->RebuildFlatNodes();
  control->undoManager.RecordInsertedNode(node);
  if (SpeechOn()) {
    if (const tagCODEDATA* shown = node->GetCodeDataForDisplay(false))
      OrvaneVXR_ReadEntityA(shown->entityName, text::Utf16ToUtf8(ChosenInputPrefix()).c_str(), 0);
  }
  control->lines.RebuildAllFlatNodes();
  if (line != nullptr) line->MarkChanged();
  control->Reformat(1, 1);
  control->UpdateWindow();
  control->SetSelection(caret, caret, 0, 0);
  control->NotifyParent(EN_UPDATE);
  return false;
}
