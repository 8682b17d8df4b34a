#include "editctl/markup/BoxScripts.h"

#include <string>

#include "editctl/markup/OmlMarkup.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

namespace {

bool IsElement(xml::Node n) { return n && n.nodeType() == xml::NodeType::Element; }

// The first direct child element named name whose `type` is type.
xml::Node ChildOfType(xml::Node parent, std::u16string_view name, std::u16string_view type) {
  if (!parent) return {};
  for (xml::Node c = parent.firstChild(); c; c = c.nextSibling()) {
    if (IsElement(c) && c.nodeName() == name && c.hasAttribute(oml::kAttrType) && c.getAttribute(oml::kAttrType) == type) {
      return c;
    }
  }
  return {};
}

}  // namespace

bool CloneBoxLinkToUnit(xml::Node link, xml::Node unit, int* counter) {
  if (!unit) return false;
  xml::Node copy = unit.ownerDocument().createElement(std::u16string_view(u"mlink"));
  for (xml::Node a : link.attributes()) copy.setAttribute(a.nodeName(), a.nodeValue());
  link.setAttribute(oml::kAttrNoRead, u"1");
  copy.setAttribute(oml::kAttrBlinkClone, u"1");
  for (xml::Node c = link.firstChild(); c; c = c.nextSibling()) {
    if (!IsElement(c)) continue;
    if (c.nodeName() == u"munit") {
      copy.appendChild(c.cloneNode(true));
    } else if (c.nodeName() == u"mblock") {
      for (xml::Node u = c.firstChild(); u; u = u.nextSibling()) {
        if (IsElement(u) && u.nodeName() == u"munit") copy.appendChild(u.cloneNode(true));
      }
    }
  }
  const int id = counter != nullptr ? ++*counter : 0;
  const std::u16string idText = text::Utf8ToUtf16(std::to_string(id));
  link.setAttribute(oml::kAttrBoxLinkId, idText);
  unit.setAttribute(oml::kAttrBoxLinkId, idText);
  unit.appendChild(copy);
  return true;
}

bool CopyBoxScriptsToUnits(xml::Node box, std::uint16_t* mask, int* counter) {
  std::uint16_t bits = 0;
  xml::Node first, last;
  for (xml::Node c = box.firstChild(); c; c = c.nextSibling()) {
    if (!IsElement(c) || (c.nodeName() != u"munit" && c.nodeName() != oml::kRuby)) continue;
    if (!first) first = c;
    last = c;
  }
  struct Rule {
    std::u16string_view type;
    bool left;
    std::uint16_t bit;
  };
  static constexpr Rule kRules[] = {
      {u"lsup", true, kBoxCopyLeftSup},
      {u"lsub", true, kBoxCopyLeftSub},
      {u"rsup", false, kBoxCopyRightSup},
      {u"rsub", false, kBoxCopyRightSub},
  };
  // What the units have is looked up before any copy is made: a left unit is tested for
  // its own `blink`, a right unit for an `mlink` (so a second call copies right scripts
  // no more, left scripts again).
  xml::Node present[4];
  xml::Node script[4];
  for (int k = 0; k < 4; ++k) {
    script[k] = ChildOfType(box, oml::kBoxLink, kRules[k].type);
    present[k] = kRules[k].left ? ChildOfType(first, oml::kBoxLink, kRules[k].type)
                                : ChildOfType(last, std::u16string_view(u"mlink"), kRules[k].type);
  }
  for (int k = 0; k < 4; ++k) {
    if (!script[k] || present[k]) continue;
    bits |= kRules[k].bit;
    CloneBoxLinkToUnit(script[k], kRules[k].left ? first : last, counter);
  }
  if (mask != nullptr) *mask = bits;
  return (bits & 0xF) != 0;
}
