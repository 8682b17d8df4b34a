// Keys as a user presses them, sent to an edit control window as the messages the
// keyboard gives: WM_KEYDOWN, the WM_CHAR the key translates to, WM_KEYUP, with Shift and
// Ctrl held in the thread's key state for the duration. Undo and redo go as the
// control's own messages (EM_UNDO, QLM_REDO), the input modes as QLM_SETINPUTMODE, as
// the host's menu sends them. Shared by the property test of key sequences and the key
// fuzz target, so both speak one key vocabulary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editctl/base/LibraryModes.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace test_support {

struct KeyStroke {
  enum Kind { Key, Text, Undo, Redo, Mode };
  const char* name;
  Kind kind;
  BYTE virtualKey = 0;     // Key
  char16_t character = 0;  // Key: the character it gives without Ctrl (0: none)
  const char* text = "";   // Text: typed character by character
  int mode = 0;            // Mode
};

// The vocabulary: caret keys, editing keys, characters, a typed command and the
// history and mode commands. Each takes Shift and Ctrl as the caller asks.
inline const std::vector<KeyStroke>& KeyVocabulary() {
  static const std::vector<KeyStroke> keys = {
      {"Left", KeyStroke::Key, VK_LEFT},
      {"Right", KeyStroke::Key, VK_RIGHT},
      {"Up", KeyStroke::Key, VK_UP},
      {"Down", KeyStroke::Key, VK_DOWN},
      {"Home", KeyStroke::Key, VK_HOME},
      {"End", KeyStroke::Key, VK_END},
      {"Backspace", KeyStroke::Key, VK_BACK, u'\b'},
      {"Delete", KeyStroke::Key, VK_DELETE},
      {"Enter", KeyStroke::Key, VK_RETURN, u'\r'},
      {"Tab", KeyStroke::Key, VK_TAB, u'\t'},
      {"a", KeyStroke::Key, 'A', u'a'},
      {"x", KeyStroke::Key, 'X', u'x'},
      {"y", KeyStroke::Key, 'Y', u'y'},
      {"1", KeyStroke::Key, '1', u'1'},
      {"2", KeyStroke::Key, '2', u'2'},
      {"Space", KeyStroke::Key, VK_SPACE, u' '},
      {"^", KeyStroke::Key, VK_OEM_7, u'^'},
      {"_", KeyStroke::Key, VK_OEM_102, u'_'},
      {"\\frac", KeyStroke::Text, 0, 0, "\\frac "},
      {"Undo", KeyStroke::Undo},
      {"Redo", KeyStroke::Redo},
      {"MathMode", KeyStroke::Mode, 0, 0, "", IM_MATH},
      {"TextMode", KeyStroke::Mode, 0, 0, "", IM_TEXT},
  };
  return keys;
}

inline void HoldModifiers(bool shift, bool ctrl) {
  BYTE state[256] = {};
  if (shift) state[VK_SHIFT] = 0x80;
  if (ctrl) state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
}

// One key down, its character, key up.
inline void PressKey(HWND window, BYTE virtualKey, char16_t character, bool shift, bool ctrl) {
  HoldModifiers(shift, ctrl);
  SendMessageW(window, WM_KEYDOWN, virtualKey, 1);
  char16_t sent = character;
  if (ctrl) {
    // As the keyboard translates Ctrl: a letter gives its control code, Space and Enter
    // their own, anything else nothing.
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
      sent = static_cast<char16_t>(virtualKey - 'A' + 1);
    } else if (virtualKey == VK_RETURN) {
      sent = u'\n';
    } else if (virtualKey != VK_SPACE) {
      sent = 0;
    }
  }
  if (sent != 0) SendMessageW(window, WM_CHAR, sent, 1);
  SendMessageW(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
  HoldModifiers(false, false);
}

inline void Press(HWND window, const KeyStroke& key, bool shift, bool ctrl) {
  switch (key.kind) {
    case KeyStroke::Key:
      PressKey(window, key.virtualKey, key.character, shift, ctrl);
      break;
    case KeyStroke::Text:
      for (const char* p = key.text; *p != 0; ++p) {
        const char ch = *p;
        const BYTE vk = ch >= 'a' && ch <= 'z' ? static_cast<BYTE>(ch - 'a' + 'A') : ch == '\\' ? VK_OEM_5 : VK_SPACE;
        PressKey(window, vk, static_cast<char16_t>(ch), false, false);
      }
      break;
    case KeyStroke::Undo:
      SendMessageW(window, EM_UNDO, 0, 0);
      break;
    case KeyStroke::Redo:
      SendMessageW(window, QLM_REDO, 0, 0);
      break;
    case KeyStroke::Mode:
      SendMessageW(window, QLM_SETINPUTMODE, static_cast<WPARAM>(key.mode), 0);
      break;
  }
}

// The readable name of a key with its modifiers, for failure texts.
inline std::string KeyName(const KeyStroke& key, bool shift, bool ctrl) {
  const bool takesModifiers = key.kind == KeyStroke::Key;
  return std::string(takesModifiers && ctrl ? "Ctrl+" : "") + (takesModifiers && shift ? "Shift+" : "") + key.name;
}

}  // namespace test_support
