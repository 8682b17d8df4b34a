// The extra-entity table and the markup of its commands.
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/EntityInsertMarkup.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "editctl/base/FractionMode.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharLinks.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LinkKind.h"
#include "platform/text/Encoding.h"
#include "platform/xml/XslPattern.h"

namespace {

constexpr std::u16string_view kCommandEntity = u"entity";
constexpr std::u16string_view kCommandStyle = u"style";
constexpr std::u16string_view kCommandMode = u"mode";
constexpr std::u16string_view kCommandItalic = u"italic";
constexpr std::u16string_view kCommandBold = u"bold";
constexpr std::u16string_view kModeMath = u"math";
constexpr std::u16string_view kModeText = u"text";
constexpr std::u16string_view kStyleCyrillic = u"Cyrillic";
constexpr std::u16string_view kCaretMarkInTex = u"{}";

// An entity command may name another command by its entity, which may name a third:
// the chain is followed at most this far, and never back to a name already in it.
constexpr int kMaxFollowDepth = 16;

xml::Document& TableDocument() {
  static xml::Document document = xml::Document::null();
  return document;
}

// The command of that name; the name is quoted so that any quote it holds stays part of
// the value compared.
xml::Node FindCommand(const xml::Document& table, std::string_view name, bool skipTex) {
  std::string pattern = "./ExtraEntity/command[(@name=" + xml::quoteLiteral(name);
  pattern += skipTex ? ") and not(@tex)]" : ")]";
  return table.selectSingleNode(pattern);
}

// The leading decimal integer of a value, 0 when it has none (as atoi reads it).
int DecimalValue(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > std::numeric_limits<int>::max()) break;
  }
  value = std::min<long long>(value, std::numeric_limits<int>::max());
  return static_cast<int>(negative ? -value : value);
}

std::u16string Decimal(int value) { return text::Utf8ToUtf16(std::to_string(value)); }

struct CommandFields {
  std::u16string style;
  std::u16string mode = u"none";
  bool math = false;
  int italic = 0;
  int bold = 0;
  xml::Node source;  // the first of @entity and @tex; null for a content command
};

CommandFields ReadCommand(const xml::Node& command) {
  CommandFields f;
  f.style = command.getAttribute(kCommandStyle);
  if (command.hasAttribute(kCommandMode)) f.mode = command.getAttribute(kCommandMode);
  f.math = f.mode == kModeMath;
  f.italic = command.hasAttribute(kCommandItalic) ? DecimalValue(command.getAttribute(kCommandItalic))
                                                  : (f.math ? 1 : 0);
  f.bold = command.hasAttribute(kCommandBold) ? DecimalValue(command.getAttribute(kCommandBold)) : 0;
  f.source = command.selectSingleNode(std::string_view("@entity|@tex"));
  return f;
}

xml::Node FirstChildElement(const xml::Node& node) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Element) return child;
  }
  return {};
}

// `p` > `char` for a styled letter of a Cyrillic command.
xml::Node CyrillicMarkup(const xml::Document& table, const CommandFields& f) {
  const std::string name = text::Utf16ToUtf8(f.source.nodeValue());
  const std::string style = text::Utf16ToUtf8(f.style);
  const tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, style.c_str(), 0);
  if (record == nullptr) return {};
  xml::Node p = table.createElement(oml::kParagraph);
  xml::Node ch = p.appendChild(table.createElement(oml::kChar));
  ch.setAttribute(oml::kAttrEntity, u"1");
  ch.setAttribute(oml::kAttrStyle, text::Utf8ToUtf16(record->styleName));
  ch.setText(std::string_view(record->entityName));
  return p;
}

// The symbol element of an entity, with the command's italic, bold and the record's style.
xml::Node SymbolElement(const xml::Document& table, std::u16string_view tag, const CommandFields& f,
                        const tagCODEDATA& record) {
  xml::Node symbol = table.createElement(tag);
  symbol.setAttribute(kCommandItalic, Decimal(f.italic));
  symbol.setAttribute(kCommandBold, Decimal(f.bold));
  symbol.setAttribute(oml::kAttrEntity, u"1");
  if (record.styleName != nullptr && record.styleName[0] != '\0') {
    symbol.setAttribute(oml::kAttrStyle, text::Utf8ToUtf16(record.styleName));
  }
  symbol.setText(std::string_view(record.entityName));
  return symbol;
}

xml::Node BuildMarkup(const xml::Document& table, std::string_view name, bool follow, bool skipTex,
                      std::vector<std::string>& chain);

