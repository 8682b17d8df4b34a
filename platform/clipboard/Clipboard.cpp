#include "platform/clipboard/Clipboard.h"

BOOL OpenClipboard(HWND) { return FALSE; }
BOOL EmptyClipboard() { return FALSE; }
BOOL CloseClipboard() { return FALSE; }
BOOL SetClipboardBytes(UINT, std::string) { return FALSE; }
std::optional<std::string> GetClipboardBytes(UINT) { return std::nullopt; }
