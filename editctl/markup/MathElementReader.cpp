// The math element reader: units, arrays, boxes, spans and cell-form tables.
#include <array>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/KeptMarkup.h"
#include "editctl/model/NameTables.h"
#include "platform/text/Encoding.h"

using markup_read::AttributeVariant;
using markup_read::ParseStrictInt;

namespace {

// One row of a delimiter table: an attribute value matched by exact comparison and the codes
// CodeRecord turns into records. Both tables share the type, and ReadArray scans them one after
// the other.
struct DelimiterCodes {
  std::u16string_view type;
  unsigned left;   // 0: none
  unsigned right;  // 0: none
};

// Lies outside the codes used in the tables so that it can't be confused with 0, which means no
// delimiter at all. CodeRecord catches it before the lookup by number.
constexpr unsigned kNullDelimiter = 0xFFFFFFFFu;  // the entity Null

// Chosen by the `type` attribute. Rows with a right code of 0, such as "times", open with a symbol
// and have no closing one unless `rightpar` supplies it.
constexpr std::array<DelimiterCodes, 13> kArrayTypes{{
    {u"parenthesis", 6528, 6529},
    {u"curly", 6530, 6531},
    {u"bracket", 6532, 6533},
    {u"angle", 6564, 6565},
    {u"vert", 6524, 6524},
    {u"norm", 6525, 6525},
    {u"eqnarray", kNullDelimiter, 0},
    {u"eqnarray*", kNullDelimiter, 0},
    {u"times", 7298, 0},
    {u"plus", 7211, 0},
    {u"minus", 7213, 0},
    {u"div", 7299, 0},
    {u"empty", 0, 0},
}};

// Chosen by `rightpar`; only the right code is read from these rows. The "empty" row matters: it
// matches and so removes a closing delimiter that `type` had chosen.
constexpr std::array<DelimiterCodes, 7> kRightParTypes{{
    {u"parenthesis", 0, 6529},
    {u"curly", 0, 6531},
    {u"bracket", 0, 6533},
    {u"angle", 0, 6565},
    {u"vert", 0, 6524},
    {u"norm", 0, 6525},
    {u"empty", 0, 0},
}};

// Both special values must be handled before FindCodeData: 0 gives no record, and kNullDelimiter
// gives a real record, that of the entity Null.
const tagCODEDATA* CodeRecord(unsigned code) {
  if (code == 0) return nullptr;
  if (code == kNullDelimiter) return FindEntityRecord("Null");
  return FindCodeData(code);
}

// Falls back to the plain record when the wanted variant is missing. With bold and italic both set
// only the combined variant is tried, so a record that has just a bold variant stays plain.
const tagCODEDATA* StyledVariant(const tagCODEDATA* record, bool bold, bool italic) {
  if (record == nullptr || (!bold && !italic)) return record;
  const int which = bold && italic ? CODEVAR_BOLDITALIC : (bold ? CODEVAR_BOLD : CODEVAR_ITALIC);
  const tagCODEDATA* variant = record->variant[which];
  return variant != nullptr ? variant : record;
}

// Only one-byte characters count as "narrow" text, as the lookup by Unicode assumes
// (so its first character fits the lookup's 16 bits).
bool IsNarrowText(std::u16string_view text) {
  for (char16_t ch : text) {
    if (ch >= 0x80) return false;
  }
  // Empty text also counts as narrow, so callers make sure there is a first character before they
  // look it up.
  return true;
}

// The pointer belongs to the string, so it holds only while that string lives unchanged.
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// The unit text is cut at the first tab, CR or LF that follows another character.
std::u16string CutUnitText(std::u16string text) {
  auto isBreak = [](char16_t ch) { return ch == u'\t' || ch == u'\r' || ch == u'\n'; };
  // Leading breaks are skipped but kept in the result: "a\nb" becomes "a", "\na\nb" becomes "\na",
  // and text made only of breaks is returned whole. Non-empty text therefore never becomes empty
  // here.
  std::size_t i = 0;
  while (i < text.size() && isBreak(text[i])) ++i;
  for (; i < text.size(); ++i) {
    if (isBreak(text[i])) {
      text.resize(i);
      break;
    }
  }
  return text;
}

}  // namespace

