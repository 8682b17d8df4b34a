/*
 * Supplies what the element readers share: the recording of faults, the guard on nesting depth,
 * and small helpers that take names, attributes, text and styles out of DOM nodes. A fault
 * reported here ends in AddProblem, which files it under the line last set with SetCurrentLine, so
 * a body reader has to set that before each paragraph. The markup_read helpers keep no state
 * between calls; they hand back values, or change only the style or node passed to them. Where a
 * helper needs markup that is absent, it makes it detached from the caller's tree.
 */
#include "editctl/markup/MarkupReader.h"

#include <algorithm>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/NodeChar.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

CMarkupReader::CMarkupReader() = default;
CMarkupReader::~CMarkupReader() = default;

// Both lists grow together, so entry i of faults_ and entry i of problems_ describe the same
// fault, and testing the size of one bounds both. Past the limit a fault is dropped without a
// trace.
void CMarkupReader::AddProblem(std::string element, std::string what) {
  // A hostile document could report without end; the first faults tell the story.
  constexpr std::size_t kMaxFaults = 1000;
  if (faults_.size() >= kMaxFaults) return;
  // Has to precede the next statement, which moves element and what away.
  faults_.push_back(element.empty() ? what : element + ": " + what);
  problems_.push_back(LoadProblem{std::move(element), currentLine_, std::move(what)});
}

// Other ruby types return false here and are not reported, even with a part absent. When both
// parts are absent, the message names `rb`.
bool CMarkupReader::IsBrokenReadingRuby(const xml::Node& ruby) {
  const std::u16string type = markup_read::AttrText(ruby, "type");
  if (std::find(oml::kRubyReadingTypes.begin(), oml::kRubyReadingTypes.end(), type) == oml::kRubyReadingTypes.end()) {
    return false;
  }
  const bool hasBase = !markup_read::FirstChildNamed(ruby, oml::kRubyBase).isNull();
  const bool hasReading = !markup_read::FirstChildNamed(ruby, oml::kRubyText).isNull();
  if (hasBase && hasReading) return false;
  AddProblem("ruby", std::string("reading ruby without `") + (hasBase ? "rt" : "rb") + "`: its base text is kept");
  return true;
}

void CMarkupReader::ApplyBoxStyle(CCharNode& box, const std::u16string* style) {
  // The style is applied before any test, so the box has its result whether or not a problem
  // follows. BoxStyleNumber giving 0 marks a word style, and such a style counts as kept only when
  // the number applied is QLBOX_FIRSTWORD or above.
  const int applied = box.SetBoxStyleFromVariant(style);
  if (style == nullptr || oml::BoxStyleNumber(*style) != 0) return;
  if (applied >= QLBOX_FIRSTWORD) return;
  AddProblem("box", "word style \"" + text::Utf16ToUtf8(*style) +
                        "\" cannot be kept (no style number is free for it): read as a plain box");
}

void CMarkupReader::ReportUnreadPicture(const xml::Node& img, bool readable) {
  const std::string source = text::Utf16ToUtf8(markup_read::AttrText(img, "src"));
  AddProblem(markup_read::ElementName(img), (readable ? "the picture could not be read" : "pictures cannot be read here") +
                                                std::string(source.empty() ? "" : " (" + source + ")") + ": dropped");
}

void CMarkupReader::CheckUnknownCharName(const std::u16string& text) {
  // One character, also one written as a surrogate pair, is read whole.
  if (nodechar::Count(text) <= 1) return;
  // A long text is named by its start: the message is for a person.
  constexpr std::size_t kQuoted = 40;
  std::u16string quoted;
  std::size_t pos = 0;
  // Steps by whole characters, so the cut cannot split a surrogate pair. Afterwards pos short of
  // the end means text was left out, which is what adds the dots to the message.
  for (std::size_t n = 0; n < kQuoted && pos < text.size(); ++n) nodechar::Append(quoted, nodechar::Next(text, pos));
  AddProblem("char", "unknown character name \"" + text::Utf16ToUtf8(quoted) + (pos < text.size() ? "..." : "") +
                         "\": only its first character is read");
}

void CMarkupReader::ReportMisplacedLink(const xml::Node& link) {
  AddProblem(markup_read::ElementName(link), "a script link outside the unit or array it belongs to: dropped");
}

std::unique_ptr<CCharNodes> CMarkupReader::ReadChildSequence(const xml::Node& element, CCharNode& owner,
                                                             int linkKind, const TextRunStyle* style) {
  // The sequence ends with a Null node, and the null third argument means the model is not told
  // which sequence held a `cursor`.
  return ReadSequence(element, &owner, true, nullptr, linkKind, style);
}

