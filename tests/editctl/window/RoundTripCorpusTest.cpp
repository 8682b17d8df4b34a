// The round-trip corpus: every document of tests/fixtures/roundtrip/ is loaded into a
// real edit control through QLM_LOADDOCUMENT, written through QLM_SAVEDOCUMENT,
// reloaded and written again. The two writes must be identical, the written document
// must hold everything the source held, and no load may report a problem.
//
// What "everything" means is the content oracle below: the paragraphs with their line
// attributes, and in document order every character, named character, pause and
// structure (formula units with their decorations and scripts, arrays with their rows,
// boxes, rubies, spans and anchors with their attributes) -- but not the way the markup
// spells them, since the writer has one canonical spelling for many (a named character
// may come back as the character itself, a reading `ruby` as a `span`, nested runs in
// another order). Each table is compared cell by cell.
//
// Any file placed in the folder is part of the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/StyleTags.h"
#include "editctl/markup/LoadProblem.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "tests/platform/win/TestWindow.h"

namespace {

// --- the content oracle ---

// The decorations in force on a character; written as a prefix of its token.
using Decorations = std::set<std::string>;

struct Table {
  std::string attributes;                     // size and form
  std::map<std::pair<int, int>, std::string> cells;  // (row, col) -> content
  std::size_t cellCount = 0;
};

struct Content {
  std::vector<std::string> tokens;
  std::vector<Table> tables;
};

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

std::string Attr(const xml::Node& e, const char* name) { return Utf8(e.getAttribute(std::string_view(name))); }

// A named character: the character it stands for when the code table gives a printable
// one, else the name (the writer may spell either form).
std::string NamedCharacter(const std::string& name) {
  const tagCODEDATA* record = FindEntityRecord(name.c_str());
  if (record != nullptr && record->unicode != 0 && text::IsPrint(record->unicode)) {
    std::string out;
    text::AppendCodePoint(out, record->unicode);
    return out;
  }
  return "&" + name + ";";
}

class Oracle {
 public:
  Content Of(const xml::Document& doc) {
    content_ = Content{};
    const xml::Node body = doc.documentElement().selectSingleNode(std::string_view("body"));
    for (xml::Node child = body.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (child.nodeName() == oml::kPage) {
        Emit("<page>");
        continue;
      }
      std::string mark = "<p";
      // A heading's font size comes with its style (it is written out, and not read).
      const std::u16string style = child.getAttribute(std::string_view("style"));
      const bool heading = std::any_of(oml::kBuiltInLineStyles.begin(), oml::kBuiltInLineStyles.end(),
                                       [&](const oml::NamedStyle& s) { return s.name == style; });
      std::map<std::string, std::string> attributes;
      for (xml::Node a : child.attributes()) attributes[Utf8(a.nodeName())] = Utf8(a.nodeValue());
      if (heading) attributes.erase("fontsize");
      for (const auto& [key, value] : attributes) mark += " " + key + "=" + value;
      Emit(mark + ">");
      Walk(child, {}, false);
    }
    return content_;
  }

 private:
  void Emit(std::string token) { out_->push_back(std::move(token)); }
  void EmitCharacter(const std::string& character, const Decorations& d, bool math) {
    std::string prefix = math ? "m" : "";
    for (const std::string& decoration : d) prefix += decoration + "+";
    Emit(prefix + character);
  }

  void Text(std::u16string_view text, const Decorations& d, bool math) {
    std::size_t i = 0;
    while (i < text.size()) {
      char32_t cp = text[i++];
      if ((cp & 0xFC00) == 0xD800 && i < text.size() && (text[i] & 0xFC00) == 0xDC00) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
      }
      std::string character;
      text::AppendCodePoint(character, cp);
      // A character of a formula is the code-table symbol it stands for ("-" is minus).
      const tagCODEDATA* symbol = math && cp <= 0xFFFF ? FindUnicodeRecord(static_cast<char16_t>(cp)) : nullptr;
      if (symbol != nullptr) character = NamedCharacter(symbol->entityName);
      EmitCharacter(cp == U'\\' ? NamedCharacter("yen") : character, d, math);
    }
  }

  // A name of a `char`, of an entity reference or of a unit with `entity`.
  void Name(const std::string& name, const Decorations& d, bool math) {
    if (name == "Return" || name == "NewLine") return;
    if (name == "HalfSpace") return Pause(math ? u"long" : u"short");  // the 2.4 form of a pause
    EmitCharacter(NamedCharacter(name), d, math);
  }

