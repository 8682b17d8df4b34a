/*
 * Swaps the texts of dialogs, menus and list-view headers for those in one held XML document, and
 * draws or shows a few texts of its own. OrvaneVXR_SetResourceXml has to store a document first;
 * until then LocalizeDialog and LocalizeMenu return without touching anything. Both find their
 * element by id and then look up each control or menu item by the text it currently shows, so an
 * entry that isn't found leaves that text as it is. Storing a document can also switch the shared
 * speech profile to another settings file, the same profile in which the remembered message-box
 * answers are counted and forgotten.
 */
#include "speech/InterfaceTexts.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxCheck.h"
#include "platform/ui/ResourceTexts.h"
#include "platform/win/Window.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"

namespace {

// A function-local static is built on first use, so it doesn't depend on the initialization order
// of other globals. The returned reference is what lets the setter replace the held document.
xml::Document& ResourceXml() {
  static xml::Document document = xml::Document::null();
  return document;
}

// Doubled ampersands go too: "Save && E&xit" becomes "Save  Exit" with two blanks, and an item id
// has to be written that way to match.
std::u16string WithoutAmpersands(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text)
    if (c != u'&') out.push_back(c);
  return out;
}

// Folds A to Z only; any other letter, accented ones included, has to match exactly.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// A selection with the id as a quoted literal. An id holding an apostrophe is quoted with
// double quotation marks instead, so that a text such as "Don't" is still found; an id
// holding both cannot be written as a literal and finds nothing.
std::optional<std::u16string> SelectionFor(std::u16string_view before, std::u16string_view id,
                                           std::u16string_view after) {
  char16_t quote = u'\'';
  if (id.find(u'\'') != std::u16string_view::npos) {
    if (id.find(u'"') != std::u16string_view::npos) return std::nullopt;
    quote = u'"';
  }
  std::u16string path(before);
  path += quote;
  path += id;
  path += quote;
  path += after;
  return path;
}

// An id that can't be quoted gives the same null node as an id without a match, so callers need
// only one test.
xml::Node SelectById(const xml::Node& from, std::u16string_view before, std::u16string_view id,
                     std::u16string_view after) {
  const std::optional<std::u16string> path = SelectionFor(before, id, after);
  return path ? from.selectSingleNode(*path) : xml::Node();
}

// Looks at direct children of the element only and yields the text node, whose nodeValue is the
// replacement.
xml::Node ItemText(const xml::Node& element, std::u16string_view id) {
  return SelectById(element, u"./item[@id=", id, u"]/text()");
}

// Sets a list view's header columns from a comma-separated text, as many as it has.
void SetHeaderTexts(QWidget* widget, std::u16string_view texts) {
  auto* view = qobject_cast<QAbstractItemView*>(widget);
  QAbstractItemModel* model = view ? view->model() : nullptr;
  if (model == nullptr) return;
  const int columns = model->columnCount();
  std::size_t start = 0;
  // Empty parts count: "A,,C" sets the second header to an empty text. With "A,B" and three
  // columns, start is 4 after B, past the size of 3, so the loop ends and the third header keeps
  // its text.
  for (int column = 0; column < columns && start <= texts.size(); ++column) {
    std::size_t end = texts.find(u',', start);
    if (end == std::u16string_view::npos) end = texts.size();
    const std::u16string_view part = texts.substr(start, end - start);
    model->setHeaderData(column, Qt::Horizontal,
                         QString::fromUtf16(part.data(), static_cast<qsizetype>(part.size())));
    start = end + 1;
  }
}

void LocalizeMenuItems(QMenu* menu, const xml::Node& element, bool recurse) {
  for (QAction* action : menu->actions()) {
    try {
      if (action->isSeparator() || action->text().isEmpty()) continue;
      const QString text = action->text();
      const std::u16string id =
          WithoutAmpersands(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                static_cast<std::size_t>(text.size())));
      if (const xml::Node found = ItemText(element, id)) {
        const std::u16string replaced = ReplaceTextEscapes(found.nodeValue());
        action->setText(QString::fromUtf16(replaced.data(), static_cast<qsizetype>(replaced.size())));
      }
    } catch (const std::exception&) {
      // One item's failure leaves the others to follow.
    }
    // Stands outside the try block, so a submenu is still entered when its own title had no entry
    // or failed.
    if (recurse && action->menu() != nullptr) LocalizeMenuItems(action->menu(), element, recurse);
  }
}

}  // namespace

std::u16string ReplaceTextEscapes(std::u16string_view text) { return ui::ReplaceResourceEscapes(text); }