// The depth is raised even when the guard refuses, because the destructor lowers it in either
// case. The fault is added only at depth 201: guards made deeper inside that one stay silent, so
// one deep branch does not fill the list. A caller has to test the guard before reading on.
ReadDepthGuard::ReadDepthGuard(CMarkupReader& reader) : reader_(reader), ok_(++reader.depth_ <= kMaxReadDepth) {
  if (!ok_ && reader_.depth_ == kMaxReadDepth + 1) reader_.AddFault("markup nested too deeply: the rest is skipped");
}

namespace markup_read {

// The order decides when several flags are set: TeX wins over sup, and sup over sub.
int TextKind(const TextRunStyle& style, bool inMath) {
  if (style.tex) return inMath ? NK_MATHTEX : NK_TEXTTEX;
  if (style.sup) return NK_TEXTSUP;
  if (style.sub) return NK_TEXTSUB;
  return NK_TEXT;
}

// An attribute that is present but empty gives no pause at all, unlike an absent one. For
// "long,,short" the pieces are "long", an empty one and "short", giving NK_MATHTEX then
// NK_TEXTTEX. Any piece other than "long" counts as short.
std::vector<int> PauseKinds(const xml::Node& pause) {
  std::vector<int> kinds;
  if (!pause.hasAttribute(std::string_view("type"))) {
    kinds.push_back(NK_TEXTTEX);
    return kinds;
  }
  const std::u16string type = pause.getAttribute(std::string_view("type"));
  std::size_t start = 0;
  while (start <= type.size()) {
    std::size_t comma = type.find(u',', start);
    if (comma == std::u16string::npos) comma = type.size();
    const std::u16string_view piece = std::u16string_view(type).substr(start, comma - start);
    if (!piece.empty()) kinds.push_back(text::EqualsIgnoreCase(piece, oml::kPauseLong) ? NK_MATHTEX : NK_TEXTTEX);
    start = comma + 1;
  }
  return kinds;
}

xml::Node RubyBase(const xml::Node& ruby) {
  xml::Node rb = FirstChildNamed(ruby, u"rb");
  if (!rb.isNull()) return rb;
  xml::Document doc = ruby.ownerDocument();
  // The result is null only here, when there is no document to create the element in.
  if (doc.isNull()) return rb;
  // Made aside, never attached: the caller's ruby stays as it is.
  rb = doc.createElement(std::string_view("rb"));
  xml::Node text = FirstTextChild(ruby);
  if (!text.isNull()) {
    // A clone is appended because appending the text node itself would move it out of the caller's
    // ruby.
    rb.appendChild(text.cloneNode(true));
  } else {
    rb.appendChild(doc.createTextNode(std::u16string_view(u"(？)")));
  }
  return rb;
}

// Null means absent, while a pointer to an empty string means present but empty, a difference
// AttrText loses when its fallback is empty.
std::unique_ptr<std::u16string> AttributeVariant(const xml::Node& element, std::string_view name) {
  if (element.isNull() || !element.hasAttribute(name)) return nullptr;
  return std::make_unique<std::u16string>(element.getAttribute(name));
}

std::u16string AttrText(const xml::Node& element, std::string_view name, std::u16string_view fallback) {
  if (element.isNull() || element.nodeType() != xml::NodeType::Element || !element.hasAttribute(name)) {
    return std::u16string(fallback);
  }
  return element.getAttribute(name);
}

// The fallback serves only an absent attribute: "abc" gives 0, not the fallback. Reading stops at
// the first character that is no digit, so "-12px" gives -12.
int AttrInt(const xml::Node& element, std::string_view name, int fallback) {
  if (element.isNull() || element.nodeType() != xml::NodeType::Element || !element.hasAttribute(name)) return fallback;
  const std::u16string value = element.getAttribute(name);
  std::size_t i = 0;
  while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
  long long result = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    if (result < 1000000000) result = result * 10 + (value[i] - u'0');
  }
  return static_cast<int>(negative ? -result : result);
}

std::vector<xml::Node> ChildrenNamed(const xml::Node& element, std::initializer_list<std::u16string_view> names,
                                     bool withText) {
  std::vector<xml::Node> out;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    const xml::NodeType type = child.nodeType();
    if (type == xml::NodeType::Text) {
      if (withText) out.push_back(child);
      continue;
    }
    if (type != xml::NodeType::Element) continue;
    const NodeName childName(child);
    for (std::u16string_view name : names) {
      if (childName == name) {
        out.push_back(child);
        // Stops at the first match, so a child goes in once even if names holds a duplicate.
        break;
      }
    }
  }
  return out;
}

