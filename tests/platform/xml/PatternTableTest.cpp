// Every selection pattern the system's code uses, in the XSL-pattern dialect, run
// against small fixtures with the node sets worked out by hand. Patterns with %d/%s
// are kept as the code formats them; the row gives the values.
//
// Result notation: nodes in document order, joined by ",": an element by its id
// attribute (its name when it has none), an attribute as @name, a text node as 'text',
// a comment as #comment.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/platform/xml/TestUtil.h"

using namespace xml;

namespace {

// Runs selection patterns against small XML documents and compares what they select with results
// written down beforehand. The map gives each document a name; a table row picks one, a starting
// node, a pattern with its arguments and the expected text. The test parses the documents once,
// fills in the pattern, selects from the starting node and renders the nodes to a string to
// compare. The documents are shared by many rows, so adding an element or attribute to one can
// change the expected result of rows far from the one it was added for.
const std::map<std::string, const char*> kFixtures = {
    {"doc",
     "<OrvaneDocument version=\"2.6\"><!--v-->"
     "<head><paper id=\"paper\" margin=\"0,0,0,0\" fontsize=\"12\">A4</paper></head>"
     "<body id=\"body\" fontface=\"Times\">"
     "<p id=\"p1\" style=\"Title\"><img id=\"img1\" width=\"10\" height=\"5\" alt=\"a\"/></p>"
     "<p id=\"p2\" style=\"ページ番号\"><mblock id=\"m1\" type=\"chemical\">"
     "<munit id=\"u1\" category=\"roman\" italic=\"1\" uniform_position=\"1\" uniform_text=\"x\">x"
     "<mlink id=\"l1\" type=\"rsup\"><munit id=\"u2\" category=\"parenthesis\" type=\"simple\">(</munit>"
     "<munit id=\"u2b\" category=\"roman\" italic=\"1\">y</munit></mlink></munit>"
     "<munit id=\"u3\" category=\"binary operator\" entity=\"1\">frac</munit><munit id=\"u4\">,</munit></mblock>"
     "<char id=\"c1\">HalfSpace</char><char id=\"c2\" pause=\"long\" ocrparam=\"o\">HalfSpace</char><char id=\"c3\"/></p>"
     "<p id=\"p3\" style=\"text\" empty=\"1\"><span id=\"s1\" yomi=\"y\" voice=\"v\" silent=\"1\"><u id=\"uu1\"><u id=\"uu2\">z</u></u></span>"
     "<ruby id=\"r1\" type=\"yomi\"><rb><mblock id=\"m2\"/></rb></ruby><read id=\"rd1\" sub_read_block=\"1\"><pause id=\"ps1\"/></read></p>"
     "<table id=\"t1\"><cell id=\"cA\" row=\"0\" col=\"0\"><p id=\"p4\"><br id=\"br1\"/></p></cell><cell id=\"cB\" row=\"1\" col=\"0\"/></table>"
     "<box id=\"b1\" style=\"yoko\"><mblock id=\"m3\"><mblock id=\"m4\"/></mblock></box>"
     "</body></OrvaneDocument>"},
    {"math",
     "<mblock><marray id=\"a1\" type=\"parenthesis\" rightpar=\"p\"><melem id=\"e1\"><munit id=\"mu1\">Tab</munit></melem>"
     "<melem id=\"e2\"><munit id=\"mu2\">1</munit></melem><mlink id=\"ml1\" type=\"rsup\"/></marray></mblock>"},
    {"extra",
     "<ExtraEntity><command id=\"cf\" name=\"frac\" hissan=\"1\" caption=\"Fraction\" entity=\"e\" style=\"s\" type=\"unit\">"
     "<MathUnit id=\"mu\" entity=\"E\" entity2=\"x\"><MathLink id=\"la\" type=\"upper\"/><MathLink id=\"lb\" type=\"under\"/></MathUnit></command>"
     "<command id=\"cs\" name=\"sin\" tex=\"\\sin\"/><Item id=\"it\" name=\"\\\"/></ExtraEntity>"},
    {"resource",
     "<resource><dialogs><dialog id=\"Find And Replace\"><item id=\"FindCaption1\">Find</item><tips>tip<!--c--></tips></dialog></dialogs>"
     "<menu id=\"5\" name=\"7\"/><messages><message id=\"M1\">Hello</message></messages><item id=\"9\" caption=\"Nine\"/></resource>"},
    {"sound",
     "<root><sound_setting><param id=\"pv\" name=\"version\">2</param></sound_setting>"
     "<japanese><param id=\"pm\" name=\"mode\">1</param><highlight id=\"hj\"/></japanese>"
     "<english><highlight id=\"he\"/></english><math><highlight id=\"hm\"/></math></root>"},
    {"menulist", "<menulist><group id=\"g1\" name=\"G\"><item id=\"mi\" type=\"unit\"/></group></menulist>"},
    {"combo", "<ComboData><Item id=\"ci1\" name=\"A\" caption=\"Cap\"/><Item id=\"ci2\" name=\"A\" caption=\"\"/></ComboData>"},
    {"replace", "<replace><item id=\"3\">x</item></replace>"},
    {"html",
     "<table id=\"ht\"><tr id=\"tr0\" row=\"0\"><td id=\"td00\" col=\"0\">a</td><td id=\"td01\" col=\"1\" disable=\"1\">b</td></tr>"
     "<tr id=\"tr1\" row=\"1\"><td id=\"td10\" col=\"0\" row=\"1\">c</td></tr></table>"},
    {"section",
     "<OrvaneDocument><body><section id=\"sc0\" active_section=\"1\"><contents id=\"ct\"><p id=\"sp1\" style=\"Title\"><a id=\"an\"/></p>text</contents></section>"
     "<section id=\"sc1\"/>tail</body></OrvaneDocument>"},
};

// Filled by position in the table, so the order of the fields is part of every row: a new field
// belongs at the end, or all rows have to change.
struct Row {
    // Must be a key of the fixture map. The lookup uses at(), so an unknown name throws and ends
    // the test instead of failing one row.
    const char* fixture;
    // The leading slash is what tells a pattern from an id, so an id used here must not begin with
    // one. The pattern form serves elements that have no id, such as "/root/japanese" in the sound
    // fixture.
    const char* context; // id of the context element; empty: the document; "/x": a pattern
    // Positions count from zero in this dialect: "./melem[%d]" with "1" selects e2, the second
    // element. The start matters too: from body, "./p" gives p1,p2,p3, while ".//p" also reaches
    // p4 inside the table cell.
    const char* pattern;
    // One string for each placeholder, in the order they appear, numbers included. For
    // "./cell[@col=%d&&@row=%d]" the values "0" and "1" mean column 0 and row 1, which is cB;
    // swapping them would ask for another cell.
    std::vector<std::string> args;
    // Compared as a whole string, so the order of the nodes counts and there is no space after a
    // comma. An empty string means that the pattern must be accepted and select nothing, which is
    // different from a pattern the engine refuses.
    const char* expected;
};

// clang-format off
const Row kRows[] = {
    // Node model and paragraph reading
    {"doc", "body", "./p[@style]", {}, "p1,p2,p3"},
    {"doc", "body", ".//cell/p/br", {}, "br1"},
    {"doc", "body", ".//@disp_width|.//@disp_height|.//@width|.//@height", {}, "@width,@height"},
    {"doc", "t1", "./col[@width=-1]", {}, ""},
    {"doc", "t1", "./row[@height=-1]", {}, ""},
    {"doc", "t1", "./col", {}, ""},
    {"doc", "t1", "./row", {}, ""},
    {"doc", "t1", "./cell", {}, "cA,cB"},
    {"doc", "cA", "./p/read[@table_cell=1]", {}, ""},
    {"doc", "cA", "./p/read", {}, ""},
    {"doc", "cA", "./p", {}, "p4"},
    {"doc", "body", ".//p", {}, "p1,p2,p3,p4"},
    {"doc", "body", ".//mblock", {}, "m1,m2,m3,m4"},
    {"doc", "u1", "./mlink[@cursor]|./MathLink[@cursor]", {}, ""},
    {"doc", "body", "./p[(@style='ページ番号')||(@style='PageNumber')]", {}, "p2"},
    {"doc", "body", "./p|./page", {}, "p1,p2,p3"},
    {"doc", "paper", "@mode", {}, ""},
    {"doc", "", "/OrvaneDocument/@version", {}, "@version"},
    {"doc", "body", ".//u", {}, "uu1,uu2"},
    {"doc", "u1", "./blink[@type='lsub']", {}, ""},
    {"doc", "u1", "./blink[@type='lsup']", {}, ""},
    {"doc", "u1", "./blink[@type='rsub']", {}, ""},
    {"doc", "u1", "./blink[@type='rsup']", {}, ""},
    {"doc", "u1", "./mlink[@type='rsub']", {}, ""},
    {"doc", "u1", "./mlink[@type='rsup']", {}, "l1"},
    {"doc", "m1", ".//munit", {}, "u1,u2,u2b,u3,u4"},
    {"math", "a1", "./melem[%d]", {"1"}, "e2"},
    {"math", "a1", "./melem[%d]", {"0"}, "e1"},
    {"math", "a1", "./melem/munit[text()='Tab']", {}, "mu1"},
    {"math", "a1", "./melem/munit", {}, "mu1,mu2"},
    {"math", "a1", "./melem", {}, "e1,e2"},
    {"doc", "t1", "./cell[@row=%d&&@col=%d]", {"0", "0"}, "cA"},
    {"doc", "body", ".//*[@text_style='not']", {}, ""},
    {"doc", "body", ".//char", {}, "c1,c2,c3"},
    {"doc", "body", ".//p/mblock", {}, "m1"},
    {"doc", "body", ".//read/mblock|.//read/pause", {}, "ps1"},
    {"doc", "m1", "./munit[@underline]|./marray[@underline]", {}, ""},
    {"doc", "m1", "./munit[@strike]|./marray[@strike]", {}, ""},
    {"doc", "body", ".//*[@curpos>0]", {}, ""},
    {"doc", "body", ".//*[@text_style]", {}, ""},
    {"doc", "body", ".//read", {}, "rd1"},
    {"doc", "p3", "./read[0<@sub_read_block]", {}, "rd1"},
    {"doc", "p3", "./read", {}, "rd1"},
    {"doc", "body", ".//pause", {}, "ps1"},
    {"doc", "body", ".//read[.//span[@sub_read_block]/read]", {}, ""},
    {"doc", "body", ".//munit[text()=','||text()='.']", {}, "u4"},
    {"doc", "body", ".//mblock[@type='chemical']//munit/mlink[(@type='rsup')||(@type='rsub')]/munit[(@category='binary operator')&&((text()='+')||(text()='plus')||(text()='minus'))]", {}, ""},
    {"doc", "body", ".//mblock[@type='chemical']//munit[@category='roman']", {}, "u1,u2b"},
    {"doc", "body", ".//munit[(@category='numeric')&&(./mlink[@type='rsup']/munit[text()='circ'])]", {}, ""},
    {"doc", "body", ".//munit[(@category='roman')&&(@italic=1)&&(@uniform_position=1)]/mlink[(@type='rsup')&&(munit/@category='parenthesis')&&(munit/@type='simple')&&(munit/@category='roman')&&(munit/@italic='1')]", {}, "l1"},
    {"doc", "body", ".//munit[(not(@category)||(@category!='roman'&&@category!='numeric')||(@category='roman'&&@uniform_count=1))&&(./mlink[@type='rsup'])]", {}, ""},
    {"doc", "m1", "./munit[@category='numeric']", {}, ""},
    {"doc", "body", ".//munit[@entity=1&&text()='frac']", {}, "u3"},
    {"doc", "u1", "./mlink/munit[@category='binary operator']", {}, ""},
    {"doc", "u1", "./mlink/munit[@entity=1&&text()='frac']", {}, ""},
    {"doc", "body", ".//munit[(@category='parenthesis')&&(@entity_text='vert'||@entity_text='Vert')]", {}, ""},
    {"doc", "body", ".//mblock[@text_style='not']", {}, ""},
    {"doc", "", "/OrvaneDocument/body//img", {}, "img1"},
    {"doc", "", "/OrvaneDocument[@version]", {}, "OrvaneDocument"},
    {"doc", "", "//p[img]", {}, "p1"},
    {"doc", "body", ".//table", {}, "t1"},
    {"doc", "t1", "./cell[@col=%d&&@row=%d]", {"0", "1"}, "cB"},
    {"doc", "body", ".//span", {}, "s1"},
    {"doc", "t1", "./cell[(@row='%d')&&(@col='%d')]", {"1", "0"}, "cB"},
    {"doc", "", "//ruby[./rb/mblock]", {}, "r1"},
    {"doc", "", "//mblock[ruby]", {}, ""},
    {"doc", "", "//span[(@yomi) and (u)]", {}, "s1"},
    {"doc", "", "//box[mblock]", {}, "b1"},
    {"doc", "", "//box[@style='yoko']/sup|//box[@style='yoko']/sub", {}, ""},
    {"doc", "", "/OrvaneDocument/body//u", {}, "uu1,uu2"},
    {"doc", "s1", ".//*", {}, "uu1,uu2"},
    {"doc", "", "//span[@type='html']", {}, ""},
    {"doc", "p3", "span[@type='html']", {}, ""},
    {"doc", "body", ".//mlink[@blink_clone]", {}, ""},
    {"doc", "u1", "./mlink[@type='rsup']/munit[(text()='prime')||(text()='doubleprime')||(text()='tripleprime')]", {}, ""},
    {"doc", "m1", "./munit/@uniform_text", {}, "@uniform_text"},
    {"doc", "u1", "mlink[@type='%s']", {"rsup"}, "l1"},
    {"doc", "m1", "@type", {}, "@type"},
    {"doc", "body", ".//box[(@style='yoko') or (@style='yokobox')]", {}, "b1"},
    {"doc", "body", ".//s//s", {}, ""},
    {"doc", "body", ".//u//u", {}, "uu2"},
    {"doc", "body", ".//box[u/mblock]", {}, ""},
    {"doc", "body", ".//box[mblock]", {}, "b1"},
    {"doc", "body", ".//char[text()='HalfSpace']", {}, "c1,c2"},
    {"doc", "paper", "./@bold", {}, ""},
    {"doc", "paper", "./@fontsize", {}, "@fontsize"},
    {"doc", "paper", "./@italic", {}, ""},
    {"doc", "paper", "./@margin", {}, "@margin"},
    {"doc", "paper", "./@oriantation", {}, ""},
    {"doc", "paper", "./@pagenumber", {}, ""},
    {"doc", "paper", "./@split", {}, ""},
    {"doc", "paper", "./@fontface", {}, ""},
    {"doc", "body", ".//ruby[@type='yomi'||@type='yomy']", {}, "r1"},
    {"doc", "r1", "./rb", {}, "rb"},
    {"doc", "r1", "./rt", {}, ""},
    {"doc", "", "//body", {}, "body"},
    {"doc", "body", ".//*[@curpos]", {}, ""},
    {"doc", "u1", "mlink[(@type='lsup')||(@type='lsub')]", {}, ""},
    {"doc", "u1", "mlink[(@type='rsup')||(@type='rsub')]", {}, "l1"},
    {"doc", "", "//comment()", {}, "#comment"},
    {"doc", "body", ".//MathBlock|.//mblock", {}, "m1,m2,m3,m4"},
    {"doc", "body", ".//mblock//mblock", {}, "m4"},
    {"doc", "p3", "./MathUnit|./MathArray|./tex|./box/MathUnit|./ruby|./span", {}, "s1,r1"},
    {"doc", "p3", "./munit|./marray|./tex|./box|./ruby|./span|./pause", {}, "s1,r1"},
    {"doc", "p3", "./box/MathUnit", {}, ""},
    {"doc", "u1", "./mlink", {}, "l1"},
    {"doc", "u1", "./text()", {}, "'x'"},
    {"doc", "l1", "./mblock/munit|./munit", {}, "u2,u2b"},
    {"doc", "m1", "./munit/mlink", {}, "l1"},
    {"doc", "p1", "./img", {}, "img1"},
    {"doc", "p1", "./layer", {}, ""},
    // Markup reading and writing, resources and settings
    {"extra", "", "/ExtraEntity/command[@name='frac']/MathUnit/MathLink/@type", {}, "@type,@type"},
    {"doc", "m1", "./munit/mlink|.//marray", {}, "l1"},
    {"math", "", "./munit/mlink|.//marray", {}, "a1"},
    {"section", "sc0", "./contents/p[(@style='タイトル')||(@style='Title')]", {}, "sp1"},
    {"doc", "body", ".//mlink[(@type!='rsup')&&(@type!='rrsup')&&(@type!='rsub')&&(@type!='rrsub')]", {}, ""},
    {"doc", "m1", "./munit[((mlink/@type='rsup')||(mlink/@type='rrsup'))&&((mlink/@type='rsub')||(mlink/@type='rrsub'))]", {}, ""},
    {"math", "a1", ".//melem|.//mlink//mlink", {}, "e1,e2"},
    {"doc", "body", ".//munit[@entity||@style]", {}, "u3"},
    {"resource", "", "//dialog[@id='%s']", {"Find And Replace"}, "Find And Replace"},
    {"resource", "Find And Replace", "./item[@id='%s']", {"FindCaption1"}, "FindCaption1"},
    {"resource", "", "//message[@id='%s']/text()", {"M1"}, "'Hello'"},
    {"resource", "Find And Replace", "./item[@id='%s']/text()", {"FindCaption1"}, "'Find'"},
    {"resource", "", "//menu[@id='%s']", {"5"}, "5"},
    {"resource", "Find And Replace", "./tips/comment()|./comment()", {}, "#comment"},
    {"resource", "Find And Replace", "./tips/text()", {}, "'tip'"},
    {"doc", "", "/OrvaneDocument/body/@fontface", {}, "@fontface"},
    {"doc", "", "//p", {}, "p1,p2,p3,p4"},
    {"doc", "body", ".//span[@voice]|.//read[@voice]", {}, "s1"},
    {"doc", "", "//body/p", {}, "p1,p2,p3"},
    {"math", "", ".//marray/@type|.//marray/@rightpar", {}, "@type,@rightpar"},
    {"math", "", ".//mlink/@type", {}, "@type"},
    {"math", "", ".//munit/@style", {}, ""},
    {"math", "", ".//munit/text()", {}, "'Tab','1'"},
    {"sound", "/root", "./sound_setting/param[@name='version']", {}, "pv"},
    {"sound", "/root", "./english/highlight", {}, "he"},
    {"sound", "/root", "./japanese/highlight", {}, "hj"},
    {"sound", "/root", "./math/highlight", {}, "hm"},
    {"sound", "/root", "./japanese/param[@name='mode']", {}, "pm"},
    {"sound", "/root/japanese", "./param[@name='mode']", {}, "pm"},
    {"sound", "/root/japanese", "./param[@name='name']", {}, ""},
    {"sound", "/root/japanese", "./param[@name='speed']", {}, ""},
    {"sound", "/root/japanese", "./param[@name='speech_mode']", {}, ""},
    {"sound", "/root/japanese", "param[@name='after']", {}, ""},
    {"sound", "/root/japanese", "param[@name='before']", {}, ""},
    {"doc", "body", ".//char[@ocrparam!='']", {}, "c2"},
    {"doc", "p3", ".//text()", {}, "'z'"},
    {"doc", "body", ".//char[not(@entity)]", {}, "c1,c2,c3"},
    {"doc", "body", ".//@read_text", {}, ""},
    {"doc", "body", ".//box|.//tex[text()!='HalfSpace']|.//b|.//i|.//u|.//s", {}, "uu1,uu2,b1"},
    {"doc", "", "//char[text()='HighlightSplit']", {}, ""},
    {"doc", "body", ".//span[@yomi]", {}, "s1"},
    {"doc", "t1", "./cell[@class='matharrayend']", {}, ""},
    {"doc", "t1", "./cell[p]", {}, "cA"},
    {"doc", "t1", "./cell[0<@row_num]", {}, ""},
    {"doc", "t1", "./cell[@row=%d&&./p/@empty=1]", {"0"}, ""},
    {"doc", "t1", "./cell[@row=%d]", {"1"}, "cB"},
    {"doc", "t1", "./cell[(@col=%d)&&(./p/@empty=1)]", {"0"}, ""},
    {"doc", "t1", "./cell[@col=%d]", {"0"}, "cA,cB"},
    {"doc", "t1", "./cell[(@ref_row)||(@ref_column)]", {}, ""},
    {"doc", "body", ".//box", {}, "b1"},
    {"doc", "body", ".//img[@alt||@title||@read_text]", {}, "img1"},
    {"doc", "body", "p[@empty=1]", {}, "p3"},
    {"doc", "body", ".//munit[@box_link_id='%s']", {"7"}, ""},
    {"doc", "u1", "blink[@box_link_id]", {}, ""},
    {"doc", "u1", "blink[not(@no_read)]", {}, ""},
    {"doc", "body", ".//mlink[@read_proc_temp]", {}, ""},
    {"math", "e1", "./munit[(text()='Tab')||(text()='cdots')||(text()='…')||(text()='・')]", {}, "mu1"},
    {"doc", "body", ".//munit", {}, "u1,u2,u2b,u3,u4"},
    {"extra", "", "//MathUnit[@entity != '']|//p[@entity != '']", {}, "mu"},
    {"extra", "/ExtraEntity", "Item[@name = '%s']", {"&#x5C;"}, ""},
    {"extra", "cf", "./MathUnit/@entity2", {}, "@entity2"},
    {"extra", "", "/ExtraEntity/command[@type='unit']", {}, "cf"},
    {"menulist", "", "/menulist//*[@type='unit']", {}, "mi"},
    {"menulist", "/menulist", "./group[@name='%s']", {"G"}, "g1"},
    // Frame, commands and dialogs
    {"extra", "", "/ExtraEntity/command[@name='%s'&&@hissan='1']", {"frac"}, "cf"},
    {"combo", "", "/ComboData/Item[@name='%s'&&@caption!='']", {"A"}, "ci1"},
    {"doc", "body", ".//ruby", {}, "r1"},
    {"doc", "body", ".//img|.//layer", {}, "img1"},
    {"doc", "body", "./p[@style='テキスト'||@style='text']", {}, "p3"},
    {"doc", "body", ".//span[(@silent='1') && not(text()='　')]", {}, "s1"},
    {"doc", "body", ".//span[(@silent='1') && (text()='　')]", {}, ""},
    {"doc", "body", ".//tex/char[( not(@pause) || not(@pause='long') ) && text()='HalfSpace']", {}, ""},
    {"doc", "body", ".//mblock//tex/char[@pause='long' && text()='HalfSpace']", {}, ""},
    {"doc", "body", ".//span[(@class='phrase')||(@voice)]", {}, "s1"},
    {"doc", "body", ".//b", {}, ""},
    {"doc", "body", ".//i", {}, ""},
    {"doc", "body", ".//s", {}, ""},
    {"doc", "body", ".//span[@class='phrase']", {}, ""},
    {"doc", "body", ".//char[text()='HighlightCombine']", {}, ""},
    {"doc", "body", ".//char[text()='HighlightSplit']", {}, ""},
    {"doc", "body", ".//p[@%s]", {"style"}, "p1,p2,p3"},
    {"extra", "", "//command[@name='%s']", {"frac"}, "cf"},
    {"extra", "", "//command[@name='%s']/@caption", {"frac"}, "@caption"},
    {"math", "", ".//marray", {}, "a1"},
    {"doc", "", "//char[not(text())]", {}, "c3"},
    {"doc", "", "/OrvaneDocument/head/paper[@margin='0,0,0,0']", {}, "paper"},
    {"doc", "", "/OrvaneDocument/body/p[@style='pagetitle']", {}, ""},
    {"doc", "", "//p/MathBlock//box/MathBlock|//p/mblock//box/mblock", {}, ""},
    {"doc", "", "//char/@ocrparam|//munit/@ocrparam", {}, "@ocrparam"},
    {"doc", "body", "./p//char[not(@style)]", {}, "c1,c2,c3"},
    {"doc", "", "//body//mblock//mblock", {}, "m4"},
    {"doc", "", "//body//mblock[.//mblock]", {}, "m3"},
    {"doc", "", "//p//img", {}, "img1"},
    {"doc", "", "//head", {}, "head"},
    // Tables, HTML and the program
    {"html", "ht", "./tr/td[%d]", {"1"}, "td01"},
    {"html", "ht", "./tr[%d]", {"1"}, "tr1"},
    {"html", "tr0", "./td[%d]", {"0"}, "td00"},
    {"html", "ht", "./tr[%d]/td[%d]", {"1", "0"}, "td10"},
    {"doc", "t1", "./cell[@row='%d'][@col='%d']/p", {"0", "0"}, "p4"},
    {"doc", "t1", "./cell[(@row=%d)&&(@col=%d)]", {"0", "0"}, "cA"},
    {"html", "ht", ".//td[(@row=%d)&&(@col=%d)]", {"1", "0"}, "td10"},
    {"doc", "p2", "char[(@pause='long') and (text()='HalfSpace')]", {}, "c2"},
    {"resource", "", "/resource/menu[@name=%d||@id=%d]", {"7", "0"}, "5"},
    {"extra", "", "/ExtraEntity/command[@entity='%s'&&@style='%s']", {"e", "s"}, "cf"},
    {"doc", "", "//*[@voice]", {}, "s1"},
    {"resource", "", "//item[@id=%d]/@caption", {"9"}, "@caption"},
    {"resource", "", "//item[@id=%d]", {"9"}, "9"},
    {"resource", "", "//*[@id=%d]/@caption", {"9"}, "@caption"},
    {"extra", "", "/ExtraEntity/command[@name='%s']", {"sin"}, "cs"},
    {"extra", "", "./ExtraEntity/command[(@name='%s') and not(@tex)]", {"frac"}, "cf"},
    {"extra", "", "./ExtraEntity/command[(@name='%s') and not(@tex)]", {"sin"}, ""},
    {"extra", "cs", "@entity|@tex", {}, "@tex"},
    {"resource", "", "/resource/messages/message[@id='%s']", {"M1"}, "M1"},
    {"resource", "", "/resource/dialogs/dialog[@id='Find And Replace']/item[@id='FindCaption1']/text()", {}, "'Find'"},
    {"replace", "", "/replace/item[@id=%d]", {"3"}, "3"},
    {"section", "", "/OrvaneDocument/body/section[%d]", {"1"}, "sc1"},
    {"doc", "", "//body/p/*|//body/p/text()", {}, "img1,m1,c1,c2,c3,s1,r1,rd1"},
    {"section", "", "//body/text()|//section/text()|//contents/text()", {}, "'text','tail'"},
    {"section", "", "//body|//section|//contents|//contents/p", {}, "body,sc0,ct,sp1,sc1"},
    {"section", "", "//section", {}, "sc0,sc1"},
    {"section", "", ".//body", {}, "body"},
    {"section", "sc0", "./contents//a[@id]", {}, "an"},
    {"section", "", "//OrvaneDocument/body//section[@active_section]", {}, "sc0"},
    {"doc", "body", ".//tex", {}, ""},
    {"doc", "", "//i|//b", {}, ""},
    {"doc", "", "/OrvaneDocument/body//img[(@width)&&(@height)]", {}, "img1"},
    {"doc", "", "/OrvaneDocument/body//mblock", {}, "m1,m2,m3,m4"},
    {"html", "ht", "./tr[@row='%d']/td[@col='%d']", {"0", "1"}, "td01"},
    {"html", "ht", "row[@pos=%d]", {"0"}, ""},
    {"html", "ht", "./tr/td[@disable=1]", {}, "td01"},
};
// clang-format on

std::string format(const char* pattern, const std::vector<std::string>& args) {
    // Works by plain text replacement, without printf: "./cell[@row=%d&&@col=%d]" with "0" and "0"
    // becomes "./cell[@row=0&&@col=0]". A placeholder may stand for any piece of the pattern, even
    // a name, as in ".//p[@%s]" with "style".
    std::string out;
    // Counts the values used so far. Values left over at the end are ignored without a word, so a
    // row with too many of them is not reported.
    size_t next = 0;
    for (const char* p = pattern; *p; ++p) {
        // Looking one character ahead stays within the string, because p[0] is not the terminator
        // here and p[1] is at worst the terminator itself. A percent sign at the very end
        // therefore falls through to the plain copy.
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
            // %d and %s are treated alike and the value goes in unchanged, with no quoting or
            // check that it is a number; quotes have to be in the pattern. So "&#x5C;" stays six
            // characters and does not match the Item whose name is a single backslash, which is
            // why that row expects nothing. With too few values at() throws.
            out += args.at(next++);
            // Steps onto the letter; the loop's own increment then passes it. The inserted value
            // is not scanned again, so a percent sign inside it would stay as it is.
            ++p;
        } else {
            // Copies byte by byte, which leaves the Japanese text in the patterns intact: no byte
            // of a multi-byte UTF-8 character equals the percent sign.
            out += *p;
        }
    }
    return out;
}

