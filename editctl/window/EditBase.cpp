#include "editctl/window/EditBase.h"

#include <algorithm>


#include "editctl/base/StyleTags.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/NodeQueryServices.h"
#include "editctl/render/FontFaces.h"
#include "editctl/render/LineLayout.h"
#include "editctl/render/WordSelection.h"
#include "editctl/tables/TabTableLayout.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"

namespace {

bool IsSkippedChar(const char16_t* text, int count) {
  return text != nullptr && count == 1 && text[0] >= 0x0100 && text[0] <= 0x2FFF;
}

// The character as the narrow code page gives it (dashes as "-"), back in UTF-16 for the
// drawing layer.
std::u16string ThroughNarrowCodePage(char16_t ch) {
  if (ch == 0x2013 || ch == 0x2014) return u"-";
  return text::Cp932ToUtf16(text::Utf16ToCp932(std::u16string_view(&ch, 1)));
}

void CollectAnchors(const CCharNodes& seq, std::vector<CCharNode*>& out, bool needId, bool needHref) {
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* node = seq.GetItem(i);
    if (node->IsAnchor() && (!needId || node->SpanData()->HasKey("id")) && (!needHref || node->SpanData()->HasKey("href"))) {
      out.push_back(node);
    }
    for (int k = 0; k < node->links.GetCount(); ++k) CollectAnchors(*node->links.GetItem(k), out, needId, needHref);
  }
}

// The label of a word-style box: its name in the style tag tables, defined or met in a
// document; empty for a style without a name and for names not to be displayed.
std::u16string WordStyleLabel(int boxStyle) {
  const int n = boxStyle - QLBOX_FIRSTWORD;
  const int defined = static_cast<int>(wordTagName.size());
  const std::string* name = nullptr;
  if (n >= 0 && n < wordTagNameNumber && n < defined) {
    name = &wordTagName[static_cast<std::size_t>(n)];
  } else if (n >= wordTagNameNumber && n - wordTagNameNumber < static_cast<int>(undefineWordTagName.size())) {
    name = &undefineWordTagName[static_cast<std::size_t>(n - wordTagNameNumber)];
  }
  if (name == nullptr) return {};
  for (const std::string& hidden : noDisplayWordTagName) {
    if (hidden == *name) return {};
  }
  return text::Utf8ToUtf16(*name);
}

// The display size and alignment of a picture, as the picture tells them.
PictureGeometry GeometryOfPicture(const IPictureData& picture) {
  const auto* info = dynamic_cast<const IPictureInfo*>(&picture);
  if (info == nullptr) return PictureGeometry{};
  return PictureGeometry{info->GetFirstSize(), info->GetSecondSize(), info->GetAlignment()};
}

// Whether a line laid out before must be laid out again in a pass over the changed
// lines: it changed, or was never laid out, or it is a styled line, whose label (a
// heading's number) and its place may have changed with other lines. Any other line's
// rectangle is that of its nodes, whose top layout puts where the line goes, and its
// layout does not depend on the lines around it: a line's rectangle takes in its own
// floating pictures, so the next line starts below them.
bool NeedsLayout(const CLineBlock& line) {
  return line.IsChanged() || line.GetRowCount() == 0 || line.GetLineStyle() != 0;
}

}  // namespace

CEditBase::CEditBase(std::uint32_t flags, std::uint16_t word)
    : tagQLCOLORINFO(DefaultColorInfo()), styleFlags(flags), layoutWord(word) {
  SetFaceName(kDefaultFaceName);
  lines.owner = this;
  UpdateMargins();
}

CEditBase::~CEditBase() {
  for (HRGN& region : markedRegions) {
    if (region != nullptr) DeleteObject(region);
    region = nullptr;
  }
  caretNode = anchorNode = nullptr;
  lines.RemoveAll();
}

LineLayoutHolder CEditBase::LineLayoutSettings() {
  LineLayoutHolder holder;
  holder.nodes.fonts = this;
  holder.nodes.exactMeasure = exactMeasure;
  holder.nodes.textSpacing = textSpacing;
  holder.nodes.mathSpacing = secondSpacing;
  holder.nodes.showLineStyleLabels = bShowLineStyleLabels;
  holder.nodes.equationNumStyleName =
      pszEquationNumStyleName ? text::Utf8ToUtf16(*pszEquationNumStyleName) : std::u16string();
  holder.nodes.wordStyleLabel = WordStyleLabel;
  holder.nodes.pictureGeometry = GeometryOfPicture;
  InstallTabTableLayout(holder.nodes);
  holder.options = (styleFlags & QLS_DIALOG) != 0 ? kLineOptionSingleLine : 0;
  holder.extraLineSpacing = extraLineGap;
  holder.textColor = text;
  return holder;
}

bool CEditBase::LineNeedsLayout(const CLineBlock& line) { return NeedsLayout(line); }

