// Text committed by the input method: inserted in the current input mode and styles as
// one undo step and spoken; the open state of the input method kept per input mode.
//
// The fragment for committed text is always built as a DOM: the user's text only ever
// becomes text nodes (and "Space" entity references), never markup, so no committed
// string can add elements (a picture of any file) or make the fragment vanish.
#include <string>
#include <string_view>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/TextHelpers.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/SpanData.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/win/Ime.h"
#include "platform/xml/Document.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr char16_t kFullWidthYen = 0xFFE5;
constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kSpace = u' ';
constexpr WPARAM kOpenStatusChanged = IMN_SETOPENSTATUS;

// The text runs of the text modes, outermost first.
struct TextRun {
  std::uint16_t bit;
  std::u16string_view tag;
};
constexpr TextRun kTextRuns[] = {
    {SW_TEXT_ITALIC, oml::kItalicRun},
    {SW_TEXT_BOLD, oml::kBoldRun},
    {SW_TEXT_UNDERLINE, oml::kUnderlineRun},
    {SW_TEXT_STRIKE, oml::kStrikeRun},
};

xml::Document NewFragmentDocument() {
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  return document;
}

// The text under parent: each space as a "Space" reference, the rest as text nodes, a
// run of other characters joined into one.
void AppendTextWithSpaces(xml::Document& document, xml::Node& parent, std::u16string_view text) {
  std::u16string run;
  const auto flush = [&] {
    if (!run.empty()) parent.appendChild(document.createTextNode(run));
    run.clear();
  };
  for (char16_t unit : text) {
    if (unit == kSpace) {
      flush();
      parent.appendChild(document.createEntityReference(oml::kCharSpace));
    } else {
      run += unit;
    }
  }
  flush();
}

// Text after the full-width yen sign: a reading in square brackets when it is kana
// only, else the whole text as it stands.
xml::Node YenFragment(std::u16string_view text) {
  xml::Document document = NewFragmentDocument();
  const std::u16string_view rest = text.substr(1);
  if (!rest.empty() && IsAllKana(rest)) {
    xml::Node tex = document.appendChild(document.createElement(oml::kTex));
    tex.appendChild(document.createTextNode(u"[" + std::u16string(rest) + u"]"));
    return tex;
  }
  xml::Node p = document.appendChild(document.createElement(oml::kParagraph));
  p.appendChild(document.createTextNode(text));
  return p;
}

// The text modes: a paragraph with the text inside the runs of the style word.
xml::Node TextFragment(std::uint16_t styleWord, std::u16string_view text) {
  xml::Document document = NewFragmentDocument();
  xml::Node p = document.appendChild(document.createElement(oml::kParagraph));
  xml::Node innermost = p;
  for (const TextRun& run : kTextRuns) {
    if ((styleWord & run.bit) != 0) innermost = innermost.appendChild(document.createElement(run.tag));
  }
  AppendTextWithSpaces(document, innermost, text);
  return p;
}

// Math mode: a formula block of one unit per character (a surrogate pair is one
// character); digits stay upright under math italic.
xml::Node MathFragment(std::uint16_t styleWord, std::u16string_view text) {
  xml::Document document = NewFragmentDocument();
  const int version = Qlt_GetCurrentOmlVersion();
  xml::Node block = document.appendChild(document.createElement(oml::MathElementName(oml::MathElement::Block, version)));
  const std::u16string_view unitName = oml::MathElementName(oml::MathElement::Unit, version);
  const bool italic = (styleWord & SW_MATH_ITALIC) != 0;
  const bool bold = (styleWord & SW_MATH_BOLD) != 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t from = pos;
    const char32_t ch = text::NextCodePoint(text, pos);
    xml::Node unit = block.appendChild(document.createElement(unitName));
    if (italic && !text::IsDigit(ch)) unit.setAttribute(oml::kAttrItalic, u"1");
    if (bold) unit.setAttribute(oml::kAttrBold, u"1");
    if (ch == kSpace) {
      unit.appendChild(document.createEntityReference(oml::kCharSpace));
    } else {
      unit.appendChild(document.createTextNode(text.substr(from, pos - from)));
    }
  }
  return block;
}

// An ideographic space typed over the selected space of a silent span (the span child
// holding the space and its empty end) replaces the whole span: the span node and the
// node after it are selected.
void WidenToSilentSpan(CEditCtrl& c, std::u16string_view text) {
  if (text != std::u16string_view(&kIdeographicSpace, 1)) return;
  const CCharNode* start = c.GetSelectionStart();
  const CCharNode* end = c.GetSelectionEnd();
  if (start == nullptr || end == nullptr || start == end) return;
  const CCharNodes* content = start->GetParentNodes();
  if (content == nullptr || content->linkKind != LK_SPAN || content->GetCount() != 2) return;
  if (content->GetItem(0) != start || content->GetItem(1) != end) return;
  if (start->GetCharCode() != kIdeographicSpace || end->ch != 0) return;
  CCharNode* span = start->GetParentNode();
  if (span == nullptr || span->SpanData() == nullptr || !span->SpanData()->HasKey("silent")) return;
  CCharNode* after = span->GetNext(false, false);
  if (after == nullptr) return;
  c.SetSelection(after, span, 0, 0);
}

