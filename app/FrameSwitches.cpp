#include "app/FrameSwitches.h"

#include <array>
#include <memory>

#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEditApp.h"
#include "editctl/base/FractionMode.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"

namespace app {
namespace {

namespace s = settings;

constexpr std::array<ConversionSwitch, 15> kConversionSwitches{{
    {9640, s::kImportTEX},
    {9641, s::kImportMathML},
    {9642, s::kImportPML},
    {9650, s::kImportScan},
    {9651, s::kImportImage},
    {9652, s::kImpPmlDel},
    {9653, s::kImpImageArea},
    {9660, s::kExportTEX},
    {9661, s::kExportHTML},
    {9662, s::kExportMathML},
    {9663, s::kExportHRTEX},
    {9664, s::kExportJBC},
    {9665, s::kExportKAMS},
    {9666, s::kExportUBC},
    {9667, s::kUBCGrade2},
}};

void Check(ui::CommandUpdate& update, bool on) { update.SetCheck(on ? BST_CHECKED : BST_UNCHECKED); }

// The space display bit of an editor switch; -1 for the others.
int SpaceBit(int id) {
  switch (id) {
    case ID_SWITCH_TEXT_SPACES: return 0;
    case ID_SWITCH_MATH_SPACES: return 1;
    case ID_SWITCH_TEX_SPACES: return 2;
    default: return -1;
  }
}

void RunEditorSwitch(const SwitchHost& host, int id) {
  if (host.ctrlShiftHeld && host.ctrlShiftHeld()) {
    if (host.showOptions) host.showOptions();
    return;
  }
  const HWND control = host.control ? host.control() : nullptr;
  switch (id) {
    case ID_SWITCH_MATH_KEY_CTRL:
    case ID_SWITCH_MATH_KEY_CTRL_SPACE: Qlt_SetMathModeKey(id - ID_SWITCH_MATH_KEY_CTRL); return;
    case ID_SWITCH_BACKSLASH_COMMAND:
    case ID_SWITCH_BACKSLASH_CHARACTER: Qlt_SetTextBackslashMode(id - ID_SWITCH_BACKSLASH_COMMAND); return;
    case ID_SWITCH_FRACTION_NUMERATOR:
    case ID_SWITCH_FRACTION_DENOMINATOR:
      // The application keeps the function-key table's fraction entry and the stored
      // setting in step with the library's mode.
      host.app->SetFractionMode(id - ID_SWITCH_FRACTION_NUMERATOR);
      return;
    case ID_SWITCH_CTRL_UP_DOWN: {
      const int value = host.app->GetInt(s::kCtrlAndUpDownSuper) != 0 ? 0 : 1;
      if (control != nullptr) SendMessageW(control, QLM_SETCTRLUPDOWNSUPER, static_cast<WPARAM>(value), 0);
      host.app->WriteInt(s::kCtrlAndUpDownSuper, value);
      return;
    }
    default: break;
  }
  const int bit = SpaceBit(id);
  if (bit < 0 || control == nullptr) return;
  const auto mode = static_cast<WPARAM>(SendMessageW(control, QLM_GETSPACEMODE, 0, 0)) & 7U;
  SendMessageW(control, QLM_SETSPACEMODE, mode ^ (1U << bit), 1);
}

void UpdateEditorSwitch(const SwitchHost& host, ui::CommandUpdate& update) {
  const int id = update.Id();
  switch (id) {
    case ID_SWITCH_MATH_KEY_CTRL:
    case ID_SWITCH_MATH_KEY_CTRL_SPACE: Check(update, Qlt_GetMathModeKey() == id - ID_SWITCH_MATH_KEY_CTRL); return;
    case ID_SWITCH_BACKSLASH_COMMAND:
    case ID_SWITCH_BACKSLASH_CHARACTER:
      Check(update, Qlt_GetTextBackslashMode() == id - ID_SWITCH_BACKSLASH_COMMAND);
      return;
    case ID_SWITCH_FRACTION_NUMERATOR: Check(update, Qlt_GetFracMode() == 0); return;
    case ID_SWITCH_FRACTION_DENOMINATOR: Check(update, Qlt_GetFracMode() != 0); return;
    case ID_SWITCH_CTRL_UP_DOWN: Check(update, host.app->GetInt(s::kCtrlAndUpDownSuper) != 0); return;
    default: break;
  }
  const int bit = SpaceBit(id);
  if (bit < 0) return;
  const HWND control = host.control ? host.control() : nullptr;
  update.Enable(control != nullptr);
  const auto mode = control != nullptr ? static_cast<unsigned>(SendMessageW(control, QLM_GETSPACEMODE, 0, 0)) : 0U;
  Check(update, (mode & (1U << bit)) != 0);
}

bool Ask(const std::function<bool()>& f) { return f && f(); }

void UpdateConversionSwitch(const SwitchHost& host, ui::CommandUpdate& update) {
  const ConversionSwitch* entry = FindConversionSwitch(update.Id());
  if (entry == nullptr) return;
  Check(update, host.app->GetInt(entry->setting) != 0);
  const bool ocr = Ask(host.ocrLoaded);
  switch (entry->id) {
    case 9641: update.Enable(ocr); break;
    case 9642: update.Enable(false); break;
    case 9650:
    case 9651:
    case 9652:
    case 9653: update.Enable(!(ocr && !Ask(host.ocrRecognition))); break;
    case 9664: update.Enable(Ask(host.brailleConverter)); break;
    case 9667:
      update.Enable(host.app->GetInt(s::kExportUBC) == 1 || host.app->GetInt(s::kUBCGrade2) == 2);
      break;
    default: break;
  }
}

}  // namespace

const ConversionSwitch* FindConversionSwitch(int id) {
  for (const ConversionSwitch& entry : kConversionSwitches)
    if (entry.id == id) return &entry;
  return nullptr;
}

void AddFrameSwitches(ui::CommandTarget& target, SwitchHost host) {
  auto shared = std::make_shared<SwitchHost>(std::move(host));
  target.OnRange(ID_EDITOR_SWITCH_FIRST, ID_EDITOR_SWITCH_LAST, [shared](int id) { RunEditorSwitch(*shared, id); });
  target.OnUpdateRange(ID_EDITOR_SWITCH_FIRST, ID_EDITOR_SWITCH_LAST,
                       [shared](ui::CommandUpdate& update) { UpdateEditorSwitch(*shared, update); });
  target.OnRange(ID_CONVERSION_SWITCH_FIRST, ID_CONVERSION_SWITCH_LAST, [shared](int id) {
    const ConversionSwitch* entry = FindConversionSwitch(id);
    if (entry == nullptr) return;
    shared->app->WriteInt(entry->setting, shared->app->GetInt(entry->setting) != 0 ? 0 : 1);
    // The menus offer the imports and exports by the document's copies of these values.
    if (shared->document != nullptr) shared->document->ReadConversionFlags(false);
  });
  target.OnUpdateRange(ID_CONVERSION_SWITCH_FIRST, ID_CONVERSION_SWITCH_LAST,
                       [shared](ui::CommandUpdate& update) { UpdateConversionSwitch(*shared, update); });
}

}  // namespace app
