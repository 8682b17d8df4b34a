// The clipboard's data: stands in for OpenClipboard, EmptyClipboard, SetClipboardData,
// GetClipboardData (with GlobalSize) and CloseClipboard, on the system clipboard
// (QClipboard), so that copy and paste work between two controls, between two running
// programs of the product and with the text and pictures of other desktop programs.
//
// Data is a block of bytes per format, as the Windows formats hold it:
//   registered formats   the bytes as set ("OML Data Format Unicode": UTF-16LE text with a
//                        NUL unit; "OML Data Format": CP932 text with a NUL byte), carried
//                        under ClipboardMimeType(format); a format named "Csv" is also
//                        offered and read as "text/csv"
//   CF_UNICODETEXT       UTF-16LE with a NUL unit; the system clipboard's plain text
//                        ("text/plain;charset=utf-8") both ways
//   CF_TEXT              narrow text (UTF-8) with a NUL byte: the product's TeX text, carried
//                        as "text/x-tex"; read back from there, else from the plain text
//   CF_DIB, CF_BITMAP    a PNG file's bytes ("image/png"); any image another program
//                        offers is read as PNG
//   CF_ENHMETAFILE       an enhanced metafile's bytes (kEnhancedMetafileMimeType)
// Formats set between OpenClipboard and CloseClipboard are published together when the
// clipboard is closed; until then readers see what was there before. A block read from
// the clipboard is exactly as long as its data: a block another program put there may
// lack its NUL or (for UTF-16) end in half a unit, so readers never look past its size.
// Setting CF_UNICODETEXT likewise takes whole units up to the first NUL or the end.
//
// User-interface thread only; without a GUI application every call fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard/ClipboardFormats.h"
#include "platform/win/types.h"

// Opens the clipboard for owner; FALSE when it is already open or there is no GUI.
BOOL OpenClipboard(HWND owner);
// Empties the clipboard and makes the opener its owner. Needs an open clipboard.
BOOL EmptyClipboard();
// Publishes what was set since opening and closes; FALSE when it was not open.
BOOL CloseClipboard();

// The block of one format, set while the clipboard is open (without EmptyClipboard the
// formats set so far still replace the whole clipboard on closing); FALSE when it is not
// open or the format has no carrier.
BOOL SetClipboardBytes(UINT format, std::string bytes);
// The block of one format as it now stands on the clipboard (open or not); nothing when
// the format is not there.
std::optional<std::string> GetClipboardBytes(UINT format);
// A narrow text block of that format up to its first NUL, never past its size.
std::optional<std::string> GetClipboardNarrowText(UINT format);

// The block of a UTF-16 text as CF_UNICODETEXT and the registered Unicode formats hold
// it: UTF-16LE units followed by a NUL unit.
std::string UnicodeTextBlock(std::u16string_view text);
// The UTF-16 text of such a block on the clipboard, up to its first NUL unit (a block
// another program wrote may lack it, or end in half a unit, which is no unit); nothing
// when the format is not there.
std::optional<std::u16string> GetClipboardUnicodeText(UINT format);

// The clipboard opened and emptied for one copy, and closed (so published) however the
// copy ends; one that could not be opened is left to whoever holds it.
class ClipboardCopyScope {
 public:
  explicit ClipboardCopyScope(HWND owner) : opened_(OpenClipboard(owner) != FALSE) {
    if (opened_) emptied_ = EmptyClipboard() != FALSE;
  }
  ClipboardCopyScope(const ClipboardCopyScope&) = delete;
  ClipboardCopyScope& operator=(const ClipboardCopyScope&) = delete;
  ~ClipboardCopyScope() {
    if (opened_) CloseClipboard();
  }
  // Opened and emptied: the formats can be set.
  bool Ready() const { return opened_ && emptied_; }

 private:
  bool opened_;
  bool emptied_ = false;
};
