// The document of the benchmarks of the user's road: what a user's notes look like
// rather than one kind of paragraph repeated. Paragraphs of Japanese and English text,
// a formula every third paragraph, yomi ruby and reading spans now and then, bold text,
// a heading every 100th paragraph (sections, with a subsection half-way) and a 3 x 3
// table every 50th.
#pragma once

#include <string>

#include "bench/support/MixedDocument.h"

namespace benchsupport {

// A 3 x 3 table with a header row, text and numbers in its cells.
inline std::string RealisticTable(int n) {
  std::string table =
      "<table use_marray_data=\"1\" row_num=\"3\" column_num=\"3\" header_row_num=\"1\" header_column_num=\"1\">";
  static constexpr const char* kCells[3][3] = {{"", "前期 first", "後期 second"},
                                               {"国語 Japanese", "70", "75"},
                                               {"算数 Arithmetic", "80", "88"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      table += "<cell row=\"" + std::to_string(r + 1) + "\" col=\"" + std::to_string(c + 1) + "\"><p>";
      table += r > 0 && c > 0 ? std::to_string(n % 30 + 60 + 5 * r + c) : std::string(kCells[r][c]);
      table += "</p></cell>";
    }
  }
  return table + "</table>";
}

// Paragraph i of the document, with its line end.
inline std::string RealisticParagraph(int i) {
  if (i % 100 == 0) {
    const std::string n = std::to_string(i / 100 + 1);
    return "<p style=\"section\">第" + n + "章　関数と極限 Chapter " + n + ": functions and limits</p>\n";
  }
  if (i % 100 == 50) {
    return "<p style=\"subsection\">" + std::to_string(i / 100 + 1) + ".1　記号 Notation</p>\n";
  }
  if (i % 50 == 25) return "<p>" + RealisticTable(i) + "</p>\n";
  std::string p = "<p>";
  p += i % 2 == 0 ? "The quadratic formula 解の公式 gives both roots of the equation; "
                  : "次の式を English と混ぜて読みます。二次方程式の解は二つあります。";
  if (i % 4 == 1) p += "<span yomi=\"にじほうていしき\">二次方程式</span>と呼びます、and then ";
  if (i % 5 == 2) p += "<ruby type=\"yomi\"><rb>漢字</rb><rt>かんじ</rt></ruby>の読み、";
  if (i % 3 == 0) p += kQuadraticFormula;
  p += "<b>end</b> of paragraph " + std::to_string(i) + " 段落の終わり。</p>\n";
  return p;
}

inline std::string RealisticDocument(int paragraphs) {
  std::string body;
  body.reserve(static_cast<std::size_t>(paragraphs) * 260);
  for (int i = 0; i < paragraphs; ++i) body += RealisticParagraph(i);
  return DocumentOfParagraphs(body);
}

// As many paragraphs as make a document of at least bytes.
inline std::string RealisticDocumentOfSize(std::size_t bytes) {
  std::string body;
  body.reserve(bytes + 4096);
  for (int i = 0; body.size() < bytes; ++i) body += RealisticParagraph(i);
  return DocumentOfParagraphs(body);
}

}  // namespace benchsupport
