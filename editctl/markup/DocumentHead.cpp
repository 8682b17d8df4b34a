#include "editctl/markup/DocumentHead.h"

#include <climits>
#include <cstdint>
#include <string>

#include "editctl/markup/DocumentParts.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/PageSettings.h"
#include "editctl/markup/PrinterList.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"

namespace {

// One decimal number as scanf's %d reads it at text[*at]: blanks, an optional sign,
// digits. Advances *at past it; false when there are no digits or it does not fit.
bool ScanInt(std::u16string_view text, std::size_t* at, int* out) {
  std::size_t i = *at;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const std::size_t digits = i;
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > INT_MAX) return false;
  }
  if (i == digits) return false;
  *out = static_cast<int>(negative ? -value : value);
  *at = i;
  return true;
}

// The whole text as one decimal number (blanks around it allowed).
bool ParseWholeInt(std::u16string_view text, int* out) {
  std::size_t at = 0;
  if (!ScanInt(text, &at, out)) return false;
  while (at < text.size() && text[at] == u' ') ++at;
  return at == text.size();
}

// "left,top,right,bottom" as "%d,%d,%d,%d" reads it; text after the fourth number is
// ignored. Negative margins are refused: they would put the printable area outside
// the paper.
bool ParseMargins(std::u16string_view text, RECT* out) {
  int values[4] = {0, 0, 0, 0};
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != u',') return false;
      ++at;
    }
    if (!ScanInt(text, &at, &values[i]) || values[i] < 0) return false;
  }
  *out = RECT{values[0], values[1], values[2], values[3]};
  return true;
}

std::u16string Decimal(int value) { return text::Utf8ToUtf16(std::to_string(value)); }

}  // namespace

void ReadDocumentHead(CPageSettings& settings, const xml::Node& head, const CPrinterList& printers,
                      std::vector<LoadProblem>* problems) {
  if (head.isNull()) return;
  try {
    const xml::Node title = head.selectSingleNode("./title");
    const xml::Node printer = head.selectSingleNode("./printer");
    const xml::Node port = head.selectSingleNode("./port");
    const xml::Node paper = head.selectSingleNode("./paper");
    if (!title.isNull()) {
      int level = 0;
      if (ParseWholeInt(title.getAttribute(oml::kAttrFontSize), &level) && level >= INT16_MIN &&
          level <= INT16_MAX - 2) {
        settings.titleFontSize = static_cast<std::int16_t>(level + 2);
      }
      settings.italic = title.getAttribute(oml::kAttrItalic) == u"1";
      settings.bold = title.getAttribute(oml::kAttrBold) == u"1";
      settings.title = title.text();
    }
    const std::u16string printerName = printer.isNull() ? std::u16string() : printer.text();
    const std::u16string portName = port.isNull() ? std::u16string() : port.text();
    if (!paper.isNull()) {
      const std::u16string paperName = paper.text();
      const int orientation =
          paper.getAttribute(oml::kAttrOrientation) == oml::kLandscape ? kPaperLandscape : kPaperPortrait;
      const std::u16string split = paper.getAttribute(oml::kAttrSplit);
      if (split == u"1" || split == oml::kSplitOn) {
        settings.SetSplitMode(kSplitTwoColumns);
      } else {
        settings.SetSplitMode(split == oml::kSplitReverse ? kSplitRightToLeft : kSplitNone);
      }
      settings.pageNumbers =
          !paper.hasAttribute(oml::kAttrPageNumber) || paper.getAttribute(oml::kAttrPageNumber) != u"0";
      const int row = FindPaperRow(paperName, orientation);
      if (row >= 0) settings.paper = kPaperTable[static_cast<std::size_t>(row)];
      // Margins are measured against the paper just chosen: margins that leave nothing
      // to print on would put the text off the page.
      const std::u16string marginText = paper.getAttribute(oml::kAttrMargin);
      RECT margins{};
      if (ParseMargins(marginText, &margins)) {
        if (MarginsFitPaper(margins, settings.paper)) {
          settings.margins = margins;
        } else if (problems != nullptr) {
          problems->push_back(LoadProblem{"paper", -1,
                                          "`margin` " + text::Utf16ToUtf8(marginText) +
                                              " leaves no printable area on the paper; the margins stay as they were"});
        }
      }
    }
    settings.printer = printers.Find(text::Utf16ToUtf8(printerName), text::Utf16ToUtf8(portName));
  } catch (const xml::DomError&) {
    // The head is advisory: what was read stays, the rest keeps its reset value.
  }
}

void WriteDocumentHead(const CPageSettings& settings, xml::Node head) {
  if (head.isNull()) return;
  for (std::u16string_view name : {oml::kTitle, oml::kPrinter, oml::kPort, oml::kPaper}) {
    for (const xml::Node& child : ElementChildren(head)) {
      if (child.nodeName() == name) head.removeChild(child);
    }
  }
  const xml::Document doc = head.ownerDocument();
  if (!settings.title.empty()) {
    xml::Node title = doc.createElement(oml::kTitle);
    title.setText(settings.title);
    title.setAttribute(oml::kAttrFontSize, Decimal(settings.titleFontSize - 2));
    if (settings.italic) title.setAttribute(oml::kAttrItalic, u"1");
    if (settings.bold) title.setAttribute(oml::kAttrBold, u"1");
    head.appendChild(title);
  }
  if (settings.printer != nullptr) {
    xml::Node printer = doc.createElement(oml::kPrinter);
    printer.setText(text::Utf8ToUtf16(settings.printer->printerName));
    head.appendChild(printer);
    xml::Node port = doc.createElement(oml::kPort);
    port.setText(text::Utf8ToUtf16(settings.printer->portName));
    head.appendChild(port);
  }
  if (settings.paper.name != nullptr) {
    xml::Node paper = doc.createElement(oml::kPaper);
    if (settings.paper.orientation == kPaperLandscape) paper.setAttribute(oml::kAttrOrientation, oml::kLandscape);
    if (settings.GetSplitMode() == kSplitTwoColumns) paper.setAttribute(oml::kAttrSplit, oml::kSplitOn);
    if (settings.GetSplitMode() == kSplitRightToLeft) paper.setAttribute(oml::kAttrSplit, oml::kSplitReverse);
    paper.setAttribute(oml::kAttrPageNumber, settings.pageNumbers ? u"1" : u"0");
    const RECT& m = settings.margins;
    paper.setAttribute(oml::kAttrMargin,
                       Decimal(m.left) + u"," + Decimal(m.top) + u"," + Decimal(m.right) + u"," + Decimal(m.bottom));
    paper.setText(std::u16string_view(settings.paper.name));
    head.appendChild(paper);
  }
}
