// The document of the load, write and memory benchmarks: paragraphs of mixed Japanese
// and English text, a reading span now and then, yomi ruby, a fraction every third
// paragraph (its upper and lower links inside its `frac` unit, where the reader takes
// them) and a matrix every twelfth. With keptMarkup, what the model keeps as markup
// comes too: an attribute on every paragraph, and in the first one a unit with an
// `ocrparam` and a table shown as a picture.
#pragma once

#include <string>

// x = (-b ± √) / 2a as a formula, the fraction's parts links of its unit.
inline constexpr const char* kQuadraticFormula =
    "<mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit entity=\"1\">frac"
    "<mlink type=\"upper\"><munit>-</munit><munit>b</munit><munit entity=\"1\">pm</munit>"
    "<munit entity=\"1\">sqrt</munit></mlink><mlink type=\"under\"><munit>2</munit><munit>a</munit></mlink>"
    "</munit></mblock>";

// A whole document around the given paragraphs.
inline std::string DocumentOfParagraphs(const std::string& paragraphs) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>b</title></head>"
         "<body fontsize=\"12pt\">\n" + paragraphs + "</body></OrvaneDocument>\n";
}

inline std::string MixedDocument(int paragraphs, bool keptMarkup = false) {
  std::string body;
  body.reserve(static_cast<std::size_t>(paragraphs) * 250);
  for (int i = 0; i < paragraphs; ++i) {
    body += keptMarkup ? "<p note=\"n\">" : "<p>";
    if (keptMarkup && i == 0) {
      body += "<mblock><munit ocrparam=\"7\">x</munit></mblock>"
              "<table><tr><td><p>a</p></td><td><p>b</p></td></tr></table>";
    }
    body += i % 2 == 0 ? "The quadratic formula 解の公式 gives both roots; " : "次の式を English と混ぜて読みます。";
    if (i % 4 == 1) body += "<span voice=\"slow\">ゆっくり読む部分</span> and then ";
    if (i % 5 == 2) body += "<ruby type=\"yomi\"><rb>漢字</rb><rt>かんじ</rt></ruby>の読み、";
    if (i % 3 == 0) {
      body += kQuadraticFormula;
    }
    if (i % 12 == 6) {
      body += "<mblock><marray type=\"parenthesis\"><melem><munit>1</munit><munit>2</munit></melem>"
              "<melem><munit>3</munit><munit>4</munit></melem></marray></mblock>";
    }
    body += "<b>end</b> of paragraph 段落の終わり。</p>\n";
  }
  return DocumentOfParagraphs(body);
}