// Builds the node, places it in the tree and then hands it to the reader for its tag. A null
// element, a non-element or an unknown tag still yields a usable empty node, never a null pointer.
// The node is not added to `parent` here; the caller receives ownership.
std::unique_ptr<CCharNode> CMarkupReader::ReadMathElement(const xml::Node& element, CCharNodes* parent,
                                                          CCharNodes** cursorSequence, const TextRunStyle* style) {
  auto node = std::make_unique<CCharNode>();
  // Parent and level are set before any reader runs, because ReadBox tests the level and ReadSpan
  // climbs through the parent. The level is one more than that of the node owning the parent
  // sequence, or 0 at the top.
  node->parent = parent;
  const CCharNode* owner = parent != nullptr ? parent->parent : nullptr;
  node->SetLevel(owner != nullptr ? owner->level + 1 : 0);
  node->SetCodeData(nullptr);
  node->flags &= ~(NF_SPAN | NF_VERTICALREAD);
  if (element.isNull() || element.nodeType() != xml::NodeType::Element) return node;

  const markup_read::NodeName tag(element);
  const std::optional<oml::MathElement> math = oml::MathElementOf(tag);
  if (tag == oml::kTex) {
    // TeX source is read by the content and sequence readers; here it gives an empty node.
  } else if (tag == oml::kBox) {
    ReadBox(*node, element);
  } else if (math == oml::MathElement::Unit) {
    ReadUnit(*node, element, tag == u"munit", cursorSequence, style);
  } else if (math == oml::MathElement::Array) {
    ReadArray(*node, element, cursorSequence);
  } else if (tag == oml::kTable) {
    ReadTable(*node, element);
  } else if (tag == oml::kSpan || tag == oml::kYomi || tag == oml::kAnchor) {
    ReadSpan(*node, element, style);
  }
  return node;
}

// Reads the links of the box first, then adds the text lying directly in the element to its lower
// sequence. That second step needs the sequence to exist and is skipped for a box at level 0.
void CMarkupReader::ReadBox(CCharNode& node, const xml::Node& element) {
  node.kind = NK_MATH;
  std::unique_ptr<std::u16string> boxStyle = AttributeVariant(element, "style");
  ApplyBoxStyle(node, boxStyle.get());
  node.links.ReadLinkElement(element, LK_UNDER, nullptr, *this);
  if (node.level < 1) return;
  CCharNodes* lower = node.links.FindLowerLink();
  if (lower == nullptr) return;
  for (const xml::Node& textNode : markup_read::ChildrenNamed(element, {}, true)) {
    for (char32_t ch : markup_read::TextChars(textNode)) {
      // The last node is asked for again on each pass because the previous character has just
      // changed the sequence.
      CCharNode* last = lower->GetLast();
      lower->InsertNewNode(last != nullptr ? last->index : lower->GetCount(), NK_MATH, ch);
    }
  }
}

