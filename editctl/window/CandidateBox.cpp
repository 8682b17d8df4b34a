// The formula-input candidate box: a drop-down list of every command of the combo data,
// opened at the caret by a backslash, each entry drawn with its kind and spoken as the
// user moves to it. The item data of the entries is described in CandidateItems.h.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include "editctl/base/UiLanguage.h"
#include "editctl/base/LibraryContext.h"
#include "editctl/base/ResourceStrings.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/CandidateItems.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "platform/codetable/CodeGlyphDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DisplayMonitors.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Rect.h"
#include "platform/win/StandardControls.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/XslPattern.h"
#include "speech/CharReading.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr int kBoxWidth = 200;
constexpr int kBoxHeight = 200;
constexpr int kFieldItemHeight = 18;
// The field is the caret rectangle grown to the font's height and this much more.
constexpr int kFieldExtra = 4;
// The selection field's item height is the field's height less this.
constexpr int kFieldItemInset = 8;
constexpr std::size_t kKindTextLimit = 20;
// The label box is this many item heights wide.
constexpr int kLabelWidthInItems = 2;
constexpr int kCaptionIndent = 2;
constexpr char16_t kUnitPrefix[] = u"単位|";

// Label colours of the kinds (the formula kind takes the control's math colour).
struct KindColour {
  unsigned kind;
  COLORREF colour;
};
constexpr KindColour kKindColours[] = {
    {kCandidateFunction, 0xFF0000}, {kCandidateTeX, 0x0000FF},   {kCandidateFraction, 0xFF00FF},
    {kCandidateAngle, 0x008000},    {kCandidateBracket, 0x006060}, {kCandidateWrittenCalculation, 0xB06040},
    {kCandidateUnit, 0x600060},
};

// The class procedure a subclass procedure hands everything else to.
WNDPROC ClassProc(const char16_t* className) {
  WNDCLASSEXW wc;
  return GetClassInfoExW(nullptr, className, &wc) ? wc.lpfnWndProc : nullptr;
}

HWND FindEditChild(HWND box) {
  HWND found = nullptr;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM out) -> BOOL {
        char16_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (!text::EqualsIgnoreAsciiCase(std::u16string_view(name), kEditClassName)) return TRUE;
        *reinterpret_cast<HWND*>(out) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The code index of a combo data item; -1 when missing, not a number or out of the table.
int CodeIndexOf(const xml::Node& item) {
  const std::string text = text::Utf16ToUtf8(item.getAttribute("codeindex"));
  int index = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error != std::errc() || end != text.data() + text.size() || index < 0 || index >= nCodeCount) return -1;
  return index;
}

unsigned KindWithoutRecord(const xml::Node& item, const std::u16string& name) {
  const std::u16string type = item.getAttribute("type");
  const std::u16string hissan = item.getAttribute("hissan");
  if (!hissan.empty() && hissan != u"0") return kCandidateWrittenCalculation;
  if (type == u"unit") return kCandidateUnit;
  if (type == u"chemical") return kCandidateChemical;
  if (name == u"degree") return kCandidateAngle;
  for (const char16_t* bracket : {u"(", u"{", u"[", u"<", u"|", u"||"})
    if (name == bracket) return kCandidateBracket;
  if (name == u"=eqnarray" || name == u"=eqnarray*") return kCandidateFormula;
  if (type == u"text" || type == u"user") return kCandidateText;
  return kCandidateTeX;
}

// A command's caption as the interface shows it: the English one in English where the
// data has it (an older list written without it keeps the Japanese one).
std::u16string CaptionInInterfaceLanguage(const xml::Node& node) {
  if (!IsJapaneseThreadLocale()) {
    std::u16string english = node.getAttribute("caption_en");
    if (!english.empty()) return english;
  }
  return node.getAttribute("caption");
}

