/*
 * Turns tab-separated resource text into menu and toolbar models. Both readers get their fields
 * from ForEachLine and pass over the other's kinds of line, so one text can hold a menu and a
 * toolbar together. ReadMenuResource nests popups by depth, and a bad line ends either reader with
 * the exception from Malformed. The Build functions feed the embedded texts to the readers, and
 * FormatPopup takes one popup out of a freshly built set.
 */
#include "app/MainMenuData.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppData.h"
#include "platform/text/DataLines.h"
#include "platform/text/Encoding.h"

namespace sayvane {
namespace {

using text::SplitTabs;

// "\t" and "\b" written in the file become the tab and backspace of the menu text.
std::u16string MenuText(std::string_view field) {
  // A backslash before any other character, or at the end of the field, stays as it is. Comparing
  // single bytes works on UTF-8 because multi-byte characters contain no ASCII bytes.
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size() && (field[i + 1] == 't' || field[i + 1] == 'b')) {
      text += field[++i] == 't' ? '\t' : '\b';
      continue;
    }
    text += field[i];
  }
  return text::Utf8ToUtf16(text);
}

// Clears ok on bad input but never sets it, so one flag can carry through several fields. The
// result counts only while ok is true; the largest accepted value, 999999999, fits an int.
int Number(std::string_view field, bool& ok) {
  int value = 0;
  if (field.empty() || field.size() > 9) ok = false;
  for (char c : field) {
    if (c < '0' || c > '9') ok = false;
    else value = value * 10 + (c - '0');
  }
  return value;
}

// Calls line(fields, lineNumber) for every line that is not blank or a comment.
template <typename F>
void ForEachLine(std::string_view text, F line) {
  text::ForEachDataLine(text, [&](std::string_view current, int lineNumber) { line(SplitTabs(current), lineNumber); });
}

[[noreturn]] void Malformed(int lineNumber, std::string_view what) {
  throw std::runtime_error("menu resource line " + std::to_string(lineNumber) + ": " + std::string(what));
}

}  // namespace

std::string_view AppResourceText(std::string_view name) { return SayvaneEmbeddedText(app_data::kModule, name); }

ui::Menu ReadMenuResource(std::string_view text, int language) {
  ui::Menu bar;
  // The menus open at each depth: stack[d] receives the items of depth d.
  std::vector<ui::Menu*> stack{&bar};
  const std::size_t textField = language == kLanguageEnglish ? 4 : 3;
  ForEachLine(text, [&](const std::vector<std::string_view>& f, int lineNumber) {
    const std::string_view kind = f[0];
    if (kind == "button" || kind == "tsep") return;
    if (f.size() < 2) Malformed(lineNumber, "no depth");
    bool ok = true;
    const std::size_t depth = static_cast<std::size_t>(Number(f[1], ok));
    if (!ok || depth >= stack.size()) Malformed(lineNumber, "depth without an open popup");
    // Closes deeper popups before anything is appended, so no pointer to an earlier child is kept
    // while this menu grows. After a line at depth 2, a popup at depth 0 cuts the stack to the bar
    // alone, then its own menu becomes entry 1 and depth 1 is valid again.
    stack.resize(depth + 1);
    ui::Menu& into = *stack[depth];
    if (kind == "sep") {
      into.AppendSeparator();
      return;
    }
    if (f.size() != 5) Malformed(lineNumber, "expected 5 fields");
    const std::u16string label = MenuText(f[textField]);
    if (kind == "popup") {
      stack.push_back(&into.AppendPopup(label));
    } else if (kind == "menu") {
      const int id = Number(f[2], ok);
      if (!ok || id <= 0 || id > 0xFFFF) Malformed(lineNumber, "bad command id");
      into.AppendCommand(id, label);
    } else {
      Malformed(lineNumber, "unknown kind");
    }
  });
  return bar;
}

ui::ToolBarModel ReadToolBarResource(std::string_view text) {
  ui::ToolBarModel bar;
  bar.controlId = 0xE800;
  ForEachLine(text, [&](const std::vector<std::string_view>& f, int lineNumber) {
    if (f[0] == "tsep") {
      bar.buttons.push_back(ui::ToolButton::Separator());
    } else if (f[0] == "button") {
      // The field count is tested first, so f[1] and f[2] are read only when they exist. Image 0
      // is valid, id 0 is not.
      bool ok = f.size() == 3;
      ui::ToolButton button;
      if (ok) button.id = Number(f[1], ok);
      if (ok) button.image = Number(f[2], ok);
      if (!ok || button.id <= 0) Malformed(lineNumber, "bad toolbar button");
      bar.buttons.push_back(button);
    }
  });
  return bar;
}

ui::Menu BuildMainMenu(int language) { return ReadMenuResource(AppResourceText("main-menu.tsv"), language); }

ui::ToolBarModel BuildMainToolBar() { return ReadToolBarResource(AppResourceText("main-menu.tsv")); }

ui::Menu BuildFormatPopups(int language) { return ReadMenuResource(AppResourceText("format-popups.tsv"), language); }

ui::Menu FormatPopup(int position, int language) {
  ui::Menu popups = BuildFormatPopups(language);
  if (position < 0 || static_cast<std::size_t>(position) >= popups.Count()) return {};
  ui::Menu* sub = popups.SubMenuAt(static_cast<std::size_t>(position));
  if (sub == nullptr) return {};
  // Copied because sub points into popups, which ends with this call. The caption belongs to the
  // item in the bar, so it is carried over as the title.
  ui::Menu result = *sub;
  result.SetTitle(popups.At(static_cast<std::size_t>(position)).text);
  return result;
}

bool IsKnownFrameCommand(int id) {
  // Commands reached by key or button only: the test-pattern document (999), the function
  // keys F5-F9, the math/text toggle, the two keys of the edit control's own commands, and
  // the view's caret-move commands.
  constexpr int kKeyOnly[] = {999, 9321, 9322, 9323, 9440, 9441, 10001, 10002, 10003, 10004};
  // Ordinary menu commands are not listed and give false, so a caller must look in the menu as
  // well.
  for (int known : kKeyOnly)
    if (id == known) return true;
  return id >= 1505 && id <= 1509;
}

}  // namespace sayvane
