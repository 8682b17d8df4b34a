#include "editctl/base/LineText.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "converter/Converter.h"
#include "editctl/base/DomHelpers.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"
#include "platform/win/UiText.h"

namespace {

// The buffer a formula's TeX text is converted into.
constexpr int kMathBlockTexBufferSize = 2048;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Deletes each `wrapper` (which ends in its opening brace) together with the brace that
// closes it; an occurrence whose brace never closes stays as it is.
void RemoveWrapper(std::u16string& text, std::u16string_view wrapper) {
  std::size_t at = text.find(wrapper);
  while (at != std::u16string::npos) {
    int depth = 0;
    std::size_t close = std::u16string::npos;
    for (std::size_t i = at + wrapper.size(); i < text.size(); ++i) {
      if (text[i] == u'{') {
        ++depth;
      } else if (text[i] == u'}') {
        if (depth == 0) {
          close = i;
          break;
        }
        --depth;
      }
    }
    if (close == std::u16string::npos) {
      at = text.find(wrapper, at + 1);
      continue;
    }
    text.erase(close, 1);
    text.erase(at, wrapper.size());
    at = text.find(wrapper, at);  // a wrapper may follow right where this one was
  }
}

void AppendLineText(std::u16string& out, const xml::Node& node, bool tex);

}  // namespace

std::u16string FormulaPlaceholder() {
  constexpr UiText kPlaceholder = {u"《数式》", u"<<Math>>"};
  return std::u16string(kPlaceholder.In(IsJapaneseThreadLocale()));
}

namespace {

void AppendMathBlockText(std::u16string& out, const xml::Node& block, bool tex) {
  if (tex) {
    std::u16string texText;
    out += MathBlockTexText(block, texText) ? CleanTexText(texText) : FormulaPlaceholder();
    return;
  }
  if (block.selectSingleNode(std::string_view("./munit/mlink|.//marray")))
    out += FormulaPlaceholder();
  else
    AppendLineText(out, block, false);
}

void AppendElementText(std::u16string& out, const xml::Node& element, bool tex) {
  const std::u16string name = element.nodeName();
  if (name == u"char" || name == u"munit") {
    out += CharElementText(element);
  } else if (name == u"span" || name == u"i" || name == u"b" || name == u"u" || name == u"s" || name == u"box" ||
             name == u"table" || name == u"cell" || name == u"read") {
    AppendLineText(out, element, tex);
  } else if (name == u"p") {
    out += u'[';
    AppendLineText(out, element, tex);
    out += u']';
  } else if (name == u"ruby") {
    for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Element && child.nodeName() == u"rb") {
        AppendLineText(out, child, tex);
        break;
      }
    }
  } else if (name == u"mblock") {
    AppendMathBlockText(out, element, tex);
  }
}

void AppendLineText(std::u16string& out, const xml::Node& node, bool tex) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    switch (child.nodeType()) {
      case xml::NodeType::Text: out += child.nodeValue(); break;
      case xml::NodeType::Element: AppendElementText(out, child, tex); break;
      default: break;
    }
  }
}

// The length of the longest prefix of utf8 that fits in maxBytes and ends on a
// character boundary.
std::size_t Utf8PrefixLength(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8.size();
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

std::u16string CleanTexText(std::u16string_view tex) {
  std::u16string text(tex);
  RemoveWrapper(text, u"\\bm{");
  RemoveWrapper(text, u"\\mathrm{");
  constexpr std::u16string_view kDisplayStyle = u"displaystyle";
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::u16string_view(text).substr(i, kDisplayStyle.size()) == kDisplayStyle) {
      text.erase(i, kDisplayStyle.size());
    } else if (text[i] == u'$') {
      text.erase(i, 1);
    } else if (text[i] == u'\\') {
      if (i > 0 && IsAsciiLetter(text[i - 1])) {
        text[i++] = u' ';
      } else {
        text.erase(i, 1);
      }
    } else {
      ++i;
    }
  }
  return text;
}

bool MathBlockTexText(const xml::Node& mathBlock, std::u16string& tex) {
  // The converter writes into a fixed buffer; a text that does not fit is refused whole,
  // never cut, so the placeholder stands for it.
  char buffer[kMathBlockTexBufferSize] = {};
  int size = kMathBlockTexBufferSize;
  int option = 0;
  if (mathBlock.isNull() || ConvertXMLtoTeXStr(mathBlock, buffer, &size, &option) == 0) return false;
  buffer[kMathBlockTexBufferSize - 1] = '\0';
  tex = text::Utf8ToUtf16(buffer);
  return true;
}

std::u16string LineTextWithTex(const xml::Node& node, bool tex) {
  std::u16string out;
  if (!node.isNull()) AppendLineText(out, node, tex);
  return out;
}

int Qlt_LineToText(const xml::Node& node, char* buffer, int length) {
  const std::string text = text::Utf16ToUtf8(NodeToPlainText(node));
  if (buffer != nullptr && length > 0) {
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    const std::size_t copied = Utf8PrefixLength(text, static_cast<std::size_t>(length) - 1);
    std::memcpy(buffer, text.data(), copied);
  }
  return static_cast<int>(text.size());
}

bool Qlt_LineToText2(const xml::Node& node, xml::Node* textNode, int tex) {
  if (textNode == nullptr) return false;
  const std::u16string text = LineTextWithTex(node, tex != 0);
  if (text.empty()) {
    *textNode = xml::Node();
    return false;
  }
  *textNode = node.ownerDocument().createTextNode(std::u16string_view(text));
  return true;
}