  void Pause(std::u16string_view length) {
    Emit(text::EqualsIgnoreCase(length, std::u16string_view(u"long")) ? "<pause long>" : "<pause short>");
  }

  void Walk(const xml::Node& element, const Decorations& d, bool math) {
    for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
      switch (child.nodeType()) {
        case xml::NodeType::Text:
        case xml::NodeType::CData:
          // Loose text between the units of a formula is not part of it.
          if (!math || d.count("tex") != 0) Text(child.nodeValue(), d, math);
          break;
        case xml::NodeType::EntityReference:
          Name(Utf8(child.nodeName()), d, math);
          break;
        case xml::NodeType::Element:
          Element(child, d, math);
          break;
        default:
          break;
      }
    }
  }

  void Element(const xml::Node& e, const Decorations& d, bool math) {
    const std::u16string name = e.nodeName();
    const std::optional<oml::MathElement> kind = oml::MathElementOf(name);
    auto with = [&](const char* decoration) {
      Decorations inner = d;
      inner.insert(decoration);
      return inner;
    };
    for (const char* run : {"i", "b", "u", "s", "sup", "sub", "tex"}) {
      if (name == text::Utf8ToUtf16(run)) return Walk(e, with(run), math);
    }
    if (name == oml::kChar) return Char(e, d, math);
    if (name == oml::kBr) return Emit("<br>");
    if (name == oml::kPause) {
      if (!e.hasAttribute(std::string_view("type"))) return Pause(u"short");
      const std::u16string type = e.getAttribute(std::string_view("type"));
      std::size_t start = 0;
      while (start <= type.size()) {
        const std::size_t comma = std::min(type.find(u',', start), type.size());
        if (comma > start) Pause(std::u16string_view(type).substr(start, comma - start));
        start = comma + 1;
      }
      return;
    }
    if (kind == oml::MathElement::Block) {
      Decorations inner = d;
      if (Attr(e, "type") == "chemical") inner.insert("chem");
      return Walk(e, inner, true);
    }
    if (kind == oml::MathElement::Unit) return Unit(e, d);
    if (kind == oml::MathElement::Array) {
      const std::string type = Attr(e, "type");
      // Without `rightpar` the right delimiter is the left one; arrays of the other types
      // have none ("empty").
      const bool delimited = std::find(oml::kArrayDelimiterTypes.begin(), oml::kArrayDelimiterTypes.end(),
                                       text::Utf8ToUtf16(type)) != oml::kArrayDelimiterTypes.end();
      const std::string right = e.hasAttribute(std::string_view("rightpar")) ? Attr(e, "rightpar") : delimited ? type : "empty";
      Emit("<array " + type + "|" + right + (Attr(e, "exhissan") == "1" ? " exhissan" : "") + ">");
      for (xml::Node row = e.firstChild(); row; row = row.nextSibling()) {
        if (oml::MathElementOf(row.nodeName()) == oml::MathElement::Elem) {
          Emit(Attr(row, "baseline") == "1" ? "<row baseline>" : "<row>");
          Walk(row, d, true);
        }
      }
      Emit("</array>");
      Links(e, d);
      return;
    }
    if (name == oml::kBox) {
      const std::string style = text::ToLower(Attr(e, "style"));
      Emit("<box " + style + ">");
      // The content first, then the scripts of the box, whatever their order.
      xml::Node content = e.cloneNode(true);
      std::map<std::string, xml::Node> scripts;
      for (xml::Node c = content.firstChild(); c;) {
        xml::Node next = c.nextSibling();
        if (c.nodeType() == xml::NodeType::Element && c.nodeName() == oml::kBoxLink) {
          scripts[Attr(c, "type") + Attr(c, "mode")] = c;
          content.removeChild(c);
        }
        c = next;
      }
      Walk(content, d, math);
      for (const auto& [type, script] : scripts) {
        Emit("<blink " + type + ">");
        Walk(script, d, math);
      }
      Emit("</box>");
      return;
    }
    if (name == oml::kRuby) {
      const std::string type = Attr(e, "type");
      if (type == "yomi" || type == "yomy") {
        // Loaded as a reading span.
        Emit("<span yomi=" + Utf8(e.selectSingleNode(std::string_view("rt")).text()) + ">");
        Walk(e.selectSingleNode(std::string_view("rb")), d, math);
        Emit("</span>");
        return;
      }
      Emit("<ruby " + Attr(e, "class") + ">");
      Walk(e.selectSingleNode(std::string_view("rb")), d, math);
      Emit("<rt " + Utf8(e.selectSingleNode(std::string_view("rt")).text()) + ">");
      return;
    }
    if (name == oml::kSpan || name == oml::kYomi || name == oml::kAnchor) return Span(e, d, math);
    if (name == oml::kTable) return TableOf(e);
    Emit("<" + Utf8(name) + ">");  // anything else is noted by name
  }

  void Char(const xml::Node& e, const Decorations& d, bool math) {
    std::u16string text;
    for (xml::Node c = e.firstChild(); c; c = c.nextSibling()) {
      text += c.nodeType() == xml::NodeType::EntityReference ? c.nodeName() : c.text();
    }
    if (e.hasAttribute(std::string_view("grapheme_cluster"))) return EmitCharacter(Utf8(text), d, math);
    if (text == oml::kCharHalfSpace) {
      const std::u16string length = e.getAttribute(std::string_view("pause"));
      return Pause(length.empty() ? (math ? u"long" : u"short") : length);
    }
    if (text == oml::kCharHighlightSplit || text == oml::kCharHighlightCombine) {
      return Emit("<" + Utf8(text) + (Attr(e, "nopause") == "true" ? " nopause>" : ">"));
    }
    Decorations inner = d;
    for (const char* mark : {"bold", "underline", "strike"}) {
      if (Attr(e, mark) == "1") inner.insert(mark == std::string("bold") ? "b" : mark == std::string("underline") ? "u" : "s");
    }
    const bool single = text.size() == 1 || (text.size() == 2 && (text[0] & 0xFC00) == 0xD800);
    if (single) return Text(text, inner, math);
    Name(Utf8(text), inner, math);
  }

  void Unit(const xml::Node& e, const Decorations& d) {
    Decorations inner = d;
    for (const auto& [attribute, decoration] : {std::pair{"italic", "i"}, std::pair{"bold", "b"},
                                                std::pair{"underline", "u"}, std::pair{"strike", "s"}}) {
      if (Attr(e, attribute) == "1") inner.insert(decoration);
    }
    if (Attr(e, "error") == "1") inner.insert("error");
    for (xml::Node c = e.firstChild(); c; c = c.nextSibling()) {
      if (c.nodeType() == xml::NodeType::EntityReference) {
        Name(Utf8(c.nodeName()), inner, true);
        break;
      }
      if (c.nodeType() != xml::NodeType::Text) continue;
      const std::u16string text = c.nodeValue();
      if (Attr(e, "entity") == "1") {
        Name(text == u"-" ? "minus" : Utf8(text), inner, true);
      } else {
        Text(text, inner, true);
      }
      break;
    }
    Links(e, d);
  }

  // The scripts of a unit or array, in a fixed order (their order in the markup is the
  // order of the node's links, which carries no meaning).
  void Links(const xml::Node& e, const Decorations& d) {
    std::map<std::string, xml::Node> links;
    for (xml::Node c = e.firstChild(); c; c = c.nextSibling()) {
      if (oml::MathElementOf(c.nodeName()) == oml::MathElement::Link) {
        links[text::ToLower(Attr(c, "type")) + Attr(c, "mode")] = c;
      }
    }
    for (const auto& [type, link] : links) {
      Emit("<link " + type + ">");
      Walk(link, d, true);
      Emit("</link>");
    }
  }

  void Span(const xml::Node& e, const Decorations& d, bool math) {
    const bool anchor = e.nodeName() == oml::kAnchor || Attr(e, "type") == "anchor";
    std::map<std::string, std::string> attributes;
    for (xml::Node a : e.attributes()) attributes[Utf8(a.nodeName())] = Utf8(a.nodeValue());
    if (anchor) {
      attributes.erase("type");
      for (const char* optional : {"href", "id"}) {
        if (attributes.count(optional) != 0 && attributes[optional].empty()) attributes.erase(optional);
      }
    } else if (attributes.empty()) {
      return Walk(e, d, math);  // a span without attributes is no span
    }
    std::string token = anchor ? "<a" : "<span";
    for (const auto& [key, value] : attributes) token += " " + key + "=" + value;
    Emit(token + ">");
    Walk(e, d, math);
    Emit(anchor ? "</a>" : "</span>");
  }

  void TableOf(const xml::Node& e) {
    Table table;
    const bool tabForm = !Attr(e, "use_marray_data").empty() && Attr(e, "use_marray_data") != "0";
    table.attributes = std::string(tabForm ? "tab " : "picture ") + Attr(e, "row_num") + "x" + Attr(e, "column_num");
    std::vector<std::string>* outer = out_;
    for (xml::Node cell = e.firstChild(); cell; cell = cell.nextSibling()) {
      if (cell.nodeType() != xml::NodeType::Element || cell.nodeName() != oml::kTableCell) continue;
      std::vector<std::string> tokens;
      out_ = &tokens;
      Walk(cell, {}, false);
      out_ = outer;
      std::string text;
      for (const std::string& t : tokens) text += t + " ";
      table.cells[{std::stoi("0" + Attr(cell, "row")), std::stoi("0" + Attr(cell, "col"))}] = text;
      ++table.cellCount;
    }
    Emit("<table " + std::to_string(content_.tables.size()) + ">");
    content_.tables.push_back(std::move(table));
  }

  Content content_;
  std::vector<std::string>* out_ = &content_.tokens;
};