// The shown text and the item data of one combo data item.
std::uint32_t DescribeItem(const xml::Node& item, std::u16string& shown) {
  const std::u16string name = item.getAttribute("name");
  const int index = CodeIndexOf(item);
  const tagCODEDATA* record = index >= 0 ? &pCodeDatas[index] : nullptr;
  shown = u"\\";
  shown += record != nullptr && GlyphbankPack_IsReplaceCode(record)
               ? text::Utf8ToUtf16(GlyphbankPack_GetReplaceCode(record))
               : name;
  if (record != nullptr && !record->IsFunction() && !record->IsFractional()) return CandidateCodeData(index);
  const bool hasCaption = item.hasAttribute("caption");
  if (record != nullptr) return CandidateKindData(record->IsFunction() ? kCandidateFunction : kCandidateFraction, hasCaption);
  return CandidateKindData(KindWithoutRecord(item, name), hasCaption);
}

std::u16string KindText(unsigned kind) {
  std::u16string text = LoadResourceStringW(kind);
  if (text.size() > kKindTextLimit) text.resize(kKindTextLimit);
  return text;
}

std::u16string EntryText(HWND box, int index) {
  const auto length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A sign that makes a command with the backslash before it: TeX's control symbols.
bool IsControlSymbol(WPARAM ch) {
  return ch >= 0x21 && ch <= 0x7E && !((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z')) &&
         !(ch >= u'0' && ch <= u'9');
}

std::u16string FieldText(HWND field) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::u16string WithoutBackslash(const std::u16string& text) {
  return !text.empty() && text.front() == u'\\' ? text.substr(1) : text;
}

void SpeakEntity(const char* name) {
  if (name != nullptr && *name != '\0') OrvaneVXR_ReadEntityA(name, nullptr, 0);
}

// Speaks the entry moved to, by its item data (steps 3 and 4 of the entry change).
void SpeakEntry(std::uint64_t data, const std::u16string& entry) {
  if (const tagCODEDATA* record = CandidateCodeRecord(data)) {
    SpeakEntity(record->entityName);
    return;
  }
  if (!IsCandidateKind(data)) return;
  const std::u16string name = WithoutBackslash(entry);
  const std::string kind = text::Utf16ToUtf8(KindText(CandidateKind(data)));
  if (text::EqualsIgnoreCase(kind, std::string_view("[TeX]"))) {
    const std::u16string said = EchoWord(EchoText::TexCommand) + u' ' + name;
    OrvaneVXR_ReadTextW(said.c_str(), 0, 1);
    return;
  }
  if (text::EqualsIgnoreCase(kind, std::string_view("[括弧]")) || text::EqualsIgnoreCase(kind, std::string_view("[Pars]"))) {
    if (!name.empty())
      if (const tagCODEDATA* record = FindUnicode(name.front(), 0, 0, "")) SpeakEntity(record->entityName);
    return;
  }
  const xml::Document commands = ExtraEntityDocument();
  if (commands.isNull()) return;
  // The name is the user's text: it is bound as a literal, never pasted into the pattern.
  const xml::Node command = commands.selectSingleNode("//command[@name=" + xml::quoteLiteral(name) + "]");
  if (command.isNull()) return;
  // A unit's reading span is Japanese: the English interface says its English caption.
  if (const std::u16string english = command.getAttribute("caption_en");
      !IsJapaneseThreadLocale() && !english.empty()) {
    OrvaneVXR_ReadTextA(text::Utf16ToUtf8(english).c_str(), 0, 1);
    return;
  }
  if (const xml::Node span = command.selectSingleNode(std::string_view(".//span[@yomi]")); !span.isNull()) {
    OrvaneVXR_ReadA(span, 0, nullptr, 1);
    return;
  }
  const std::string caption = text::Utf16ToUtf8(CaptionInInterfaceLanguage(command));
  if (!caption.empty()) OrvaneVXR_ReadTextA(caption.c_str(), 0, 1);
  else SpeakEntity(text::Utf16ToUtf8(name).c_str());
}

// The caption of a combo data item named by the entry, when it has a non-empty one.
std::u16string ItemCaption(const std::u16string& entry) {
  const xml::Document combo = ComboDataDocument();
  if (combo.isNull()) return {};
  const xml::Node item = combo.selectSingleNode("/ComboData/Item[@name=" + xml::quoteLiteral(WithoutBackslash(entry)) +
                                                " and @caption!='']");
  return item.isNull() ? std::u16string() : CaptionInInterfaceLanguage(item);
}

// A raised inner edge on the given sides (shadow on the bottom and right), the rectangle
// drawn inside it afterwards.
void DrawShadowEdge(HDC dc, RECT& r, bool right) {
  HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
  RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  FillRect(dc, &bottom, shadow);
  --r.bottom;
  if (right) {
    RECT side{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &side, shadow);
    --r.right;
  }
  DeleteObject(shadow);
}

void DrawTextIn(HDC dc, const RECT& box, const std::u16string& text, bool centred, int indent) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  const int x = centred ? (box.left + box.right - size.cx) / 2 : box.left + indent;
  const int y = (box.top + box.bottom - size.cy) / 2;
  ExtTextOutW(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &box, text.data(), static_cast<int>(text.size()), nullptr);
}

}  // namespace

BOOL CEditCtrl::ShowCandidateBox() {
  if (hwnd == nullptr) return 1;
  HWND& box = candidateWindows[0];
  HWND& field = candidateWindows[1];
  // 1. First use: the box and its entries, only with combo data.
  if ((box == nullptr || !IsWindow(box))) {
    box = field = nullptr;
    const xml::Document combo = ComboDataDocument();
    if (combo.isNull()) return 1;
    const xml::NodeList items = combo.selectNodes(std::string_view("/ComboData/Item"));
    box = CreateWindowExW(0, kComboBoxClassName, u"",
                          WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL | CBS_SORT |
                              CBS_HASSTRINGS,
                          0, 0, kBoxWidth, kBoxHeight, hwnd,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kCandidateBoxId)), nullptr, nullptr);
    if (box == nullptr) return 1;
    field = FindEditChild(box);
    if (field != nullptr) {
      SetWindowLongW(field, GWL_STYLE, GetWindowLongW(field, GWL_STYLE) | static_cast<LONG>(WS_BORDER));
      SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CEditCtrl::CandidateEditProc));
    }
    SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kFieldItemHeight);
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CEditCtrl::CandidateComboProc));
    for (std::size_t i = 0; i < items.length(); ++i) {
      std::u16string shown;
      const std::uint32_t data = DescribeItem(items.item(i), shown);
      const LRESULT at = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
      if (at >= 0) SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
    }
  }
  if (caretNode == nullptr) return 1;

  // 2. The caret's rectangle in client coordinates, as tall as the font and a little more.
  const POINT origin = ViewOrigin();
  RECT r = caretNode->rect;
  OffsetRect(&r, -origin.x, -origin.y);
  const auto* line = static_cast<const CLineBlock*>(caretNode->GetLineBlock());
  const int level = (line != nullptr ? line->GetFontSizeStep() : 0) + 2;
  FontEntry* entry = GetFontEntry(level, caretNode->GetLimitPlacement() == 1 ? 1 : 0, 0);
  HFONT font = nullptr;
  int fontHeight = kFieldItemHeight;
  if (entry != nullptr) {
    LOGFONTW lf;
    entry->CopyLogFont(&lf);
    font = entry->GetFont();
    fontHeight = std::abs(lf.lfHeight);
  }
  const int height = fontHeight + kFieldExtra;
  r.top -= (height - (r.bottom - r.top)) / 2;
  r.bottom = r.top + height;

  // 3. Near a monitor's right edge the box moves left so that all of it stays on it.
  const CDisplayMonitors monitors(true);
  POINT screen{r.left, r.top};
  ClientToScreen(hwnd, &screen);
  RECT s{screen.x, screen.y, screen.x + std::max<LONG>(1, r.right - r.left), screen.y + height};
  for (int i = 0; i < monitors.GetCount(); ++i) {
    const RECT m = monitors.GetMonitor(i).rcMonitor;
    const bool meets = s.left < m.right && s.right > m.left && s.top < m.bottom && s.bottom > m.top;
    if (meets && m.right - s.left < kBoxWidth) {
      const int width = s.right - s.left;
      s.left = m.right - kBoxWidth;
      s.right = s.left + width;
    }
  }
  POINT client{s.left, s.top};
  ScreenToClient(hwnd, &client);

  // 4. Font, place, field height; the list dropped down with nothing selected.
  SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SetWindowPos(box, nullptr, client.x, client.y, kBoxWidth, kBoxHeight, SWP_NOZORDER);
  SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, height - kFieldItemInset));
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);

  // 5. The box and its field pulled into the monitors.
  for (HWND w : {box, field}) {
    if (w == nullptr) continue;
    RECT placed;
    GetWindowRect(w, &placed);
    monitors.AdjustRect(placed);
    POINT at{placed.left, placed.top};
    ScreenToClient(GetParent(w), &at);
    SetWindowPos(w, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }

  // 6. "\" in the field, the caret after it, the box shown and focused.
  if (field != nullptr) SetWindowTextW(field, u"\\");
  candidatePending = true;
  candidateShown = true;
  ShowWindow(box, SW_SHOW);
  SetFocus(box);
  SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(1, 1));
  return 1;
}