// Reads one character or symbol in two forms: the short one holds text and an `entity` flag, the
// long one holds text or entity references. Flags, cursor and scripts are then handled alike for
// both.
void CMarkupReader::ReadUnit(CCharNode& node, const xml::Node& element, bool shortForm,
                             CCharNodes** cursorSequence, const TextRunStyle* style) {
  const std::u16string styleText = markup_read::AttrText(element, "style");
  const std::string styleName = text::Utf16ToUtf8(styleText);
  const bool hasStyle = element.hasAttribute(std::string_view("style"));
  const bool italic = markup_read::AttrInt(element, "italic", 0) != 0;
  const bool bold = markup_read::AttrInt(element, "bold", 0) != 0;
  const bool underline = markup_read::AttrInt(element, "underline", 0) != 0;
  const bool strike = markup_read::AttrInt(element, "strike", 0) != 0;
  const bool cursor = markup_read::AttrInt(element, "cursor", 0) != 0;

  // The recognition parameters are kept as a detached copy: the node never refers
  // into the caller's document.
  xml::Node ocr = element.getAttributeNode(std::string_view("ocrparam"));
  if (!ocr.isNull()) node.SetElement(ocr.cloneNode(true));

  node.kind = NK_MATH;
  if (element.hasAttribute(std::string_view("error"))) {
    // A value that is not a number is reported and leaves the flag alone; 0 is valid and means no
    // error.
    long long value = 0;
    const std::u16string errorText = markup_read::AttrText(element, "error");
    if (ParseStrictInt(errorText, value)) {
      if (value != 0) node.flags |= NF_ERROR;
    } else {
      AddProblem(markup_read::ElementName(element), "`error` is not a number, ignored: " + text::Utf16ToUtf8(errorText));
    }
  }
  // The element and the surrounding run are combined with "or", so a unit can't switch off a
  // strike or underline that its run has.
  if (strike || (style != nullptr && style->strike)) node.flags |= NF_STRIKE;
  if (underline || (style != nullptr && style->underline)) node.flags |= NF_UNDERLINE;

  if (shortForm) {
    xml::Node textNode = markup_read::FirstTextChild(element);
    // A unit without text reads as a space, which also guarantees the character that
    // nodechar::First takes below.
    std::u16string unitText = textNode.isNull() ? std::u16string(u" ") : textNode.nodeValue();
    unitText = CutUnitText(std::move(unitText));
    if (unitText.empty()) unitText.assign(1, u' ');
    if (markup_read::AttrText(element, "entity") == u"1") {
      if (unitText == u"-") unitText = u"minus";
      const std::string name = text::Utf16ToUtf8(unitText);
      // The lookups run from the exact name to looser ones, and each later one runs only if those
      // before it failed: the alternate name, then "coprod" for a big "Coprod", then the last
      // call, whose final argument depends on whether a `style` attribute is present.
      const tagCODEDATA* record = FindEntity(name.c_str(), italic, bold, OrNull(styleName), 0);
      if (record == nullptr) {
        const std::string_view alternate = CEntityAltanate::Lookup(name);
        if (!alternate.empty()) {
          // Copied into a string because FindEntity takes a C string and a string view need not
          // end in a zero.
          record = FindEntity(std::string(alternate).c_str(), italic, bold, OrNull(styleName), 0);
        }
      }
      node.SetCodeData(record);
      if (node.CodeData() == nullptr && styleText == u"big" && unitText == u"Coprod") {
        node.SetCodeData(FindEntity("coprod", italic, bold, OrNull(styleName), 0));
      }
      if (node.CodeData() == nullptr) {
        node.SetCodeData(FindEntity(name.c_str(), italic, bold, OrNull(styleName), hasStyle ? 1 : 0));
      }
    } else {
      // A lone "-" stays the minus character itself rather than the letter "m". The
      // character is taken whole: one beyond U+FFFF is never cut to its first half.
      node.ch = nodechar::First(unitText);
      const std::string name = text::Utf16ToUtf8(unitText);
      // The "egg" style looks the whole text up as an entity name first. If that fails, the unit
      // is read as an ordinary character.
      const tagCODEDATA* egg =
          styleText == u"egg" ? FindEntity(name.c_str(), italic, bold, OrNull(styleName), 0) : nullptr;
      if (egg != nullptr) {
        node.SetCodeData(egg);
      } else {
        if (IsNarrowText(unitText) && node.ch != 0x2026 && node.ch != 0x25CB) {
          if (const tagCODEDATA* record =
                  FindUnicode(static_cast<char16_t>(node.ch), italic, bold, OrNull(styleName))) {
            node.SetCodeData(record);
          }
        }
        // The style is set even when a record was found above, unlike in the long form, where a
        // found record ends the loop first.
        node.SetItalic(italic);
        node.SetBold(bold);
      }
    }
    if (style != nullptr && style->chemical) node.flags |= NF_CHEMICAL;
    if (element.hasAttribute(std::string_view("cost"))) {
      long long value = 0;
      const std::u16string costText = markup_read::AttrText(element, "cost");
      if (ParseStrictInt(costText, value)) {
        // Only the low eight bits are kept, so 300 is stored as 44.
        node.SetCost(static_cast<std::uint8_t>(value & 0xFF));
      } else {
        AddProblem("munit", "`cost` is not a number, ignored: " + text::Utf16ToUtf8(costText));
      }
    }
  } else {
    // The first text with a matching record, or the first entity reference, ends the loop. Text
    // without a record only sets the character and the style, and a later child may replace them.
    for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
      const xml::NodeType type = child.nodeType();
      if (type == xml::NodeType::Text || type == xml::NodeType::CData) {
        const std::u16string value = child.nodeValue();
        // Empty text has no first character to take, so it must be passed over before
        // nodechar::First.
        if (value.empty()) continue;
        node.ch = nodechar::First(value);
        const std::string name = text::Utf16ToUtf8(value);
        if (styleText == u"egg") {
          if (const tagCODEDATA* egg = FindEntity(name.c_str(), italic, bold, OrNull(styleName), 0)) {
            node.SetCodeData(egg);
            break;
          }
        }
        if (IsNarrowText(value)) {
          if (const tagCODEDATA* record =
                  FindUnicode(static_cast<char16_t>(node.ch), italic, bold, OrNull(styleName))) {
            node.SetCodeData(record);
            break;
          }
        }
        node.SetItalic(italic);
        node.SetBold(bold);
      } else if (type == xml::NodeType::EntityReference) {
        const std::string name = text::Utf16ToUtf8(child.nodeName());
        const tagCODEDATA* record = FindEntity(name.c_str(), italic, bold, OrNull(styleName), 0);
        if (record == nullptr) record = FindEntity(name.c_str(), italic, bold, OrNull(styleName), 1);
        node.SetCodeData(record);
        // The lookup may return a record of the wrong weight. It is repeated with the italic state
        // of the record found, and the new one is taken only if its weight is right. For example,
        // a bold request that found a light italic record asks again for bold italic.
        if (record != nullptr && record->IsBold() != bold) {
          const int r = node.CodeData() != nullptr && node.CodeData()->IsItalic() ? 1 : 0;
          const tagCODEDATA* again = FindEntity(name.c_str(), r, bold, OrNull(styleName), 0);
          if (again != nullptr && again->IsBold() == bold) node.SetCodeData(again);
        }
        break;
      }
    }
  }

  if (element.parentNode().isElementNamed(oml::kBox)) node.flags |= NF_INBOX;
  // A plain pointer is kept, so the node must stay at its address. It does when ReadMathElement
  // calls this, since the node is on the heap and only its owner moves.
  if (cursor) cursorNode_ = &node;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (oml::MathElementOf(markup_read::NodeName(child)) != oml::MathElement::Link) continue;
    // Each script has its own try block, so a broken one is reported while the unit and its other
    // scripts are kept. If several scripts carry the cursor mark, the last one read wins.
    try {
      CCharNodes* added = node.links.ReadLinkElement(child, -1, style, *this);
      if (cursorSequence != nullptr && added != nullptr && markup_read::AttrText(child, "cursor") == u"1") {
        *cursorSequence = added;
      }
    } catch (const xml::DomError& e) {
      AddProblem(markup_read::ElementName(child), std::string("script of a unit: ") + e.what());
    }
  }
}