int OrvaneVXR_SetResourceXml(const xml::Document* document) {
  // Cleared before the check, so a null argument leaves no document held.
  ResourceXml() = xml::Document::null();
  if (document == nullptr || document->isNull()) return 0;
  ResourceXml() = *document;

  std::u16string url = document->url();
  if (url.rfind(u"file://", 0) == 0) url.erase(0, 7);
  if (url.empty()) return 1;
  const std::filesystem::path path(text::Utf16ToUtf8(url));
  if (!path.is_absolute()) return 1;
  const std::filesystem::path settings = path.parent_path() / "OrvaneTalker.ini";
  // The error_code overload doesn't throw; a failed query counts as no settings file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(settings, error)) return 1;
  const std::u16string settingsPath = text::Utf8ToUtf16(settings.string());
  profile::AppProfile& profile = Speech().profile;
  // The profile is left alone when it already uses this very file, compared without regard to
  // ASCII case.
  if (profile.UsesRegistry() || !EqualIgnoringCase(settingsPath, profile.profileName()))
    profile.UseIniFile(settingsPath);
  return 1;
}

int OrvaneVXR_GetResourceXml(xml::Document* out) {
  if (out == nullptr || ResourceXml().isNull()) return 0;
  *out = ResourceXml();
  return 1;
}

bool LocalizeDialog(ui::Dialog& dialog) {
  const xml::Document& resources = ResourceXml();
  if (resources.isNull()) return false;
  xml::Node element;
  try {
    element = SelectById(resources.asNode(), u"//dialog[@id=", dialog.Caption(), u"]");
    if (!element) return false;
    const std::u16string caption = element.getAttribute(std::string_view("caption"));
    if (!caption.empty()) dialog.SetCaption(ReplaceTextEscapes(caption));
  } catch (const std::exception&) {
    return false;
  }
  for (const ui::DialogItem& item : dialog.Items()) {
    try {
      const xml::Node found = ItemText(element, WithoutAmpersands(item.Text()));
      if (!found) continue;
      // Header texts are split at commas and set without the escape replacement that other
      // controls get.
      if (item.ClassName() == u"SysListView32")
        SetHeaderTexts(item.Widget(), found.nodeValue());
      else
        item.SetText(ReplaceTextEscapes(found.nodeValue()));
    } catch (const std::exception&) {
      // One control's failure leaves the others to follow.
    }
  }
  // True means the dialog's element was found, even if no control had an entry.
  return true;
}

bool LocalizeMenu(QMenu* menu, std::u16string_view id, bool recurse) {
  const xml::Document& resources = ResourceXml();
  if (menu == nullptr || resources.isNull()) return false;
  try {
    if (const xml::Node element = SelectById(resources.asNode(), u"//menu[@id=", id, u"]"))
      LocalizeMenuItems(menu, element, recurse);
  } catch (const std::exception&) {
    // Menus keep their own texts.
  }
  return false;
}

void DrawFormattedText(HDC dc, const RECT& rect, UINT flags, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::u16string text = text::Utf8ToUtf16(FormatStringV(format, args));
  va_end(args);
  const int count = static_cast<int>(text.size());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), count, &size);
  // For a rect from 0,10 to 200,40 and a text 80 by 16, the margin is 4 and y is 17; x is 4 at the
  // left, 60 centred and 116 at the right.
  const int margin = size.cy / 4;
  const int y = rect.top + (rect.bottom - rect.top - size.cy) / 2;
  int x = rect.left + margin;
  if (flags & 2)
    x = rect.right - size.cx - margin;
  else if (flags & 1)
    x = rect.left + (rect.right - rect.left - size.cx) / 2;
  ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, text.c_str(), count, nullptr);
}

bool ShowSystemErrorMessage(int code, UINT flags) {
  // errno is read before any other call can change it.
  if (code == -1) code = errno;
  if (code == 0) return false;
  std::string message = std::system_category().message(code);
  // At most 256 bytes, cut before a character that would not fit whole.
  if (message.size() > 256) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character starts at
    // byte 255, byte 256 is a continuation, so end steps back to 255 and the whole character is
    // dropped.
    std::size_t end = 256;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
    message.resize(end);
  }
  MessageBoxW(nullptr, text::Utf8ToUtf16(message).c_str(), nullptr, flags);
  return true;
}

// The exports call the shared code with this library's settings directly, never through
// the exported names, which the edit-control library exports as well.
int MessageBox2_HideCount() { return ui::CountRememberedAnswers(Speech().profile); }
int MessageBox2_Reset() { return ui::ForgetRememberedAnswers(Speech().profile); }

int OrvaneVXR_GetHideMsgBoxCount() { return ui::CountRememberedAnswers(Speech().profile); }
int OrvaneVXR_ResetHideMsgBox() { return ui::ForgetRememberedAnswers(Speech().profile); }