// Writes the nodes in the order the list has them, without sorting or dropping repeats, so the
// comparison also tests the engine's document order and its merging of unions. In the section
// fixture "//body|//section|//contents|//contents/p" must give "body,sc0,ct,sp1,sc1": the second
// section comes last although its branch is the second one.
std::string render(const NodeList& nodes) {
    std::string out;
    for (const Node& n : nodes) {
        // An empty result so far stands for "no node yet". This holds as long as each node adds at
        // least one character, so ids in the fixtures should not be empty.
        if (!out.empty()) out += ",";
        switch (n.nodeType()) {
        // Only the name is written, neither the value nor the owning element. Two MathLink types
        // therefore read "@type,@type", and a row of this kind checks how many attributes are
        // found and their names.
        case NodeType::Attribute: out += "@" + xmltest::u8(n.nodeName()); break;
        // The quotes keep a text node apart from an element whose id happens to be the same word.
        // The value is written in full, white space included.
        case NodeType::Text: out += "'" + xmltest::u8(n.nodeValue()) + "'"; break;
        // The content is left out, so a row can tell that a comment was selected but not which
        // one.
        case NodeType::Comment: out += "#comment"; break;
        // Takes elements and every other kind of node. The id comes first because names repeat;
        // the name serves for elements without one, such as rb or head. Ids have to be unique
        // within a fixture for the expected text to point at one element.
        default: out += xmltest::u8(n.hasAttribute("id") ? n.getAttribute("id") : n.nodeName());
        }
    }
    // For an empty list this is the empty string, which is what rows expecting no nodes compare
    // with.
    return out;
}

}  // namespace

