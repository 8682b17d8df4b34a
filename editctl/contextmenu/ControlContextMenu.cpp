// The control's side of the context menu: the character at the caret for the
// menu, and the enabling of the style entry that follows the style submenu.
#include "editctl/contextmenu/CaretEntity.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EditCtrl.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/ui/Menu.h"

bool CEditCtrl::GetCaretEntity(QlCaretEntity* entity) const {
  if (entity == nullptr || caretNode == nullptr || caretNode->IsPicture() || caretNode->HasTable()) return false;
  const tagCODEDATA* record = caretNode->GetCodeDataForDisplay(false);
  if (record == nullptr) return false;
  entity->code = static_cast<std::int32_t>(caretNode->GetCharCode());
  entity->name = record->entityName != nullptr ? record->entityName : "";
  entity->text = record->category != nullptr ? record->category->displayName : "";
  if (record->name != nullptr && *record->name != '\0') entity->text += std::string(" ") + record->name;
  entity->bold = caretNode->IsBold() ? 1 : 0;
  entity->italic = caretNode->IsItalic() ? 1 : 0;
  return true;
}

void CEditCtrl::EnableStyleMenuItem(ui::Menu& popup) const {
  if (!bShowLineStyleLabels) return;
  for (std::size_t i = 0; i < popup.Count(); ++i) {
    if (!IsStyleMenuEntry(popup.At(i))) continue;
    for (std::size_t j = i + 1; j < popup.Count() && j <= i + 2; ++j) {
      ui::MenuItem& entry = popup.At(j);
      if (entry.id != kNoLastUsedTag) continue;
      entry.text = LastUsedTagItemText();
      entry.enabled = lastUsedTag.command != kNoLastUsedTag;
    }
    return;
  }
}