// Where two token lists part: empty when they are equal, else the tokens around the
// first difference on both sides.
std::string FirstDifference(const std::vector<std::string>& written, const std::vector<std::string>& expected) {
  if (written == expected) return {};
  std::size_t at = 0;
  while (at < written.size() && at < expected.size() && written[at] == expected[at]) ++at;
  auto around = [at](const std::vector<std::string>& tokens) {
    std::string out;
    for (std::size_t i = at > 8 ? at - 8 : 0; i < std::min(tokens.size(), at + 12); ++i) {
      out += (i == at ? "[" : "") + tokens[i] + (i == at ? "]" : "") + " ";
    }
    return out;
  };
  return "at token " + std::to_string(at) + "\n  written:  " + around(written) + "\n  expected: " + around(expected);
}

// --- the control ---

class RoundTripCorpus : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    // The library's start, which installs the table conversion of the readers and writers.
    ASSERT_TRUE(RegisterEditControlClass());
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "roundtrip";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteTemplateFiles(folder, false));
    SetTemplateFolder(folder);
    // The style tags, as the library's attach loads them: word styles in documents are
    // numbered after the defined ones.
    ASSERT_TRUE(WriteStyleTagFile(folder));
    LoadStyleTagTables(folder / kStyleTagFileName);
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 400, 300);
    control_ = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(7)), nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    FreeStyleTagTables();
    ClearUndefinedStyleTags();
    ResetOmlTemplateState();
    WindowTestBase::TearDown();
  }

  // Loads doc; the problems the load reported, one a line (empty when none).
  std::string Load(const xml::Document& doc) {
    const xml::Node node = doc.asNode();
    EXPECT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)), 1);
    std::string problems;
    for (const LoadProblem& p : LastLoadProblems(*GetEditControl(control_))) {
      problems += "line " + std::to_string(p.line) + ", " + p.element + ": " + p.what + "\n";
    }
    return problems;
  }
  void Save(xml::Document& doc) {
    ASSERT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc)), 1);
  }

  HWND parent_ = nullptr;
  HWND control_ = nullptr;
};

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(SAYVANE_FIXTURES_DIR "/roundtrip")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(RoundTripCorpus, EveryDocumentSurvivesSavingAndSavesToAFixedPoint) {
  const std::vector<std::filesystem::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    xml::Document source;
    ASSERT_TRUE(source.loadXML(std::string_view(bytes.str()))) << "not a well-formed document";
    Oracle oracle;
    const Content expected = oracle.Of(source);

    EXPECT_EQ(Load(source), "") << "the source loaded with problems";
    xml::Document first;
    Save(first);
    EXPECT_EQ(Load(first), "") << "the written document loaded with problems";
    xml::Document second;
    Save(second);
    const std::string firstXml = Utf8(first.xml());
    EXPECT_EQ(Utf8(second.xml()), firstXml) << "writing again after a reload changed the document";

    const Content written = oracle.Of(first);
    EXPECT_EQ(FirstDifference(written.tokens, expected.tokens), "") << firstXml;
    ASSERT_EQ(written.tables.size(), expected.tables.size()) << firstXml;
    for (std::size_t t = 0; t < expected.tables.size(); ++t) {
      SCOPED_TRACE("table " + std::to_string(t));
      EXPECT_EQ(written.tables[t].attributes, expected.tables[t].attributes);
      EXPECT_EQ(written.tables[t].cellCount, expected.tables[t].cellCount);
      EXPECT_EQ(written.tables[t].cells, expected.tables[t].cells) << firstXml;
    }
  }
}

}  // namespace