// Turns the node into the opening delimiter and puts the rows into one body sequence that ends
// with a closing node. Rows come first, then the closing node, and the scripts of the array last.
void CMarkupReader::ReadArray(CCharNode& node, const xml::Node& element, CCharNodes** cursorSequence) {
  const std::u16string type = markup_read::AttrText(element, "type");
  const std::u16string rightPar = markup_read::AttrText(element, "rightpar");
  const bool bold = markup_read::AttrInt(element, "bold", 0) != 0;
  const bool italic = markup_read::AttrInt(element, "italic", 0) != 0;
  const int exhissan = markup_read::AttrInt(element, "exhissan", 0);

  const tagCODEDATA* left = nullptr;
  const tagCODEDATA* right = nullptr;
  // An unlisted type leaves both delimiters null, and the array is still read.
  for (const DelimiterCodes& entry : kArrayTypes) {
    if (entry.type == type) {
      left = CodeRecord(entry.left);
      right = CodeRecord(entry.right);
      break;
    }
  }
  // Must follow the first loop, since a match here overrides its right delimiter: type
  // "parenthesis" with rightpar "bracket" gives 6528 and 6533. A value not in the table keeps the
  // earlier choice.
  for (const DelimiterCodes& entry : kRightParTypes) {
    if (entry.type == rightPar) {
      right = CodeRecord(entry.right);
      break;
    }
  }
  left = StyledVariant(left, bold, italic);
  right = StyledVariant(right, bold, italic);

  node.flags |= NF_ARRAYOPEN;
  node.kind = NK_MATH;
  node.SetCodeData(left);

  const std::vector<xml::Node> scripts = markup_read::ChildrenNamed(element, {u"MathLink", u"mlink"});
  const std::vector<xml::Node> rows = markup_read::ChildrenNamed(element, {u"MathElem", u"melem"});

  CCharNodes* body = node.links.GetOrAddLink(LK_ARRAY);
  if (body == nullptr) return;
  // The two tests overlap on purpose of the result: "eqnarray" gets both flags, "eqnarray*" only
  // SF_EQNARRAY, and other types only SF_NUMBERED.
  if (type == oml::kArrayEqnarray || type == oml::kArrayEqnarrayStar) body->flags |= CCharNodes::SF_EQNARRAY;
  if (type != oml::kArrayEqnarrayStar) body->flags |= CCharNodes::SF_NUMBERED;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    try {
      // Every array element ends with a line end; it is added to a copy, never to the
      // caller's document.
      xml::Node copy = rows[i].cloneNode(true);
      xml::Document doc = copy.ownerDocument();
      xml::Node last = copy.lastChild();
      // The name stays empty when the last child is not an element, so such a row matches none of
      // the branches that add a line end.
      const std::u16string lastName = last.isNull() || last.nodeType() != xml::NodeType::Element
                                          ? std::u16string()
                                          : last.nodeName();
      const xml::Node lastFirst = last.isNull() ? xml::Node() : last.firstChild();
      const bool endsWithoutNewLine = lastFirst.isNull() || lastFirst.nodeName() != oml::kCharNewLine;
      // Builds the line end as a short unit with `entity` set to 1, which ReadUnit then looks up
      // by the name "NewLine". Rows ending in a MathUnit get an entity reference instead, matching
      // the long form.
      auto appendShortNewLine = [&] {
        xml::Node unit = doc.createElement(std::string_view("munit"));
        unit.setAttribute(std::string_view("entity"), std::string_view("1"));
        unit.appendChild(doc.createTextNode(std::string_view("NewLine")));
        copy.appendChild(unit);
      };
      if (last.isNull()) {
        appendShortNewLine();
      } else if (lastName == u"MathUnit" && endsWithoutNewLine) {
        try {
          xml::Node unit = doc.createElement(std::string_view("MathUnit"));
          unit.appendChild(doc.createEntityReference(std::string_view("NewLine")));
          copy.appendChild(unit);
        } catch (const xml::DomError&) {
          // Without the line end the element still reads; the writer closes it anyway.
        }
      } else if ((lastName == u"munit" || lastName == u"box" || lastName == u"marray" || lastName == u"ruby" ||
                  lastName == u"span" || lastName == u"tex" || lastName == u"pause") &&
                 endsWithoutNewLine) {
        appendShortNewLine();
      }
      // A mark on the row itself selects the body at once. A unit with the cursor, found while the
      // row is read, selects its own sequence only if nothing has been selected yet.
      if (cursorSequence != nullptr && markup_read::AttrText(copy, "cursor") == u"1") *cursorSequence = body;
      CCharNode* cursorUnit = nullptr;
      AppendRun(*body, copy, &cursorUnit);
      if (cursorUnit != nullptr && cursorSequence != nullptr && *cursorSequence == nullptr) {
        *cursorSequence = cursorUnit->parent;
      }
      // The default of -1 stands for a missing attribute, so even baseline="0" marks the row. The
      // row's position is stored, not the attribute's value, and a later marked row replaces an
      // earlier one.
      if (markup_read::AttrInt(copy, "baseline", -1) >= 0) {
        body->baselineIndex = static_cast<int>(i);
        node.flags |= NF_BASELINE;
      }
    } catch (const xml::DomError& e) {
      // A row that throws is reported and the loop goes on with the next; its number is still used
      // up, so baselineIndex counts it too.
      AddProblem(markup_read::ElementName(rows[i]), e.what());
    }
  }
  if (exhissan != 0) node.flags |= NF_EXHISSAN;

  body->RenumberNodes();
  CCharNode* last = body->GetLast();
  // A special body uses its existing last node as the closing one and blanks its character. Other
  // bodies get a new node, with character 0 when there is no right delimiter.
  if (body->IsSpecialArrayBody() && last != nullptr) {
    if (!last->IsNull()) last->SetChar(0);
  } else {
    CCharNode* closing = body->AppendNewNode(NK_MATH, right != nullptr ? static_cast<char16_t>(right->unicode) : 0);
    // The character alone may lead to another record than the one wanted, for example when `right`
    // is a bold variant, so the record is set explicitly if they differ.
    if (closing != nullptr && closing->GetCodeDataForDisplay(true) != right) closing->SetCodeData(right);
  }
  // Numbered again because a node may have been added since the first pass. The closing flag is
  // set only now, so that it lands on the final node and pairs with NF_ARRAYOPEN on the array
  // node.
  body->RenumberNodes();
  if (CCharNode* closing = body->GetLast()) closing->flags |= NF_ARRAYCLOSE;

  for (const xml::Node& script : scripts) {
    try {
      node.links.ReadLinkElement(script, -1, nullptr, *this);
    } catch (const xml::DomError& e) {
      AddProblem(markup_read::ElementName(script), std::string("script of an array: ") + e.what());
    }
  }
}