// All rows run in one test. A wrong result or a rejected pattern is recorded and the loop goes on,
// so one run lists all such rows; a starting node that cannot be found, or an unknown fixture
// name, ends the run at that row.
TEST(PatternTable, EveryPatternSelectsTheWorkedOutNodes) {
    // Each fixture is parsed once and its document serves all rows that name it. The rows only
    // select and never change a tree, so their order has no influence on the results; a row that
    // modified a document would break that.
    std::map<std::string, Document> docs;
    for (const auto& [name, text] : kFixtures) docs.emplace(name, xmltest::parsed(text));
    for (const Row& row : kRows) {
        const Document& doc = docs.at(row.fixture);
        // Copied into a std::string so that emptiness and the first character can be tested;
        // comparing the const char* itself would compare addresses.
        std::string ctxName = row.context;
        // Chooses the starting node in three ways. Empty gives the document node, above the root
        // element, so "./ExtraEntity/command" works from there. A leading slash runs the text as a
        // pattern. Anything else is looked up as an id anywhere in the document, with quoteLiteral
        // turning it into a string literal: "t1" leads to the table element. This lookup uses the
        // engine under test as well, so a fault in attribute predicates would show up here first.
        Node context = ctxName.empty()      ? doc.asNode()
                       : ctxName[0] == '/' ? doc.selectSingleNode(ctxName)
                                            : doc.selectSingleNode("//*[@id=" + quoteLiteral(ctxName) + "]");
        // A fatal check, unlike the ones below: it leaves the test at once. A misspelt id is thus
        // reported as a missing starting node and not as a wrong result of the pattern.
        ASSERT_FALSE(context.isNull()) << row.context;
        // Stands outside the try block, which catches only DomError in any case. A row with fewer
        // values than placeholders therefore ends the test with the exception from at().
        std::string pattern = format(row.pattern, row.args);
        // The try block is inside the loop so that a pattern the engine rejects costs only its own
        // row. It matters most for rows expecting nothing, where an unsupported construct must not
        // pass for an empty selection.
        try {
            // The expected value is a const char*, but the other side is a std::string, so the
            // contents are compared. On failure the message adds the pattern as written in the
            // table, with its placeholders still in place.
            EXPECT_EQ(row.expected, render(context.selectNodes(pattern))) << row.pattern;
            // The single-node search may stop early and so take another path than the full one; it
            // is checked against the list selected next, from the same starting node and with the
            // same pattern.
            Node first = context.selectSingleNode(pattern);
            NodeList all = context.selectNodes(pattern);
            // The first node of the list must be the very node the single search returned, or a
            // null node when the list is empty. Handles are compared here, not rendered text, so
            // returning the second of two attributes both written "@type" would be noticed.
            EXPECT_EQ(all.length() ? all.item(0) : Node(), first) << row.pattern;
        } catch (const DomError& e) {
            // Records the failure without leaving the test, with the table's pattern and the
            // engine's own message, and the loop continues with the next row.
            ADD_FAILURE() << row.pattern << ": " << e.what();
        }
    }
}