int CEditBase::Layout(HDC dc, int mode, bool, int width, int) {
  if (bLayoutSuspended) return 0;  // no line would be laid out or moved
  if (linePlacement != LinePlacement::Stacked) mode = 0;
  linePlacement = LinePlacement::Stacked;
  const LineLayoutHolder holder = LineLayoutSettings();
  const int gap = MulDiv(PixelHeight(), 1, 5);
  auto layOut = [&](CLineBlock& line, int y) { return LayoutLine(line, holder, dc, 0, y, width, 0, false, nullptr) > 0; };

  std::vector<CLineBlock*> told;
  const bool allTold = lines.TakeChangedLines(told);
  std::vector<CLineBlock*> unplaced;  // lines that could not be laid out now
  int y = 0;
  if (mode != 0 && allTold && !linesUnplaced_) {
    y = LayOutToldLines(told, gap, layOut, unplaced);
  } else {
    y = LayOutEveryLine(mode == 0, gap, layOut, unplaced);
  }
  // What laying out told the list concerns the lines just laid out; the lines left
  // unplaced are told again for the next pass.
  lines.TakeChangedLines(told);
  for (CLineBlock* line : unplaced) lines.NoteLineChanged(*line);
  linesUnplaced_ = !unplaced.empty();
  return y;
}

int CEditBase::LayOutEveryLine(bool all, int gap, const LineLayouter& layOut, std::vector<CLineBlock*>& unplaced) {
  int y = 0;
  for (int i = 0; i < lines.GetCount(); ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (all || NeedsLayout(*line)) {
      if (layOut(*line, y)) {
        y = line->rect.bottom + gap;
        line->ClearChanged();
      } else {
        unplaced.push_back(line);
      }
    } else if (line->IsLayoutEnabled() && !line->IsEmpty()) {
      // Laid out as before, only elsewhere: moved, as laying it out at y would place it.
      if (line->rect.top != y) line->Offset(0, y - line->rect.top);
      y = line->rect.bottom + gap;
    } else {
      unplaced.push_back(line);
    }
  }
  return y;
}

int CEditBase::LayOutToldLines(std::vector<CLineBlock*>& told, int gap, const LineLayouter& layOut,
                               std::vector<CLineBlock*>& unplaced) {
  // Every line was placed by the last pass, one row gap under the one before it, and
  // only the told lines changed since: each is laid out under its (final) predecessor,
  // and the lines after it move by as much as the place after it moved.
  std::sort(told.begin(), told.end(), [](const CLineBlock* a, const CLineBlock* b) { return a->index < b->index; });
  told.erase(std::unique(told.begin(), told.end()), told.end());
  int y = 0;      // where the next line goes
  int shift = 0;  // how far the lines not yet reached move
  int next = 0;   // the first line not yet reached
  auto moveUpTo = [&](int end) {
    if (next >= end) return;
    if (shift != 0) {
      for (int j = next; j < end; ++j) lines.GetItem(j)->Offset(0, shift);
    }
    y = lines.GetItem(end - 1)->rect.bottom + gap;
  };
  for (CLineBlock* line : told) {
    moveUpTo(line->index);
    const int oldNext = line->rect.bottom + gap;
    int newNext = y;
    if (layOut(*line, y)) {
      newNext = line->rect.bottom + gap;
      line->ClearChanged();
    } else {
      unplaced.push_back(line);
    }
    shift = newNext - oldNext;
    y = newNext;
    next = line->index + 1;
  }
  moveUpTo(lines.GetCount());
  return y;
}

void CEditBase::Reformat(int, int) { NumberHeadings(); }

void CEditBase::NotifyParent(int) {}

bool CEditBase::SetSelection(CCharNode*, CCharNode*, int, int) { return false; }

CCharNode* CEditBase::GetSelectionStart() const { return nullptr; }

CCharNode* CEditBase::GetSelectionEnd() const { return nullptr; }

int CEditBase::LoadBody(const xml::Node& markup) {
  xml::Node body = markup;
  if (!body.isNull() && body.nodeName() != oml::kBody) body = markup_read::FirstChildNamed(markup, oml::kBody);
  if (body.isNull()) return -1;
  // The selection ends point into the lines the reading deletes.
  caretNode = nullptr;
  anchorNode = nullptr;
  if (!ReadBody(lines, body)) return -1;
  if (CLineBlock* first = lines.GetItem(0)) {
    caretNode = first->GetFirst();
    anchorNode = caretNode;
  }
  return 0;
}

