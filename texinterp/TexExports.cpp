// The exports: pasted TeX text and LaTeX files become OML paragraphs.
//
// Both paths hand the parsers valid UTF-8 with no byte the DOM refuses, so every
// character reaches the document; a file is read whole before the caller's paragraphs
// are touched, so a file that cannot be read changes nothing.
#include "texinterp/TexExports.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/text/Encoding.h"
#include "platform/xml/TreeWalk.h"
#include "texinterp/GroupIndex.h"
#include "texinterp/ParseDepth.h"
#include "texinterp/ParseOutput.h"
#include "texinterp/SourcePrepass.h"
#include "texinterp/TexParser.h"
#include "texinterp/TexSource.h"

namespace texinterp {

namespace {

// True for a noncharacter: U+FDD0 to U+FDEF and the last two code points of every plane
// (U+FFFE and U+FFFF are no XML characters at all: a document holding one cannot be
// opened again).
constexpr bool IsNoncharacter(char32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

// The text with every noncharacter replaced by U+FFFD, as the XHTML writer keeps them
// out of its pages.
std::u16string WithoutNoncharacters(std::u16string utf16) {
  std::u16string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    const bool pair =
        cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF;
    if (pair) cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
    if (IsNoncharacter(cp)) {
      out += text::kReplacementChar;
    } else {
      out += utf16[i];
      if (pair) out += utf16[i + 1];
    }
    if (pair) ++i;
  }
  return out;
}

// The bytes the pre-pass uses to mark verbatim spans may not come from the source;
// other control characters XML cannot hold, and noncharacters, become U+FFFD so they
// stay visible.
std::string CleanSource(std::string_view utf8) {
  std::string valid = text::Utf16ToUtf8(WithoutNoncharacters(text::Utf8ToUtf16(utf8)));
  std::string out;
  out.reserve(valid.size());
  for (const char c : valid) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x0E || byte == 0x0F) continue;
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += "\xEF\xBF\xBD";
      continue;
    }
    out += c;
  }
  return out;
}

// The length of the valid UTF-8 sequence at pos (shortest form, no surrogate, at most
// U+10FFFF), or 0 when the byte there starts none.
std::size_t ValidUtf8Length(std::string_view bytes, std::size_t pos) {
  const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
  const unsigned char lead = at(pos);
  if (lead < 0x80) return 1;
  const auto continuation = [&](std::size_t i, unsigned char low, unsigned char high) {
    return at(i) >= low && at(i) <= high;
  };
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (!continuation(pos + 1, low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!continuation(pos + i, 0x80, 0xBF)) return 0;
  return length;
}

// Where the last file read held bytes that are no UTF-8 although the file was read as
// UTF-8 (offsets into the file).
std::vector<std::size_t>& InvalidBytes() {
  static std::vector<std::size_t> offsets;
  return offsets;
}

// How many times the last text interpreted met the nesting limit.
std::size_t& NestingCuts() {
  static std::size_t cuts = 0;
  return cuts;
}

// True when the file is UTF-8 on the evidence of all its bytes: valid multi-byte
// characters outnumber the bytes that belong to none, so a stray byte in a UTF-8 file
// does not make it CP932. The stray bytes' offsets are kept for the caller.
bool ReadsAsUtf8(std::string_view bytes) {
  std::vector<std::size_t> invalid;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = ValidUtf8Length(bytes, i);
    if (length == 0) {
      invalid.push_back(i++);
      continue;
    }
    if (length > 1) ++characters;
    i += length;
  }
  if (!invalid.empty() && characters <= invalid.size()) return false;
  InvalidBytes() = std::move(invalid);
  return true;
}

// A file's bytes as UTF-8: UTF-8 when they read as UTF-8 (a byte order mark dropped,
// a stray byte becoming U+FFFD), CP932 otherwise. Reading stops at a Ctrl-Z byte and
// CR LF becomes LF, as reading a file in text mode does.
std::string DecodeFile(std::string bytes) {
  if (const auto stop = bytes.find('\x1A'); stop != std::string::npos) bytes.resize(stop);
  InvalidBytes().clear();
  const bool utf8 = ReadsAsUtf8(bytes);
  std::string lf;
  lf.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    lf += bytes[i];
  }
  std::string_view body(lf);
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  if (utf8) return text::Utf16ToUtf8(text::Utf8ToUtf16(body));
  return text::Utf16ToUtf8(text::Cp932ToUtf16(lf));
}