void CEditCtrl::HideCandidateBox() {
  HWND box = candidateWindows[0];
  // Closing the list notifies the control, whose handler may ask to hide the box again.
  if (box == nullptr || !IsWindow(box) || !candidateShown) return;
  candidateShown = false;
  SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
  ShowWindow(box, SW_HIDE);
  // The focus comes back only from the box: when the user went elsewhere it stays there.
  const HWND focus = GetFocus();
  if (!candidateLosingFocus && (focus == nullptr || focus == box || IsChild(box, focus))) SetFocus(hwnd);
}

LRESULT CEditCtrl::CandidateEditProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC classProc = ClassProc(kEditClassName);
  HWND box = GetParent(field);
  HWND control = GetParent(box);
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    const int code = wParam == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL;
    const LRESULT result = SendMessageW(control, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(box)), static_cast<WORD>(code)),
                                        reinterpret_cast<LPARAM>(box));
    // Escape closes the box: the control's command handler takes no action on a cancel.
    if (code == CBN_SELENDCANCEL)
      if (CEditCtrl* c = GetEditControl(control)) {
        c->candidatePending = false;
        c->HideCandidateBox();
      }
    return result;
  }
  if (message == WM_CHAR && wParam == u' ') {
    CallWindowProcW(classProc, field, WM_CHAR, u'\r', lParam);  // Space accepts like Return
    return 0;
  }
  if (message == WM_CHAR && IsControlSymbol(wParam) && FieldText(field) == u"\\") {
    // A backslash and one sign is a whole command, as in TeX ("\," a thin space): it goes
    // in at once, and what is typed after it goes to the document again.
    const char16_t command[] = {u'\\', static_cast<char16_t>(wParam), u'\0'};
    SetWindowTextW(field, command);
    return SendMessageW(control, WM_COMMAND,
                        MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(box)), static_cast<WORD>(CBN_SELENDOK)),
                        reinterpret_cast<LPARAM>(box));
  }
  if (message == WM_KILLFOCUS) {
    CEditCtrl* c = GetEditControl(control);
    if (c != nullptr) c->candidateLosingFocus = true;
    const LRESULT result = CallWindowProcW(classProc, field, message, wParam, lParam);
    if ((c = GetEditControl(control)) != nullptr) c->candidateLosingFocus = false;
    return result;
  }
  return CallWindowProcW(classProc, field, message, wParam, lParam);
}