NodeName::NodeName(const xml::Node& node) {
  const std::string_view stored = xml::elementNameUtf8(node);
  if (!stored.empty() && stored.size() <= kShort) {
    for (const char c : stored) {
      if (static_cast<unsigned char>(c) >= 0x80) break;
      short_[size_++] = static_cast<char16_t>(c);
    }
    if (size_ == stored.size()) return;
  }
  // Reached also after a non-ASCII byte stopped the copy partway. The partial length is dropped,
  // since the conversion operator shows short_ whenever other_ is empty.
  size_ = 0;
  other_ = node.nodeName();
}

std::string ElementName(const xml::Node& node) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Element) return std::string();
  return text::Utf16ToUtf8(node.nodeName());
}

xml::Node FirstChildNamed(const xml::Node& element, std::u16string_view name) {
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isElementNamed(name)) return child;
  }
  return xml::Node();
}

xml::Node FirstTextChild(const xml::Node& element) {
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text) return child;
  }
  return xml::Node();
}

bool AddCharMarks(TextRunStyle& style, const xml::Node& charElement) {
  bool added = false;
  for (auto [name, byte] : {std::pair{"bold", &style.bold}, std::pair{"underline", &style.underline},
                            std::pair{"strike", &style.strike}}) {
    // Only "1" adds a mark. A "0" does not clear one the run already has, and a mark already set
    // does not count as added, so false means the style is unchanged.
    if (*byte == 0 && AttrText(charElement, name) == u"1") {
      *byte = 1;
      added = true;
    }
  }
  return added;
}

std::u16string CharElementText(const xml::Node& element) {
  bool byName = false;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::EntityReference) byName = true;
  }
  // Without an entity reference the element's whole text is taken in one call; the piecewise walk
  // below is needed only to treat references apart from their neighbours.
  if (!byName) return element.text();
  std::u16string text;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::EntityReference) {
      text += child.text();
      continue;
    }
    // A name the code table does not know stands for what the document type declares.
    const std::u16string name = child.nodeName();
    const std::string narrow = text::Utf16ToUtf8(name);
    // With `&leq;` the name is "leq", without the ampersand and semicolon. It is appended if
    // FindEntity knows it, otherwise the reference's own text is.
    text += FindEntity(narrow.c_str(), 0, 0, nullptr, 1) != nullptr ? name : child.text();
  }
  return text;
}

// On false, value keeps what it held. " -42 " gives -42, while "4 2", "42x" and a lone sign fail.
bool ParseStrictInt(std::u16string_view text, long long& value) {
  auto isSpace = [](char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // Eighteen digits reach at most 999,999,999,999,999,999, which fits a long long, so the loop
  // below cannot overflow. Leading zeros count towards the limit, the sign does not.
  if (text.empty() || text.size() > 18) return false;
  long long result = 0;
  for (char16_t ch : text) {
    if (ch < u'0' || ch > u'9') return false;
    result = result * 10 + (ch - u'0');
  }
  value = negative ? -result : result;
  return true;
}

bool IsSpaceCode(const tagCODEDATA* record) {
  return HasCodeAttribute(record, CODEATTR_SPACE) &&
         (record->code == CODE_DOUBLESPACE || record->code == CODE_HALFSPACE || record->code == CODE_QUARTERSPACE);
}

// The kind is assigned directly, whatever the node had before. A `pause` that matches neither
// value exactly, case included, leaves it alone.
void ApplyPauseLength(CCharNode& node, const xml::Node& charElement) {
  if (node.CodeData() == nullptr || node.CodeData()->code != CODE_HALFSPACE) return;
  const std::u16string pause = AttrText(charElement, "pause");
  if (pause == oml::kPauseShort) node.kind = NK_TEXTTEX;
  if (pause == oml::kPauseLong) node.kind = NK_MATHTEX;
}

bool IsGraphemeClusterChar(const xml::Node& charElement) {
  long long cluster = 0;
  return charElement.hasAttribute(std::string_view("grapheme_cluster")) &&
         ParseStrictInt(AttrText(charElement, "grapheme_cluster"), cluster) && cluster != 0;
}

// All four marks are set both on and off, so a mark the node had is cleared when the run lacks it.
// Marks that a `char` carries itself therefore have to be in style, through AddCharMarks, before
// this call.
void TakeRunStyle(CCharNode& node, const TextRunStyle& style) {
  node.SetItalic(style.italic != 0);
  node.SetBold(style.bold != 0);
  node.SetUnderline(style.underline != 0);
  node.SetStrike(style.strike != 0);
}

}  // namespace markup_read
