// Test support of the document and oracle suites of the TeX interpreter: the library
// started on a folder of the suite's own, a LaTeX file imported into an OML document as
// the LaTeX import does it, and the shape of the formulas written (which link kinds
// hang below which units, and how deep).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "texinterp/TexExports.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace tex_test {

// The library started once for a suite, on its own folder under the test output, as a
// host starts it; the table files are written there.
class InterpreterLibrary : public ::testing::Environment {
 public:
  explicit InterpreterLibrary(const std::string& name)
      : folder_(std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / name) {}
  void SetUp() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(QXMLInterpreterAttachAt(folder_)) << text::Utf16ToUtf8(QXMLInterpreterStartError(false));
  }
  void TearDown() override {
    QXMLInterpreterDetach();
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
};

inline std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// An OML document as the editor holds it, with a paragraph of its own that the import
// replaces.
inline xml::Document NewOmlDocument() {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(std::string_view(
      "<OrvaneDocument version=\"1.0\"><head/><body><p>old</p></body></OrvaneDocument>")));
  return doc;
}

struct Imported {
  bool ok = false;
  xml::Document doc;
  xml::Node body;
  std::string preamble;
  bool hadPreamble = false;
};

// The LaTeX import: the file interpreted into the body of a new OML document.
inline Imported ImportFile(const std::filesystem::path& path) {
  Imported result;
  result.doc = NewOmlDocument();
  result.body = result.doc.documentElement().selectSingleNode(std::string_view("body"));
  char* preamble = nullptr;
  result.ok = interpretTEXtoXMLDOM(path.string().c_str(), &result.doc, &result.body, &preamble);
  if (preamble != nullptr) {
    result.hadPreamble = true;
    result.preamble = preamble;
    interpreterDeletePreamble(&preamble);
    EXPECT_EQ(preamble, nullptr);
  }
  return result;
}

// Every element below `node` (itself excluded) in document order.
inline void ForEachElement(const xml::Node& node, const std::function<void(const xml::Node&)>& visit) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    visit(child);
    ForEachElement(child, visit);
  }
}

inline std::vector<xml::Node> Elements(const xml::Node& node, std::u16string_view name) {
  std::vector<xml::Node> found;
  ForEachElement(node, [&](const xml::Node& e) {
    if (e.isElementNamed(name)) found.push_back(e);
  });
  return found;
}

// `p` elements that stand inside another `p`.
inline int NestedParagraphs(const xml::Node& body) {
  int nested = 0;
  for (const xml::Node& p : Elements(body, u"p")) nested += static_cast<int>(Elements(p, u"p").size());
  return nested;
}

// The direct `mlink` children of a unit, as "type,type".
inline std::string LinkTypes(const xml::Node& unit) {
  std::string types;
  for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
    if (!child.isElementNamed(u"mlink")) continue;
    if (!types.empty()) types += ",";
    types += Utf8(child.getAttribute(std::string_view("type")));
  }
  return types;
}

// The `munit` elements below `node` whose own text is `name`.
inline std::vector<xml::Node> Units(const xml::Node& node, const std::string& name) {
  std::vector<xml::Node> found;
  for (const xml::Node& unit : Elements(node, u"munit")) {
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text && Utf8(child.nodeValue()) == name) {
        found.push_back(unit);
        break;
      }
    }
  }
  return found;
}

// The link of that type directly below a unit (null when there is none).
inline xml::Node Link(const xml::Node& unit, const std::string& type) {
  for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"mlink") && Utf8(child.getAttribute(std::string_view("type"))) == type) return child;
  }
  return xml::Node();
}

// The shape of a formula: one "type@depth" for each `mlink`, depth counting the links
// around it, sorted (the order in which scripts were written does not matter).
inline std::string OmlShape(const xml::Node& formula) {
  std::vector<std::string> links;
  std::function<void(const xml::Node&, int)> walk = [&](const xml::Node& node, int depth) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (child.isElementNamed(u"mlink")) {
        links.push_back(Utf8(child.getAttribute(std::string_view("type"))) + "@" + std::to_string(depth));
        walk(child, depth + 1);
      } else {
        walk(child, depth);
      }
    }
  };
  walk(formula, 0);
  std::sort(links.begin(), links.end());
  std::string shape;
  for (const std::string& link : links) shape += (shape.empty() ? "" : " ") + link;
  return shape;
}

}  // namespace tex_test