// Leaves the conversion to a hook and then keeps a copy of the table markup on the resulting body.
// Without the hook the problem is reported and the node stays empty.
void CMarkupReader::ReadTable(CCharNode& node, const xml::Node& element) {
  const TableReadingHooks& hooks = GetTableReadingHooks();
  if (!hooks.buildTabTableFromCells) {
    AddProblem("table", "the cell-form conversion is not available");
    return;
  }
  hooks.buildTabTableFromCells(node, element, *this);
  node.kind = NK_TEXT;
  if (CCharNodes* body = node.links.FindLink(LK_ARRAY)) {
    // The row and cell form is kept if its hook is set, otherwise the element as read.
    // KeepMarkupCopy runs in both cases.
    body->element = KeepMarkupCopy(hooks.buildTrTdTableElement ? hooks.buildTrTdTableElement(element) : element);
  }
}

// Attaches the span data first and then reads the content into a sequence of its own. The order
// matters because the data decides whether an anchor without children needs content at all.
void CMarkupReader::ReadSpan(CCharNode& node, const xml::Node& element, const TextRunStyle* style) {
  node.flags |= NF_SPAN;
  if (element.isElementNamed(oml::kAnchor)) {
    // An anchor's span data says "anchor" whatever its own `type`; read from a copy so
    // that the caller's element keeps its attributes.
    xml::Node copy = element.cloneNode(false);
    copy.setAttribute(std::string_view("type"), std::string_view("anchor"));
    node.SetSpanData(std::make_unique<CSpanData>(&node, copy));
  } else {
    node.SetSpanData(std::make_unique<CSpanData>(&node, element));
  }
  if (style != nullptr && style->underline) node.flags |= NF_UNDERLINE;
  if (node.SpanData()->IsAnchor() && !element.hasChildNodes()) return;

  CCharNodes* content = node.links.GetOrAddLink(LK_SPAN);
  if (content == nullptr) return;
  // InsertContent needs a node to insert at, so the new sequence is given a Null node before any
  // content is read.
  CCharNode* anchor = content->AppendNodeFromCodeData(NK_TEXT, FindEntityRecord("Null"));
  if (anchor == nullptr) return;
  if (node.parent != nullptr && node.parent->parent != nullptr && node.parent->parent->IsCode3976Node()) {
    anchor->ChangeKind(NK_TEXT, false);
  }
  // The content starts with a fresh style in which only `chemical` is carried over. Underline has
  // already been put on the span node itself, and strike is not passed down.
  TextRunStyle fresh;
  fresh.chemical = style != nullptr ? style->chemical : 0;
  InsertContent(*anchor, element, &fresh, nullptr);
}