int CEditBase::TextOutEx(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
                         bool skip) {
  if (skip && IsSkippedChar(text, count)) return 1;
  const UINT previousAlign = SetTextAlign(dc, TA_CENTER);
  if (rect != nullptr) x = (rect->left + rect->right) / 2;
  if (narrowFont && text != nullptr && count == 1 && text[0] >= 0x0100 && text[0] <= 0x3000) {
    HGDIOBJ guiFont = GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ previousFont = SelectObject(dc, guiFont);
    LOGFONTW lf{};
    GetObjectW(guiFont, sizeof(lf), &lf);
    if (text::EqualsIgnoreCase(gdi::FaceName(lf), kSerifFace)) {
      gdi::SetFaceName(lf, kNarrowFace);
      lf.lfCharSet = SHIFTJIS_CHARSET;
      HFONT narrow = CreateFontIndirectW(&lf);
      SelectObject(dc, narrow);
      const std::u16string drawn = ThroughNarrowCodePage(text[0]);
      ExtTextOutW(dc, x, y, options, rect, drawn.data(), static_cast<UINT>(drawn.size()), nullptr);
      SelectObject(dc, guiFont);
      DeleteObject(narrow);
    } else {
      ExtTextOutW(dc, x, y, options, rect, text, 1, nullptr);
    }
    SelectObject(dc, previousFont);
  } else {
    ExtTextOutW(dc, x, y, options, rect, text, static_cast<UINT>(count), nullptr);
  }
  SetTextAlign(dc, previousAlign);
  return 1;
}

int CEditBase::NumberHeadings() {
  int section = firstSectionNumber - 1;
  // (Numbers stand while no style and no styled line changed, and the start is the same.)
  if (!lines.HeadingsNeedNumbering() && numberedFrom_ == firstSectionNumber) return lastSectionNumber_;
  lines.NoteHeadingsNumbered();
  numberedFrom_ = firstSectionNumber;
  if (!lines.AnyStyledLine()) return lastSectionNumber_ = section;
  int subsection = 0;
  int subsubsection = 0;
  for (int i = 0; i < lines.GetCount(); ++i) {
    CLineBlock* line = lines.GetItem(i);
    switch (line->GetLineStyle()) {
      case 0:
        line->SetSectionNumbers(0, 0, 0);
        break;
      case 1:
        ++section;
        subsection = subsubsection = 0;
        line->SetSectionNumbers(section, 0, 0);
        break;
      case 2:
        // Before any section the number 1 is used, and counts as used.
        if (section == 0) section = 1;
        ++subsection;
        subsubsection = 0;
        line->SetSectionNumbers(section, subsection, 0);
        break;
      case 3:
        if (section == 0) section = 1;
        if (subsection == 0) subsection = 1;
        ++subsubsection;
        line->SetSectionNumbers(section, subsection, subsubsection);
        break;
      default:
        break;  // other styles keep their numbers
    }
  }
  return lastSectionNumber_ = section;
}

void CEditBase::UpdateMargins() {
  const bool plain = (styleFlags & QLS_NOPAGEFRAME) != 0;
  gapDivisorX = plain ? 10 : 5;
  gapDivisorY = plain ? 10 : 2;
}

void CEditBase::RecordLineChange(CCharNodes&) {}

bool CEditBase::IsControlKeyDown() const { return GetKeyState(VK_CONTROL) < 0; }

bool CEditBase::IsShiftKeyDown() const { return GetKeyState(VK_SHIFT) < 0; }

CCharNode* CEditBase::GetNodeAt(int line, int flatIndex) const {
  const CLineBlock* block = lines.GetItem(line);
  return block != nullptr ? block->GetFlatNode(flatIndex) : nullptr;
}

bool CEditBase::GetColorInfo(tagQLCOLORINFO* out) const {
  if (out == nullptr) return false;
  *out = static_cast<const tagQLCOLORINFO&>(*this);
  return true;
}

bool CEditBase::SetColorInfo(const tagQLCOLORINFO* info) {
  if (info == nullptr) return false;
  static_cast<tagQLCOLORINFO&>(*this) = *info;
  return true;
}

bool CEditBase::SetChemicalInput(bool on) {
  if (chemicalInput == on) return false;
  chemicalInput = on;
  return true;
}

CCharNode* CEditBase::FindNodeByAttribute(std::string_view name, std::string_view value, bool select) {
  for (int i = 0; i < lines.GetCount(); ++i) {
    if (CCharNode* node = lines.GetItem(i)->FindBySpanValue(name, value)) {
      if (select) SetSelection(node, node, 0, 0);
      return node;
    }
  }
  return nullptr;
}

int CEditBase::CollectAnchorNodes(std::vector<CCharNode*>& out, bool needId, bool needHref) const {
  const std::size_t before = out.size();
  for (int i = 0; i < lines.GetCount(); ++i) CollectAnchors(*lines.GetItem(i), out, needId, needHref);
  return static_cast<int>(out.size() - before);
}

bool CEditBase::SelectWordAtCaret() {
  if (caretNode == nullptr || HasSelection()) return false;
  CCharNode* first = nullptr;
  CCharNode* last = nullptr;
  if (!FindWordAtCaret(caretNode, &first, &last)) return false;
  // A selection runs from its start up to, not including, its end: the end is the node
  // after the word, or the placeholder (a null node) that closes the word's sequence.
  // A word that is only the caret's own node changes nothing.
  CCharNode* end = last->IsNull() ? last : last->GetNext(false, false);
  if (end == nullptr || (first == caretNode && end == caretNode->GetNext(false, false))) return false;
  anchorNode = first;
  caretNode = end;
  SetSelection(caretNode, anchorNode, 0, 0);
  return true;
}
