#include "platform/clipboard/ClipboardFormats.h"

#include <algorithm>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include "platform/text/Encoding.h"

namespace {

// Index i holds the name of format kFirstRegisteredClipboardFormat + i.
std::vector<std::u16string>& Names() {
  static std::vector<std::u16string> names;
  return names;
}

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

const std::u16string* NameOf(UINT format) {
  if (format < kFirstRegisteredClipboardFormat) return nullptr;
  const std::size_t index = format - kFirstRegisteredClipboardFormat;
  return index < Names().size() ? &Names()[index] : nullptr;
}

}  // namespace

extern "C" {

UINT RegisterClipboardFormatW(const char16_t* name) {
  if (name == nullptr || *name == u'\0') return 0;
  std::vector<std::u16string>& names = Names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameName(names[i], name)) return kFirstRegisteredClipboardFormat + static_cast<UINT>(i);
  if (names.size() > kLastRegisteredClipboardFormat - kFirstRegisteredClipboardFormat) return 0;
  names.emplace_back(name);
  return kFirstRegisteredClipboardFormat + static_cast<UINT>(names.size() - 1);
}

int GetClipboardFormatNameW(UINT format, char16_t* buffer, int size) {
  const std::u16string* name = NameOf(format);
  if (name == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::size_t length = std::min(name->size(), static_cast<std::size_t>(size - 1));
  name->copy(buffer, length);
  buffer[length] = u'\0';
  return static_cast<int>(length);
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (QGuiApplication::instance() == nullptr) return FALSE;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return FALSE;
  switch (format) {
    case CF_TEXT:
      if (data->hasFormat(QStringLiteral("text/x-tex"))) return TRUE;
      [[fallthrough]];
    case CF_UNICODETEXT:
      return data->hasText() || data->hasFormat(QStringLiteral("text/plain;charset=utf-8")) ? TRUE : FALSE;
    case CF_BITMAP:
    case CF_DIB: return data->hasImage() || data->hasFormat(QStringLiteral("image/png")) ? TRUE : FALSE;
    case CF_ENHMETAFILE: return data->hasFormat(QString::fromLatin1(kEnhancedMetafileMimeType)) ? TRUE : FALSE;
    default: break;
  }
  const std::string mime = ClipboardMimeType(format);
  if (mime.empty()) return FALSE;
  if (data->hasFormat(QString::fromStdString(mime))) return TRUE;
  // Other programs offer comma-separated values under the common type only.
  const std::u16string* name = NameOf(format);
  return SameName(*name, u"Csv") && data->hasFormat(QStringLiteral("text/csv")) ? TRUE : FALSE;
}

}  // extern "C"

std::string ClipboardMimeType(UINT format) {
  const std::u16string* name = NameOf(format);
  if (name == nullptr) return {};
  return "application/x-qt-windows-mime;value=\"" + text::Utf16ToUtf8(*name) + "\"";
}
