// The window that holds the picture settings dialog's reading editor, an edit control
// of class OrvaneMathEditorControl shown as plain text. The window keeps the editor at
// its own size, passes the focus on to it and hands the editor's notifications (the
// codes of its WM_COMMAND) to its owner. The dialog shows the window in a Qt host.
#pragma once

#include <functional>

#include "platform/win/types.h"

class ReadingEditorHost {
 public:
  using CommandHandler = std::function<void(int code)>;

  ReadingEditorHost() = default;
  // Destroys the window, and the editor with it.
  ~ReadingEditorHost();
  ReadingEditorHost(const ReadingEditorHost&) = delete;
  ReadingEditorHost& operator=(const ReadingEditorHost&) = delete;

  // Makes the window (width x height) and the editor in it under the control id;
  // onCommand hears the editor's notifications; editorStyle adds QLS_* bits to the
  // editor's (QLS_DIALOG for a one-line field that leaves Tab, Return and Escape to its
  // dialog). False when the window cannot be made; an editor that cannot be made leaves
  // Editor() null.
  bool Create(int editorId, int width, int height, CommandHandler onCommand, DWORD editorStyle = 0);
  HWND Window() const { return window_; }
  HWND Editor() const { return editor_; }

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HWND editor_ = nullptr;
  int editorId_ = 0;
  CommandHandler onCommand_;
};
