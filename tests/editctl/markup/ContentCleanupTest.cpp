// The content clean-up of whole documents: each rewrite on the smallest document that
// shows it, and what the result reports.
#include <gtest/gtest.h>

#include <string>

#include "editctl/markup/ContentCleanup.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace {

struct Cleaned {
  bool result;
  std::string body;  // the body's content afterwards
};

Cleaned Clean(const std::string& body) {
  xml::Document doc;
  const std::string markup = "<OrvaneDocument version='2.6'><body>" + body + "</body></OrvaneDocument>";
  EXPECT_TRUE(doc.loadXML(markup)) << markup;
  const bool result = Qlt_TraceOmlContents(doc);
  std::string out;
  const xml::Node bodyElement = doc.documentElement().firstChild();
  for (xml::Node child = bodyElement.firstChild(); child; child = child.nextSibling()) {
    out += text::Utf16ToUtf8(child.xml());
  }
  return {result, out};
}

TEST(TraceOmlContents, RewritesEachShape) {
  struct Case {
    const char* name;
    const char* before;
    bool result;
    const char* after;
  };
  const Case cases[] = {
      {"a formula block that is a ruby's whole base moves outside the ruby",
       "<p><ruby><rb><mblock><munit>x</munit></mblock></rb><rt>ex</rt></ruby></p>", true,
       "<p><mblock><ruby><rb><munit>x</munit></rb><rt>ex</rt></ruby></mblock></p>"},
      {"the moved block joins the blocks beside it",
       "<p><mblock><munit>a</munit></mblock><ruby><rb><mblock><munit>x</munit></mblock></rb><rt>ex</rt></ruby>"
       "<mblock><munit>b</munit></mblock></p>",
       true,
       "<p><mblock><munit>a</munit><ruby><rb><munit>x</munit></rb><rt>ex</rt></ruby><munit>b</munit></mblock></p>"},
      {"a base with more than the block stays",
       "<p><ruby><rb>y<mblock><munit>x</munit></mblock></rb><rt>ex</rt></ruby></p>", false,
       "<p><ruby><rb>y<mblock><munit>x</munit></mblock></rb><rt>ex</rt></ruby></p>"},
      {"an incomplete table is completed", "<p><table row_num='1' column_num='1'/></p>", true,
       "<p><table row_num=\"1\" column_num=\"1\"><cell row=\"1\" col=\"1\" info=\"appended\" row_num=\"1\" "
       "column_num=\"1\" border_left=\"1\" border_top=\"1\" border_right=\"1\" border_bottom=\"1\" "
       "cell_color=\"ffffff\" text_color=\"0\" math_color=\"ff0000\" horz_align=\"left\" vert_align=\"center\">"
       "<p/></cell></table></p>"},
      {"a reading span between two underlines joins them",
       "<p><u>a</u><span yomi='bee'><u>b</u></span><u>c</u></p>", false,
       "<p><u>a<span yomi=\"bee\">b</span>c</u></p>"},
      {"an underline only on the right takes the span first",
       "<p>x<span yomi='bee'><u>b</u></span><u>c</u></p>", false, "<p>x<u><span yomi=\"bee\">b</span>c</u></p>"},
      {"a reading span beside no underline stays", "<p>x<span yomi='bee'><u>b</u></span>y</p>", false,
       "<p>x<span yomi=\"bee\"><u>b</u></span>y</p>"},
      {"a box around a lone formula block moves inside it",
       "<p><box style='round'><mblock type='chemical'><munit>H</munit></mblock></box></p>", false,
       "<p><mblock type=\"chemical\"><box style=\"round\"><munit>H</munit></box></mblock></p>"},
      {"a box with more than the block stays", "<p><box><mblock><munit>H</munit></mblock>x</box></p>", false,
       "<p><box><mblock><munit>H</munit></mblock>x</box></p>"},
      {"a horizontal box around a lone script moves inside it", "<p>a<box style='yoko'><sup>2</sup></box></p>",
       false, "<p>a<sup><box style=\"yoko\">2</box></sup></p>"},
      {"a horizontal box holding more stays", "<p><box style='yoko'><sub>2</sub>x</box></p>", false,
       "<p><box style=\"yoko\"><sub>2</sub>x</box></p>"},
      {"three adjacent underlines become one; text keeps others apart",
       "<p><u>a</u><u>b</u><u><i>c</i></u>x<u>d</u></p>", false, "<p><u>ab<i>c</i></u>x<u>d</u></p>"},
      {"an HTML span is reduced to its text", "<p><span type='html' id='s'>a<b>bold</b> c</span></p>", false,
       "<p><span type=\"html\" id=\"s\">abold c</span></p>"},
      {"an HTML span of text only stays", "<p><span type='html'>plain</span></p>", false,
       "<p><span type=\"html\">plain</span></p>"},
  };
  for (const Case& c : cases) {
    const Cleaned cleaned = Clean(c.before);
    EXPECT_EQ(cleaned.result, c.result) << c.name;
    EXPECT_EQ(cleaned.body, c.after) << c.name;
  }
}

TEST(TraceOmlContents, NullDocumentIsRefused) { EXPECT_FALSE(Qlt_TraceOmlContents(xml::Document::null())); }

// A second clean-up of a cleaned document changes nothing and reports nothing.
TEST(TraceOmlContents, CleaningTwiceEqualsCleaningOnce) {
  const Cleaned once = Clean(
      "<p><ruby><rb><mblock><munit>x</munit></mblock></rb><rt>ex</rt></ruby><u>a</u><u>b</u>"
      "<box style='yoko'><sup>2</sup></box><table row_num='2' column_num='1'><cell row='2' col='1'/></table></p>");
  EXPECT_TRUE(once.result);
  const Cleaned twice = Clean(once.body);
  EXPECT_FALSE(twice.result);
  EXPECT_EQ(twice.body, once.body);
}

}  // namespace
