// Child sequences from elements, and the run reader of formula elements.
#include <string>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "platform/text/Encoding.h"

using markup_read::AttributeVariant;
using markup_read::PauseKinds;
using markup_read::RubyBase;

namespace {

bool ParentNamed(const xml::Node& node, std::initializer_list<std::u16string_view> names) {
  const xml::Node parent = node.parentNode();
  if (parent.isNull() || parent.nodeType() != xml::NodeType::Element) return false;
  const markup_read::NodeName name(parent);
  for (std::u16string_view candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

const tagCODEDATA* HalfSpaceRecord() { return FindEntityRecord("HalfSpace"); }

}  // namespace

std::unique_ptr<CCharNodes> CMarkupReader::ReadSequence(const xml::Node& element, CCharNode* owner,
                                                        bool appendNull, CCharNodes** cursorSequence, int linkKind,
                                                        const TextRunStyle* style) {
  auto seq = std::make_unique<CCharNodes>();
  seq->parent = owner;
  seq->linkKind = linkKind;
  if (element.isNull()) return seq;

  // The children a sequence reads; any other child is never seen.
  static constexpr std::u16string_view kRead[] = {u"box",       u"tex",   u"i",      u"b",    u"sup",
                                                  u"sub",       u"MathUnit", u"MathArray", u"munit", u"marray",
                                                  u"ruby",      u"blink", u"MathBlock", u"mblock", u"span",
                                                  u"yomi",      u"char",  u"pause"};
  std::vector<xml::Node> children;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    const xml::NodeType type = child.nodeType();
    if (type == xml::NodeType::Text) {
      children.push_back(child);
    } else if (type == xml::NodeType::Element) {
      const markup_read::NodeName childName(child);
      bool read = false;
      for (std::u16string_view name : kRead) {
        if (childName == name) {
          children.push_back(child);
          read = true;
          break;
        }
      }
      if (!read && oml::MathElementOf(childName) == oml::MathElement::Link) ReportMisplacedLink(child);
    }
  }
  const bool chemical = element.isElementNamed(u"mblock") && markup_read::AttrText(element, "type") == oml::kChemicalType;
  seq->linkKind = CCharLinks::ReadLinkKind(element, owner != nullptr ? owner->GetCodeDataForDisplay(true) : nullptr,
                                           linkKind);
  for (const xml::Node& child : children) {
    try {
      ReadSequenceChild(*seq, owner, element, child, chemical, cursorSequence, style);
    } catch (const xml::DomError& e) {
      AddProblem(markup_read::ElementName(child), e.what());
    }
  }
  if (appendNull) seq->AppendNodeFromCodeData(NK_MATH, FindEntityRecord("Null"));
  return seq;
}

void CMarkupReader::ReadSequenceChild(CCharNodes& seq, CCharNode* owner, const xml::Node& element,
                                      const xml::Node& child, bool chemical, CCharNodes** cursorSequence,
                                      const TextRunStyle* style) {
  ReadDepthGuard guard(*this);
  if (!guard) return;
  const xml::NodeType type = child.nodeType();
  if (type == xml::NodeType::Text || type == xml::NodeType::CData) {
    const bool inSpan = element.isElementNamed(oml::kSpan);
    if (!ParentNamed(element, {oml::kBox}) && !inSpan) return;
    const int k = owner != nullptr ? owner->GetEffectiveKind() : NK_MATH;
    for (char32_t ch : markup_read::TextChars(child)) {
      CCharNode* node = seq.AppendNewNode(k, ch);
      if (node == nullptr) continue;
      node->ChangeKind(k, false);
      if (inSpan && owner != nullptr) node->SetLevel(owner->GetDisplayLevel());
    }
    return;
  }
  if (type != xml::NodeType::Element) return;
  const markup_read::NodeName name(child);
  const std::optional<oml::MathElement> math = oml::MathElementOf(name);
  if (name == oml::kBox) {
    seq.AppendNode(ReadMathElement(child, &seq, cursorSequence, nullptr));
  } else if (math == oml::MathElement::Unit) {
    std::unique_ptr<CCharNode> unit = ReadMathElement(child, &seq, cursorSequence, style);
    if (unit->GetCharCode() == 0 && unit->GetCodeDataForDisplay(true) == nullptr) {
      if (cursorNode_ == unit.get()) cursorNode_ = nullptr;
      return;
    }
    if (chemical) unit->flags |= NF_CHEMICAL;
    CCharNode* placed = seq.AppendNode(std::move(unit));
    if (placed != nullptr && owner != nullptr && owner->IsUnderline() && placed->IsUnderline()) {
      placed->flags &= ~NF_UNDERLINE;
    }
  } else if (math == oml::MathElement::Block) {
    for (xml::Node part = child.firstChild(); !part.isNull(); part = part.nextSibling()) {
      AppendRun(seq, part, nullptr);
    }
  } else if (math == oml::MathElement::Array) {
    seq.AppendNode(ReadMathElement(child, &seq, cursorSequence, nullptr));
  } else if (name == oml::kTex) {
    if (!child.hasChildNodes()) AddProblem("tex", "empty TeX run: nothing read");
    const int k = ParentNamed(child, {u"MathBlock", u"MathLink", u"mblock", u"mlink"}) ? NK_MATHTEX : NK_TEXTTEX;
    for (xml::Node part = child.firstChild(); !part.isNull(); part = part.nextSibling()) {
      const xml::NodeType partType = part.nodeType();
      if (partType == xml::NodeType::Element && part.isElementNamed(oml::kChar)) {
        const std::string text = text::Utf16ToUtf8(markup_read::CharElementText(part));
        const tagCODEDATA* record = FindEntity(text.c_str(), 0, 0, nullptr, 1);
        if (record == nullptr) {
          AddProblem("char", "unknown character name \"" + text + "\" in a TeX run: dropped");
          continue;
        }
        CCharNode* node = seq.AppendNewNode(k, 0);
        if (node == nullptr) continue;
        node->AssignCodeData(record);
        node->ChangeKind(k, false);
        markup_read::ApplyPauseLength(*node, part);
      } else if (partType == xml::NodeType::Text || partType == xml::NodeType::CData) {
        for (char32_t ch : markup_read::TextChars(part)) {
          if (CCharNode* node = seq.AppendNewNode(k, ch)) node->ChangeKind(k, false);
        }
      } else if (partType == xml::NodeType::EntityReference) {
        const std::string entity = text::Utf16ToUtf8(part.nodeName());
        const tagCODEDATA* record = FindEntity(entity.c_str(), 0, 0, nullptr, 1);
        if (record == nullptr) {
          AddProblem("tex", "unknown entity &" + entity + ";: dropped");
          continue;
        }
        if (CCharNode* node = seq.AppendNodeFromCodeData(k, record)) node->ChangeKind(k, false);
      }
    }
  } else if (name == oml::kRuby) {
    IsBrokenReadingRuby(child);  // reported; the ruby node keeps the base
    const int k = seq.linkKind == LK_SPAN && owner != nullptr ? owner->GetEffectiveKind() : NK_MATH;
    std::unique_ptr<std::u16string> rubyClass = AttributeVariant(child, "class");
    const TextRunStyle plain;
    seq.AppendNode(CCharNode::FromRuby(RubyBase(child), markup_read::FirstChildNamed(child, u"rt"),
                                       rubyClass.get(), k, plain, *this, &seq));
  } else if (name == oml::kSpan || name == oml::kYomi) {
    seq.AppendNode(ReadMathElement(child, &seq, nullptr, style));
  } else if (name == oml::kBoxLink) {
    if (owner != nullptr) owner->links.ReadLinkElement(child, -1, nullptr, *this);
  } else if (name == oml::kItalicRun || name == oml::kBoldRun || name == oml::kSup || name == oml::kSub) {
    TextRunStyle runStyle;
    if (name == oml::kItalicRun) runStyle.italic = 1;
    if (name == oml::kBoldRun) runStyle.bold = 1;
    if (name == oml::kSup) runStyle.sup = 1;
    if (name == oml::kSub) runStyle.sub = 1;
    BuildNodes(seq, child, runStyle, false);
  } else if (name == oml::kPause) {
    AppendPauses(seq, child, false, nullptr);
  }
  // `char` and every other child: not read in a sequence.
}

void CMarkupReader::AppendPauses(CCharNodes& seq, const xml::Node& pause, bool forced, const TextRunStyle* style) {
  const tagCODEDATA* halfSpace = HalfSpaceRecord();
  const bool hasType = pause.hasAttribute(std::string_view("type"));
  for (int k : PauseKinds(pause)) {
    CCharNode* node = seq.AppendNode(CCharNode::FromCode(halfSpace, k, &seq));
    if (node == nullptr) continue;
    node->ChangeKind(k, forced);
    if (style != nullptr && hasType) {
      if (style->underline) node->SetUnderline(true);
      if (style->strike) node->SetStrike(true);
    }
  }
}

CCharNode* CMarkupReader::AppendRun(CCharNodes& seq, const xml::Node& element, CCharNode** cursorNode) {
  ReadDepthGuard guard(*this);
  if (!guard || element.isNull() || element.nodeType() != xml::NodeType::Element) return nullptr;
  const markup_read::NodeName name(element);
  if (name == oml::kRuby) {
    IsBrokenReadingRuby(element);  // reported; the ruby node keeps the base
    std::unique_ptr<std::u16string> rubyClass = AttributeVariant(element, "class");
    const TextRunStyle plain;
    seq.AppendNode(CCharNode::FromRuby(RubyBase(element), markup_read::FirstChildNamed(element, u"rt"),
                                       rubyClass.get(), NK_MATH, plain, *this, &seq));
    return nullptr;
  }
  if (name == oml::kRubyText || name == oml::kRubyBase) {
    for (const xml::Node& textNode : markup_read::ChildrenNamed(element, {}, true)) {
      for (char32_t ch : markup_read::TextChars(textNode)) seq.AppendNewNode(NK_TEXT, ch);
    }
    return nullptr;
  }
  if (name == oml::kTex) {
    if (!element.hasChildNodes()) AddProblem("tex", "empty TeX run: nothing read");
    const int k = seq.parent != nullptr && seq.parent->GetEffectiveKind() == NK_MATH ? NK_MATHTEX : NK_TEXTTEX;
    for (const xml::Node& part : markup_read::ChildrenNamed(element, {u"char"}, true)) {
      if (part.nodeType() == xml::NodeType::Element) {
        const std::u16string text = markup_read::CharElementText(part);
        if (text.empty()) continue;
        const tagCODEDATA* record = FindEntity(text::Utf16ToUtf8(text).c_str(), 0, 0, nullptr, 0);
        if (record == nullptr) {
          AddProblem("char", "unknown character name \"" + text::Utf16ToUtf8(text) + "\" in a TeX run: dropped");
          continue;
        }
        CCharNode* node = seq.AppendNodeFromCodeData(k, record);
        if (node != nullptr && record->code == CODE_HALFSPACE &&
            markup_read::AttrText(part, "pause") == oml::kPauseShort) {
          node->ChangeKind(NK_TEXTTEX, true);
        }
      } else {
        for (char32_t ch : markup_read::TextChars(part)) seq.AppendNewNode(k, ch);
      }
    }
    return nullptr;
  }
  const std::optional<oml::MathElement> math = oml::MathElementOf(name);
  if (math == oml::MathElement::Unit || math == oml::MathElement::Array) {
    CCharNode* node = seq.AppendNode(ReadMathElement(element, &seq, nullptr, nullptr));
    if (node != nullptr && cursorNode != nullptr && element.hasAttribute(std::string_view("cursor"))) {
      *cursorNode = node;
    }
    return node;
  }
  if (math == oml::MathElement::Elem) {
    const bool longForm = name == u"MathElem";
    for (const xml::Node& link : markup_read::ChildrenNamed(element, {u"MathLink", u"mlink"})) ReportMisplacedLink(link);
    // In the long form the units of a box are read directly, without a box node.
    std::vector<xml::Node> parts;
    if (longForm) {
      for (const xml::Node& part :
           markup_read::ChildrenNamed(element, {u"MathUnit", u"MathArray", u"tex", u"box", u"ruby", u"span"})) {
        if (!part.isElementNamed(oml::kBox)) {
          parts.push_back(part);
          continue;
        }
        for (const xml::Node& unit : markup_read::ChildrenNamed(part, {u"MathUnit"})) parts.push_back(unit);
      }
    } else {
      parts = markup_read::ChildrenNamed(element, {u"munit", u"marray", u"tex", u"box", u"ruby", u"span", u"pause"});
    }
    for (const xml::Node& part : parts) {
      try {
        AppendRun(seq, part, longForm ? nullptr : cursorNode);
      } catch (const xml::DomError& e) {
        AddProblem(markup_read::ElementName(part), e.what());
      }
    }
    seq.RenumberNodes();
    return seq.GetLast();
  }
  if (name == oml::kBox || name == oml::kSpan) {
    return seq.AppendNode(ReadMathElement(element, &seq, nullptr, nullptr));
  }
  if (name == oml::kPause) {
    AppendPauses(seq, element, false, nullptr);
  }
  if (math == oml::MathElement::Link) ReportMisplacedLink(element);
  return nullptr;
}
