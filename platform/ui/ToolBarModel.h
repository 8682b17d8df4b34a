// The toolbar and status-bar models: small structs the frame edits by id and the renderer
// shows. A toolbar is a row of buttons (command id, image index into the command image
// list, drop-down style, state) and separators (id 0, or the command a placeholder
// separator carries, as the 12-pixel one the frame inserts for the font-size bar).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

struct ToolButton {
  int id = 0;  // 0: a plain separator
  bool separator = false;
  int image = -1;
  bool dropDown = false;
  bool enabled = true;
  bool checked = false;
  int width = 0;               // separators only; 0 = the default gap
  std::u16string text;         // tooltip; the menu item's label when empty at render time

  static ToolButton Button(int id, int image = -1) {
    ToolButton b;
    b.id = id;
    b.image = image;
    return b;
  }
  static ToolButton Separator(int cmd = 0, int width = 0) {
    ToolButton b;
    b.separator = true;
    b.id = cmd;
    b.width = width;
    return b;
  }
};

struct ToolBarModel {
  int controlId = 0;
  std::vector<ToolButton> buttons;

  // Index of the first button with the id; -1 when none.
  int IndexOf(int id) const;
  ToolButton* Find(int id);
  // Deletes every button with the id; returns how many.
  int Remove(int id);
  // Inserts a separator carrying cmd after the first button with id after; false when absent.
  bool InsertSeparatorAfter(int after, int cmd, int width);
  bool SetDropDown(int id, bool on = true);
  // Drops leading, trailing and doubled separators (RemoveRedundantToolbarSeparators);
  // separators carrying a command are placeholders and stay.
  void RemoveRedundantSeparators();
};

// Status-bar pane styles (the SBPS_ values).
inline constexpr unsigned SBPS_NORMAL = 0x0000;
inline constexpr unsigned SBPS_NOBORDERS = 0x0100;
inline constexpr unsigned SBPS_POPOUT = 0x0200;
inline constexpr unsigned SBPS_OWNERDRAW = 0x1000;
inline constexpr unsigned SBPS_DISABLED = 0x04000000;
inline constexpr unsigned SBPS_STRETCH = 0x08000000;

struct StatusPane {
  int id = 0;
  unsigned style = SBPS_NORMAL;
  int width = 0;
  std::u16string text;
};

struct StatusBarModel {
  int controlId = 0;
  std::vector<StatusPane> panes;

  StatusPane* Pane(std::size_t index) { return index < panes.size() ? &panes[index] : nullptr; }
  // Index of the pane with the id; -1 when none.
  int IndexOf(int id) const;
  bool SetPaneInfo(std::size_t index, int id, unsigned style, int width);
  bool SetPaneText(std::size_t index, std::u16string_view text);
};

}  // namespace ui