LRESULT CEditCtrl::CandidateComboProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC classProc = ClassProc(kComboBoxClassName);
  if (message != WM_COMMAND || HIWORD(wParam) != LBN_SELCHANGE)
    return CallWindowProcW(classProc, box, message, wParam, lParam);
  // 1. The entry into the field, everything after the backslash selected.
  const auto index = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
  const std::u16string entry = index >= 0 ? EntryText(box, index) : std::u16string();
  CEditCtrl* c = GetEditControl(GetParent(box));
  HWND field = c != nullptr ? c->candidateWindows[1] : FindEditChild(box);
  if (field != nullptr) {
    SetWindowTextW(field, entry.c_str());
    SendMessageW(field, EM_SETSEL, 1, -1);
  }
  // 2.-4. Spoken when the list is read and the control echoes.
  if (index < 0 || !OrvaneVXR_GetReadPullDownList() || c == nullptr || !c->speechEcho) return 0;
  try {
    SpeakEntry(static_cast<std::uint64_t>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)), entry);
  } catch (const std::exception&) {
    // A reading that fails leaves the entry unspoken; the list goes on working.
  }
  return 0;
}

LRESULT CEditCtrl::OnDrawItem(int id, const DRAWITEMSTRUCT* item) {
  if (id != kCandidateBoxId || item == nullptr || item->hDC == nullptr) return FALSE;
  HDC dc = item->hDC;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // 1. Label box two item heights wide, caption box the rest.
  const RECT& r = item->rcItem;
  RECT label{r.left, r.top, std::min(r.right, r.left + kLabelWidthInItems * (r.bottom - r.top)), r.bottom};
  RECT caption{label.right, r.top, r.right, r.bottom};
  // 2. The entry's text.
  std::u16string entry = EntryText(item->hwndItem, static_cast<int>(item->itemID));
  if (entry.starts_with(kUnitPrefix)) entry.erase(0, std::char_traits<char16_t>::length(kUnitPrefix));
  // 3. Colours and edges.
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const COLORREF textColour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  SetTextColor(dc, textColour);
  SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  DrawShadowEdge(dc, label, true);
  DrawShadowEdge(dc, caption, false);
  const std::uint64_t data = item->itemData;
  // 4. Label: the kind in its colour, or the code's glyph.
  if (IsCandidateKind(data)) {
    COLORREF colour = textColour;
    if (!selected) {
      const unsigned kind = CandidateKind(data);
      if (kind == kCandidateFormula) colour = math;
      for (const KindColour& k : kKindColours)
        if (k.kind == kind) colour = k.colour;
    }
    SetTextColor(dc, colour);
    DrawTextIn(dc, label, KindText(CandidateKind(data)), true, 0);
    SetTextColor(dc, textColour);
  } else {
    ExtTextOutW(dc, label.left, label.top, ETO_OPAQUE, &label, nullptr, 0, nullptr);
    if (const tagCODEDATA* record = CandidateCodeRecord(data)) {
      const tagCODEDATA* shown = record->variant[CODEVAR_PLAIN] != nullptr ? record->variant[CODEVAR_PLAIN] : record;
      DrawOrvaneCodeCharCEx(dc, &label, shown, 0, label.bottom - label.top);
    }
  }
  // 5. Caption box: the item's caption where it has one, else the entry.
  std::u16string text = entry;
  if (CandidateHasCaption(data)) {
    try {
      if (std::u16string found = ItemCaption(entry); !found.empty()) text = std::move(found);
    } catch (const std::exception&) {
      // Painting goes on with the entry's own text: a failed lookup is no failure of the control.
    }
  }
  DrawTextIn(dc, caption, text, false, kCaptionIndent);
  // 6.
  SelectObject(dc, oldFont);
  return TRUE;
}

LRESULT CEditCtrl::OnCtlColorEdit(HDC dc, HWND field) {
  if (field == nullptr || field != candidateWindows[1] || dc == nullptr) return 0;
  SetTextColor(dc, commandInput);
  SetBkColor(dc, background);
  return reinterpret_cast<LRESULT>(backgroundBrush);
}