bool ReadFile(const char* path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// "\tex{...}" groups an author wrote hold TeX source as it stands: a `tex` element
// whose only child is such a group's text keeps the group's content.
void UnwrapTexGroup(xml::Node tex) {
  const auto child = tex.firstChild();
  if (child.isNull() || !(child == tex.lastChild()) || child.nodeType() != xml::NodeType::Text) return;
  std::string value = text::Utf16ToUtf8(child.nodeValue());
  // The space a command takes on when a space follows it is kept after the content.
  const bool spaced = value.ends_with("} ");
  if (spaced) value.pop_back();
  if (value.size() >= 6 && value.starts_with("\\tex{") && value.ends_with("}")) {
    tex.setText(value.substr(5, value.size() - 6) + (spaced ? " " : ""));
  }
}

// A finished paragraph settles before the next is read, so the document never holds
// more than one paragraph's loose nodes.
void SettleParagraph(xml::Node paragraph, bool texGroups) {
  const auto settle = [texGroups](const xml::Node& element) {
    if (texGroups && element.isElementNamed(u"tex")) UnwrapTexGroup(element);
    // The parsers write a word, a space or a character at a time; joined, the markup is
    // the same and the document holds a fraction of the nodes.
    xml::Node(element).joinTextRuns();
    return true;
  };
  settle(paragraph);
  xml::ForEachElement(paragraph, settle);
}

// Cuts the source into paragraphs of `body`, one `p` per call of the paragraph parser
// (a size group may turn it into several). texGroups: unwrap "\tex{...}" groups, as a
// file's import does.
void interpretParagraphs(xml::Node body, std::string_view source, std::size_t pos, bool texGroups) {
  if (source.empty()) return;
  NestingScope scope;
  const GroupIndexScope groups(source);
  while (pos < source.size()) {
    const xml::Node previous = body.lastChild();
    auto paragraph = body.appendNewElement(std::string_view("p"));
    const std::size_t before = pos;
    interpretParagraph(paragraph, source, pos, source.size() - 1, 0, 0);
    if (pos <= before) {
      const std::size_t length = std::max<std::size_t>(1, CharLength(source, before));
      appendSourceText(paragraph, source.substr(before, length));
      pos = before + length;
    }
    for (xml::Node added = previous.isNull() ? body.firstChild() : previous.nextSibling(); !added.isNull();
         added = added.nextSibling()) {
      SettleParagraph(added, texGroups);
      // A file's lines are the lines of the author's source: the LaTeX export writes them
      // back as such, a paragraph ending only where an empty line stands.
      if (texGroups && added.isElementNamed(u"p")) added.setAttribute(std::string_view("texline"), std::string_view("1"));
    }
  }
  NestingCuts() = scope.cuts();
}

// Where "\begin{document}" and "\end{document}" stand outside comments: a "%" that is
// not escaped comments out the rest of its line.
std::size_t findCommand(std::string_view source, std::string_view command) {
  for (std::size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '%') {
      const auto lineEnd = source.find('\n', i);
      if (lineEnd == std::string_view::npos) break;
      i = lineEnd + 1;
    } else if (c == '\\' && (source.substr(i).starts_with("\\begin{verbatim}") ||
                              source.substr(i).starts_with("\\begin{verbatim*}"))) {
      // A verbatim environment shows a document's "\end{document}" as text.
      const bool starred = source[i + 15] == '*';
      const auto close = source.find(starred ? "\\end{verbatim*}" : "\\end{verbatim}", i);
      if (close == std::string_view::npos) break;
      i = close + 1;
    } else if (c == '\\') {
      if (source.substr(i).starts_with(command)) return i;
      i += 1 + CharLength(source, i + 1);
    } else {
      i += CharLength(source, i);
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool splitPreamble(std::string& text, std::string& preamble) {
  if (const auto cut = findCommand(text, "\\end{document}"); cut != std::string::npos) text.resize(cut);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  static constexpr std::string_view kBegin = "\\begin{document}";
  const auto begin = findCommand(text, kBegin);
  if (begin == std::string::npos) return false;
  preamble = text.substr(0, begin);
  text.erase(0, begin + kBegin.size());
  return true;
}

}  // namespace texinterp

bool interpretTEXSTRtoXMLDOM(const char* text, xml::Node* body) {
  if (body == nullptr) throw xml::DomError(xml::DomErrorCode::NullNode, "interpretTEXSTRtoXMLDOM: no body pointer");
  texinterp::NestingCuts() = 0;
  if (text == nullptr) return false;
  const std::string source = texinterp::CleanSource(text);
  // A leading line end is skipped: CR LF, LF or a lone CR, never more.
  std::size_t start = 0;
  if (source.starts_with("\r\n")) {
    start = 2;
  } else if (source.starts_with("\n") || source.starts_with("\r")) {
    start = 1;
  }
  // The returned element keeps its private document alive.
  xml::Document document;
  auto element = document.appendChild(document.createElement(std::string_view("body")));
  texinterp::interpretParagraphs(element, source, start, false);
  if (!element.hasChildNodes()) return false;
  *body = element;
  return true;
}

bool interpretTEXtoXMLDOM(const char* path, xml::Document* doc, xml::Node* body, char** preamble) {
  if (doc == nullptr || body == nullptr || body->isNull()) {
    throw xml::DomError(xml::DomErrorCode::NullNode, "interpretTEXtoXMLDOM: no document or body");
  }
  texinterp::NestingCuts() = 0;
  std::string bytes;
  if (path == nullptr || !texinterp::ReadFile(path, bytes)) return false;
  std::string source = texinterp::CleanSource(texinterp::DecodeFile(std::move(bytes)));

  for (auto paragraph : body->selectNodes(std::string_view("./p"))) {
    paragraph.parentNode().removeChild(paragraph);
  }

  std::string preambleText;
  const bool split = texinterp::splitPreamble(source, preambleText);
  if (preamble != nullptr) {
    if (split) {
      *preamble = new char[preambleText.size() + 1];
      std::memcpy(*preamble, preambleText.c_str(), preambleText.size() + 1);
    } else {
      *preamble = nullptr;
    }
  }

  std::size_t start = 0;
  while (start < source.size() && (source[start] == ' ' || source[start] == '\t')) ++start;
  if (source.compare(start, 2, "\r\n") == 0) {
    start += 2;
  } else if (start < source.size() && source[start] == '\n') {
    ++start;
  }
  std::string prepared;
  prepared.reserve(source.size() - std::min(start, source.size()));
  texinterp::prepareTexSource(source, start, source.size(), prepared,
                              split ? texinterp::ShortVerbsOfPreamble(preambleText) : std::string());
  // The prepared copy is all the parsers read.
  std::string().swap(source);
  texinterp::interpretParagraphs(*body, prepared, 0, true);
  return true;
}

std::vector<std::size_t> interpreterInvalidBytes() { return texinterp::InvalidBytes(); }

std::size_t interpreterNestingCuts() { return texinterp::NestingCuts(); }

std::u16string interpreterNestingNotice(bool japanese) {
  if (texinterp::NestingCuts() == 0) return {};
  // The level the cut comes at: the parsers stop one short of kMaxNestingDepth.
  static_assert(texinterp::kMaxNestingDepth == 64, "the notice names the level the cut comes at");
  return japanese ? u"数式の入れ子が深すぎます。63段目から先はTeXのソースのまま残しています。"
                  : u"The formula is nested too deeply: from level 63 on it is kept as TeX source.";
}

void interpreterDeletePreamble(char** preamble) {
  if (preamble == nullptr) return;
  delete[] *preamble;
  *preamble = nullptr;
}