// The whole result string of the context. Its length is asked first and the buffer made
// to fit, so a result of any length (also beyond the 2047 units a fixed buffer of 2048
// would hold) is read whole: nothing the user committed is cut off.
std::u16string ReadResultString(HIMC context) {
  const LONG needed = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string text(static_cast<std::size_t>(needed) / sizeof(char16_t), u'\0');
  const LONG got = ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(needed));
  text.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(char16_t) : 0);
  return text;
}

// The committed text without control characters: an input method commits characters, and
// a line end or other control character inside a line would break the document (a tab
// stays, it is a character of a line).
std::u16string WithoutControlCharacters(std::u16string text) {
  std::erase_if(text, [](char16_t c) { return (c < 0x20 && c != u'\t') || c == 0x7F; });
  return text;
}

}  // namespace

LRESULT CEditCtrl::OnImeComposition(WPARAM wParam, LPARAM lParam) {
  if ((static_cast<DWORD>(lParam) & GCS_RESULTSTR) == 0 || hwnd == nullptr) {
    return DefWindowProcW(hwnd, WM_IME_COMPOSITION, wParam, lParam);
  }
  HIMC context = ImmGetContext(hwnd);
  if (context == nullptr) return DefWindowProcW(hwnd, WM_IME_COMPOSITION, wParam, lParam);
  const std::u16string text = WithoutControlCharacters(ReadResultString(context));
  ImmReleaseContext(hwnd, context);
  // From here on the result is this control's: answering 0 keeps DefWindowProc from
  // sending the same characters again as WM_IME_CHAR / WM_CHAR.
  if (text.empty()) return 0;
  bool inserted = false;
  {
    const EchoSilence silent(*this);
    WidenToSilentSpan(*this, text);
    inserted = InsertImeText(text);
  }
  // The echo is said once, for what went in: the insertion itself was silent.
  if (inserted && speechEcho && IsSpeechStarted() && OrvaneVXR_GetKeyEchoMode() != 0) {
    OrvaneVXR_Stop();
    OrvaneVXR_ReadTextA(text::Utf16ToUtf8(text).c_str(), 0, 1);
  }
  return 0;
}

bool CEditCtrl::InsertImeText(const std::u16string& text) {
  if (text.empty() || (styleFlags & QLS_READONLY) != 0) return false;
  if (text.front() == u'\\') return TextToFragment(text::Utf16ToUtf8(text).c_str());
  xml::Node fragment;
  if (text.front() == kFullWidthYen) {
    fragment = YenFragment(text);
  } else if (inputMode == IM_MATH) {
    fragment = MathFragment(styleWord, text);
  } else {
    fragment = TextFragment(styleWord, text);
  }
  return InsertFragment(kInsertAtCaret, fragment, true, nullptr, true) != 0;
}

LRESULT CEditCtrl::OnImeNotify(WPARAM command, LPARAM lParam) {
  if (command != kOpenStatusChanged || imeContext == nullptr || closingImeForCandidateBox) {
    return DefWindowProcW(hwnd, WM_IME_NOTIFY, command, lParam);
  }
  if ((styleFlags & QLS_READONLY) != 0) {
    ImmSetOpenStatus(imeContext, FALSE);
    return 1;
  }
  if (ImmGetOpenStatus(imeContext) != FALSE) {
    const bool candidateBoxVisible = candidatePending || candidateShown ||
                                     (candidateWindows[0] != nullptr && IsWindowVisible(candidateWindows[0]));
    if (candidateBoxVisible) {
      // The box takes typed commands, not compositions. Closing the input method here is
      // the box's doing, not the user's choice: the per-mode options stay as they were.
      closingImeForCandidateBox = true;
      ImmSetOpenStatus(imeContext, FALSE);
      closingImeForCandidateBox = false;
      return 0;
    }
    UpdateImeFont();
    if (inputMode == IM_MATH) imeOpenInMathMode = true;
    if (inputMode == IM_TEXT) imeOpenInTextMode = true;
  } else {
    if (inputMode == IM_MATH) imeOpenInMathMode = false;
    if (inputMode == IM_TEXT) imeOpenInTextMode = false;
  }
  return DefWindowProcW(hwnd, WM_IME_NOTIFY, command, lParam);
}
