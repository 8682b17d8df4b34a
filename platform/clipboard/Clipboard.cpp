#include "platform/clipboard/Clipboard.h"

#include <memory>

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

namespace {

constexpr char kTexMimeType[] = "text/x-tex";
constexpr char kPngMimeType[] = "image/png";
constexpr char kCsvMimeType[] = "text/csv";
constexpr char kUtf8TextMimeType[] = "text/plain;charset=utf-8";

// The clipboard between OpenClipboard and CloseClipboard. What is set goes into
// `pending` and reaches the system clipboard only when it is closed, so that a reader
// never sees half of a copy.
struct OpenState {
  bool open = false;
  HWND owner = nullptr;
  std::unique_ptr<QMimeData> pending;  // made by EmptyClipboard or the first set
};

OpenState& State() {
  static OpenState state;
  return state;
}

bool HaveGui() { return QGuiApplication::instance() != nullptr; }

bool IsCsv(UINT format) {
  char16_t name[8] = {};
  return GetClipboardFormatNameW(format, name, 8) == 3 && (name[0] | 0x20) == u'c' && (name[1] | 0x20) == u's' &&
         (name[2] | 0x20) == u'v';
}

QByteArray ToBytes(const std::string& bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }
std::string FromBytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

// UTF-16LE text of a block: whole units only (an odd last byte is ignored), up to the
// first NUL unit or the block's end, whichever comes first.
QString Utf16Text(const std::string& bytes) {
  QString text;
  const std::size_t units = bytes.size() / 2;
  text.reserve(static_cast<qsizetype>(units));
  for (std::size_t i = 0; i < units; ++i) {
    const auto low = static_cast<unsigned char>(bytes[2 * i]);
    const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
    const auto unit = static_cast<char16_t>(low | (high << 8));
    if (unit == u'\0') break;
    text.append(QChar(unit));
  }
  return text;
}

std::string Utf16Block(const QString& text) {
  std::string block;
  block.reserve(static_cast<std::size_t>(text.size()) * 2 + 2);
  for (const QChar c : text) {
    block.push_back(static_cast<char>(c.unicode() & 0xFF));
    block.push_back(static_cast<char>(c.unicode() >> 8));
  }
  block.append(2, '\0');
  return block;
}

// Narrow text of a block: up to the first NUL byte or the block's end.
std::string UpToNul(std::string bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return bytes;
}

std::optional<std::string> PngOf(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return FromBytes(png);
}

bool Put(QMimeData& data, UINT format, const std::string& bytes) {
  switch (format) {
    case CF_UNICODETEXT: data.setText(Utf16Text(bytes)); return true;
    case CF_TEXT: data.setData(QString::fromLatin1(kTexMimeType), ToBytes(UpToNul(bytes))); return true;
    case CF_BITMAP:
    case CF_DIB: {
      // The PNG bytes go out unchanged for other programs; the decoded image makes the
      // data an image for this process's readers too.
      const QByteArray png = ToBytes(bytes);
      data.setData(QString::fromLatin1(kPngMimeType), png);
      const QImage image = QImage::fromData(png, "PNG");
      if (!image.isNull()) data.setImageData(image);
      return true;
    }
    case CF_ENHMETAFILE: data.setData(QString::fromLatin1(kEnhancedMetafileMimeType), ToBytes(bytes)); return true;
    default: break;
  }
  const std::string mime = ClipboardMimeType(format);
  if (mime.empty()) return false;
  data.setData(QString::fromStdString(mime), ToBytes(bytes));
  if (IsCsv(format)) data.setData(QString::fromLatin1(kCsvMimeType), ToBytes(UpToNul(bytes)));
  return true;
}

std::optional<std::string> FormatData(const QMimeData& data, const char* mime) {
  const QString type = QString::fromLatin1(mime);
  if (!data.hasFormat(type)) return std::nullopt;
  return FromBytes(data.data(type));
}

// The plain text: Qt's own, else the UTF-8 text Linux programs offer.
std::optional<QString> PlainText(const QMimeData& data) {
  if (data.hasText()) return data.text();
  const QString utf8 = QString::fromLatin1(kUtf8TextMimeType);
  if (data.hasFormat(utf8)) return QString::fromUtf8(data.data(utf8));
  return std::nullopt;
}

std::optional<std::string> Take(const QMimeData& data, UINT format) {
  switch (format) {
    case CF_UNICODETEXT: {
      const std::optional<QString> text = PlainText(data);
      if (!text) return std::nullopt;
      return Utf16Block(*text);
    }
    case CF_TEXT: {
      std::optional<std::string> text = FormatData(data, kTexMimeType);
      if (!text) {
        if (const std::optional<QString> plain = PlainText(data)) text = FromBytes(plain->toUtf8());
      }
      if (text) text->push_back('\0');
      return text;
    }
    case CF_BITMAP:
    case CF_DIB: {
      std::optional<std::string> png = FormatData(data, kPngMimeType);
      if (png && !png->empty()) return png;
      if (!data.hasImage()) return std::nullopt;
      return PngOf(qvariant_cast<QImage>(data.imageData()));
    }
    case CF_ENHMETAFILE: return FormatData(data, kEnhancedMetafileMimeType);
    default: break;
  }
  const std::string mime = ClipboardMimeType(format);
  if (mime.empty()) return std::nullopt;
  std::optional<std::string> bytes = FormatData(data, mime.c_str());
  if (!bytes && IsCsv(format)) bytes = FormatData(data, kCsvMimeType);
  return bytes;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  OpenState& state = State();
  if (state.open || !HaveGui()) return FALSE;
  state.open = true;
  state.owner = owner;
  state.pending.reset();
  return TRUE;
}

BOOL EmptyClipboard() {
  OpenState& state = State();
  if (!state.open) return FALSE;
  state.pending = std::make_unique<QMimeData>();
  return TRUE;
}

BOOL CloseClipboard() {
  OpenState& state = State();
  if (!state.open) return FALSE;
  state.open = false;
  state.owner = nullptr;
  // An application that went away in between has no clipboard to publish to.
  if (state.pending && HaveGui()) QGuiApplication::clipboard()->setMimeData(state.pending.release());
  state.pending.reset();
  return TRUE;
}

BOOL SetClipboardBytes(UINT format, std::string bytes) {
  OpenState& state = State();
  if (!state.open) return FALSE;
  if (!state.pending) state.pending = std::make_unique<QMimeData>();
  return Put(*state.pending, format, bytes) ? TRUE : FALSE;
}

std::optional<std::string> GetClipboardBytes(UINT format) {
  if (!HaveGui()) return std::nullopt;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return std::nullopt;
  return Take(*data, format);
}

std::optional<std::string> GetClipboardNarrowText(UINT format) {
  std::optional<std::string> bytes = GetClipboardBytes(format);
  if (bytes) {
    if (const std::size_t nul = bytes->find('\0'); nul != std::string::npos) bytes->resize(nul);
  }
  return bytes;
}

std::string UnicodeTextBlock(std::u16string_view text) {
  return Utf16Block(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<std::u16string> GetClipboardUnicodeText(UINT format) {
  const std::optional<std::string> bytes = GetClipboardBytes(format);
  if (!bytes) return std::nullopt;
  std::u16string text;
  text.reserve(bytes->size() / 2);
  for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[i]) |
                                            (static_cast<unsigned char>((*bytes)[i + 1]) << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}
