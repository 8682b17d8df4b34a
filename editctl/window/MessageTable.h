// The table of every message the edit control knows: its standard messages, its private
// messages and the notification codes it sends. One row per number; the window procedure
// finds a message's handler here. A row without a handler is a message whose body is not
// built yet: it is answered as DefWindowProc answers it. WM_CREATE and WM_DESTROY have no
// handler here: the window procedure makes and frees the object itself.
#pragma once

#include <span>

#include "platform/win/types.h"

class CEditCtrl;

using EditMessageHandler = LRESULT (*)(CEditCtrl& control, WPARAM wParam, LPARAM lParam);

enum class EditMessageKind : unsigned char {
  Standard,      // a window or edit message of the system
  Private,       // QLM_*, WM_USER + n
  Notification,  // a code the control sends (EN_*, QLN_*); `how` says how and to whom
};

struct EditMessageRow {
  UINT number;
  EditMessageKind kind;
  const char* name;
  const char* wParam;  // for notifications: how and to whom it is sent
  const char* lParam;
  const char* result;
  EditMessageHandler handler;  // null: not served yet (standard and private rows only)
};

std::span<const EditMessageRow> EditMessageTable();
// The standard or private row of a message number; null when the control does not know it.
const EditMessageRow* FindEditMessage(UINT number);
// The notification row of a code; null when unknown.
const EditMessageRow* FindEditNotification(UINT code);

// The caret width of the system setting (SPI_GETCARETWIDTH), which the host sets; at least 1.
DWORD EditCaretWidth();