xml::Node EntityMarkup(const xml::Document& table, const CommandFields& f, std::vector<std::string>& chain) {
  const std::string entity = text::Utf16ToUtf8(f.source.nodeValue());
  // The entity's own command comes first; a chain that comes back to a name it passed
  // goes on with the code itself instead of following forever.
  if (chain.size() < static_cast<std::size_t>(kMaxFollowDepth) &&
      std::find(chain.begin(), chain.end(), entity) == chain.end()) {
    if (xml::Node followed = BuildMarkup(table, entity, true, true, chain)) return followed;
  }
  const tagCODEDATA* record = FindEntity(entity.c_str(), 0, 0, nullptr, 0);
  if (record == nullptr) return {};
  xml::Node p = table.createElement(oml::kParagraph);
  if (f.math) {
    xml::Node block = p.appendChild(table.createElement(std::u16string_view(u"mblock")));
    block.appendChild(SymbolElement(table, u"munit", f, *record));
  } else if (f.mode == kModeText) {
    xml::Node content = SymbolElement(table, oml::kChar, f, *record);
    if (f.italic != 0) {
      xml::Node run = table.createElement(oml::kItalicRun);
      run.appendChild(content);
      content = run;
    }
    if (f.bold != 0) {
      xml::Node run = table.createElement(oml::kBoldRun);
      run.appendChild(content);
      content = run;
    }
    p.appendChild(content);
  } else {
    p.appendChild(table.createTextNode(f.source.nodeValue()));
  }
  return p;
}

xml::Node TexMarkup(const xml::Document& table, const xml::Node& command, const CommandFields& f) {
  const std::u16string source = f.source.nodeValue();
  xml::Node tex = table.createElement(oml::kTex);
  tex.setText(source);
  // The caret goes to the first empty argument: its offset counts the bytes of the
  // code-page text before it.
  if (std::size_t at = source.find(kCaretMarkInTex); at != std::u16string::npos) {
    const std::size_t offset = text::AnsiByteLength(std::u16string_view(source).substr(0, at));
    if (offset <= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
      tex.setAttribute(oml::kAttrCurPos, Decimal(static_cast<int>(offset)));
    }
  }
  if (command.hasAttribute(kCommandMode)) tex.setAttribute(kCommandMode, command.getAttribute(kCommandMode));
  return tex;
}

xml::Node BuildMarkup(const xml::Document& table, std::string_view name, bool follow, bool skipTex,
                      std::vector<std::string>& chain) {
  if (name.empty()) return {};
  xml::Node command = FindCommand(table, name, skipTex);
  if (!command) return {};
  chain.emplace_back(name);
  const CommandFields f = ReadCommand(command);
  if (f.style == kStyleCyrillic) return CyrillicMarkup(table, f);
  if (!f.source || command.attributes().length() == 1) {
    // A copy: callers mark and rearrange what they get, and the table must not change.
    xml::Node content = FirstChildElement(command);
    if (!content) return {};
    xml::Node copy = content.cloneNode(true);
    // The readings the table gives (a unit's name) are Japanese: the English interface
    // reads the command's English caption instead.
    const std::u16string english = command.getAttribute(std::string_view("caption_en"));
    if (!IsJapaneseThreadLocale() && !english.empty()) {
      for (xml::Node span : copy.selectNodes(std::string_view("descendant-or-self::span[@yomi]"))) {
        span.setAttribute(std::u16string_view(u"yomi"), std::u16string_view(english));
      }
    }
    return copy;
  }
  if (f.source.nodeName() == kCommandEntity) return follow ? EntityMarkup(table, f, chain) : xml::Node();
  return TexMarkup(table, command, f);
}

int ResolveCommand(const xml::Document& table, const std::string& name, std::vector<int>& kinds, bool follow,
                   std::vector<std::string>& chain) {
  xml::Node command = table.selectSingleNode("/ExtraEntity/command[@name=" + xml::quoteLiteral(name) + "]");
  if (!command) return -1;
  chain.push_back(name);
  if (command.hasAttribute(kCommandEntity)) {
    if (!follow) return -1;
    const std::string entity = text::Utf16ToUtf8(command.getAttribute(kCommandEntity));
    if (chain.size() >= static_cast<std::size_t>(kMaxFollowDepth) ||
        std::find(chain.begin(), chain.end(), entity) != chain.end()) {
      return -1;
    }
    return ResolveCommand(table, entity, kinds, true, chain);
  }
  const tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, nullptr, 1);
  if (record == nullptr) return -1;
  for (const xml::Node& link : command.selectNodes(std::string_view("./MathUnit/MathLink"))) {
    const int kind = CCharLinks::ReadLinkKind(link, record, -1);
    if (kind != -1) kinds.push_back(kind);
  }
  std::sort(kinds.begin(), kinds.end(), LinkKindSortsBefore);
  return static_cast<int>(kinds.size());
}

}  // namespace

void SetExtraEntityDocument(const xml::Document& document) { TableDocument() = document; }

xml::Document ExtraEntityDocument() { return TableDocument(); }

xml::Node BuildEntityInsertMarkup(const char* name, bool followEntity, bool skipTex) {
  const xml::Document& table = TableDocument();
  if (name == nullptr || table.isNull()) return {};
  try {
    std::vector<std::string> chain;
    return BuildMarkup(table, name, followEntity, skipTex, chain);
  } catch (const xml::DomError&) {
    return {};
  }
}

int ResolveExtraEntityCommand(const char* name, std::vector<int>& kinds, bool followEntity) {
  const xml::Document& table = TableDocument();
  if (name == nullptr || table.isNull()) return -1;
  try {
    std::vector<std::string> chain;
    return ResolveCommand(table, name, kinds, followEntity, chain);
  } catch (const xml::DomError&) {
    return -1;
  }
}
