#include "speech/ReadingDriver.h"

#include <string_view>
#include <unordered_set>

#include "platform/codetable/CodeData.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/NodeReader.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"

namespace {

using NodeSet = std::unordered_set<xml::Node, xml::NodeHash>;

bool Named(const xml::Node& node, std::u16string_view name) { return node.isElementNamed(name); }

// One character: one UTF-16 unit, or a surrogate pair.
bool IsOneCharacter(std::u16string_view text) {
  if (text.size() == 1) return true;
  return text.size() == 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF;
}

// The text of a character element as its first child holds it ("" when that is not a
// text node).
std::u16string CharText(const xml::Node& element) {
  const xml::Node first = element.firstChild();
  return first && first.nodeType() == xml::NodeType::Text ? first.nodeValue() : std::u16string();
}

// A character element without `entity` holding exactly one character.
bool IsPlainOneCharacter(const xml::Node& node) {
  if (!Named(node, u"char") || node.hasAttribute(std::string_view("entity"))) return false;
  const xml::Node first = node.firstChild();
  return first && first.nodeType() == xml::NodeType::Text && IsOneCharacter(first.nodeValue());
}

// Recognised single characters become plain text, and neighbouring text nodes one node,
// on the copy that is read.
void PlainRecognisedCharacters(xml::Node& work) {
  const xml::Document owner;
  for (const xml::Node& element : work.selectNodes(std::string_view(".//char[@ocrparam!='']"))) {
    try {
      const std::u16string t = element.text();
      if (!IsOneCharacter(t)) continue;
      xml::Node parent = element.parentNode();
      parent.insertBefore(owner.createTextNode(t), element);
      parent.removeChild(element);
    } catch (const xml::DomError&) {
      // This character stays as it was; the others are still made plain.
    }
  }
  for (const xml::Node& node : work.selectNodes(std::string_view(".//text()"))) {
    xml::Node text = node;
    for (xml::Node next = text.nextSibling(); next && next.nodeType() == xml::NodeType::Text;
         next = text.nextSibling()) {
      text.setNodeValue(text.nodeValue() + next.nodeValue());
      text.parentNode().removeChild(next);
    }
  }
}

// Walks the children of one run (the element itself), after its inner runs. Each run is
// walked once: a second walk would change nothing, and nested runs would otherwise be
// walked once per enclosing run (exponentially often in their depth).
void NormaliseRun(const xml::Node& elementIn, NodeSet& walked) {
  static constexpr std::u16string_view kRuns[] = {u"p", u"box", u"tex", u"b", u"i", u"u", u"s"};
  bool isRun = false;
  for (std::u16string_view tag : kRuns) isRun = isRun || Named(elementIn, tag);
  if (!isRun || !walked.insert(elementIn).second) return;
  xml::Node element = elementIn;
  static constexpr std::string_view kInnerRuns = ".//box|.//tex[text()!='HalfSpace']|.//b|.//i|.//u|.//s";
  for (const xml::Node& inner : element.selectNodes(kInnerRuns)) NormaliseRun(inner, walked);
  for (xml::Node child = element.firstChild(); child;) {
    if (!Named(child, u"char")) {
      child = child.nextSibling();
      continue;
    }
    const std::u16string t = CharText(child);
    const int entity = GetAttributeInt(child, "entity", 0);
    if (entity == 1 && IsOneCharacter(t)) {
      // A named single character and the plain characters that follow it become one
      // text node.
      xml::Node text = element.ownerDocument().createTextNode(t);
      element.insertBefore(text, child);
      xml::Node next = child.nextSibling();
      element.removeChild(child);
      std::u16string run = t;
      while (next && IsPlainOneCharacter(next)) {
        run += next.firstChild().nodeValue();
        const xml::Node absorbed = next;
        next = next.nextSibling();
        element.removeChild(absorbed);
      }
      text.setNodeValue(run);
      child = next;
      continue;
    }
    if (t.size() >= 2 && !IsOneCharacter(t)) {
      child.removeAttribute(std::string_view("entity"));
      if (t == u"minus") {
        child.setText(std::u16string_view(u"-"));
      } else {
        const std::string name = text::Utf16ToUtf8(t);
        const tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, nullptr, 0);
        // The quotation marks carry their Windows-1252 byte values, C1 controls that
        // would be spoken as such: they stay named for the node reader's quotation rule.
        const bool control = record != nullptr && record->unicode >= 0x80 && record->unicode <= 0x9F;
        if (record != nullptr && record->unicode > 0x20 && record->unicode < 0x400 && !control) {
          const char16_t single = static_cast<char16_t>(record->unicode);
          child.setText(std::u16string_view(&single, 1));
        }
      }
    }
    child = child.nextSibling();
  }
}

void TrimSpacesAtBothEnds(std::u16string& text) {
  const auto isSpace = [](char16_t c) { return c == u' ' || c == u'\u3000'; };
  std::size_t first = 0;
  while (first < text.size() && isSpace(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && isSpace(text[last - 1])) --last;
  text = text.substr(first, last - first);
}

}  // namespace

bool ReadDocumentNode(const xml::Node& node, const char16_t* startText, int useDefinitions, std::u16string& text,
                      const xml::Node& extra) {
  if (node.isNull()) return false;
  xml::Node work = node;
  if (node.selectSingleNode(std::string_view(".//char[@ocrparam!='']"))) {
    // The caller's document keeps its recognised characters: the reading works on a copy.
    work = node.cloneNode(true);
    PlainRecognisedCharacters(work);
  }
  if (work.selectSingleNode(std::string_view(".//char[not(@entity)]"))) {
    NodeSet walked;
    if (Named(work, u"p")) {
      NormaliseRun(work, walked);
    } else {
      for (const xml::Node& p : work.selectNodes(std::string_view(".//p"))) NormaliseRun(p, walked);
    }
  }
  if (startText != nullptr && *startText != u'\0') text = startText;
  if (!ReadNode(work, text, useDefinitions, extra)) return false;

  const std::u16string style = Named(work, u"p") ? work.getAttribute(std::string_view("style")) : std::u16string();
  if (Speech().readMode == kReadModeDetailed && !style.empty() && !ReadStringRequestRunning()) {
    if (xml::Node first = work.selectSingleNode(std::string_view(".//@read_text"))) {
      const std::u16string value = first.nodeValue();
      if (!std::u16string_view(value).starts_with(u"%a{")) first.setNodeValue(style + u" " + value);
    }
  }
  if (!text.empty() && (text.back() == u' ' || text.back() == u'\u3000')) TrimSpacesAtBothEnds(text);
  return true;
}

void NormaliseStyledChars(const xml::Node& element) {
  NodeSet walked;
  NormaliseRun(element, walked);
}
