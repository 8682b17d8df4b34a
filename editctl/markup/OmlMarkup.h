// The OML vocabulary: every element, attribute and fixed value of the document markup,
// the version texts and codes (OmlVersion.h, included here), and the two element-name
// forms.
//
// Every reader and writer of the library speaks this one vocabulary; what a reader
// makes of an element, or what a writer puts out, lives with that reader or writer.
// Map of a document (plain form; the sectioned form keeps `section` elements in body):
//
//   <?xml ...?> [DOCTYPE, 2.4 only] <!--... Version 2.x ...-->
//   OrvaneDocument @version
//     head   title printer port paper [texsetting sound_settings ...: kept as they are]
//     body   @fontsize @fontface   (p | page)*
//       p    text, char tex i b u s sup sub br box ruby span a yomi pause img layer
//            table, mblock (2.5+) / MathBlock (2.4)
//         mblock   (munit | marray | tex | box)*
//           munit  symbol text, then mlink*          marray  melem*, then mlink*
//           melem  one row of math elements          mlink   the script's elements
//     sheets, style   kept untouched
//
// Name forms: version code 240 writes the long math names, upper-case link types and
// entity references; 250 and 260 the short names, lower-case link types, `entity`="1"
// and `char`. Readers accept both forms unless their own rules say otherwise. Element
// names compare exactly; link types, box styles, "long" pause pieces and the
// "ruby_level_" prefix compare without regard to case.
//
// Page breaks: a `page` element after a `p` puts a page break after that paragraph.
// A `page` met before the first `p` is kept as an empty first line followed by a page
// break, by the body reader and the document loader alike, so that reading and writing
// back never drops a break (the document keeps its content on the page it started on).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "editctl/base/OmlVersion.h"
#include "platform/xml/Node.h"

namespace oml {

// ---- Document level -------------------------------------------------------------------

inline constexpr std::u16string_view kOrvaneDocument = u"OrvaneDocument";
inline constexpr std::u16string_view kHead = u"head";
inline constexpr std::u16string_view kBody = u"body";
inline constexpr std::u16string_view kSection = u"section";  // sectioned form only
inline constexpr std::u16string_view kSheets = u"sheets";    // page images; kept untouched
inline constexpr std::u16string_view kSheet = u"sheet";
inline constexpr std::u16string_view kStyleSheet = u"style";  // its comment child is a CSS text
inline constexpr std::u16string_view kTitle = u"title";
inline constexpr std::u16string_view kPrinter = u"printer";
inline constexpr std::u16string_view kPort = u"port";
inline constexpr std::u16string_view kPaper = u"paper";
inline constexpr std::u16string_view kTexSetting = u"texsetting";  // the host's; kept
inline constexpr std::u16string_view kPreamble = u"preamble";
inline constexpr std::u16string_view kSoundSettings = u"sound_settings";  // the speech library's
// A page break. After a `p` it ends that paragraph's page; before the first `p` it is
// kept as an empty first line with a page break (see the head of this file).
inline constexpr std::u16string_view kPage = u"page";
inline constexpr std::u16string_view kParagraph = u"p";

inline constexpr std::u16string_view kAttrFontSize = u"fontsize";  // title: level - 2; body: "%dpt"; p: step
inline constexpr std::u16string_view kAttrFontFace = u"fontface";
inline constexpr std::u16string_view kAttrItalic = u"italic";
inline constexpr std::u16string_view kAttrBold = u"bold";
inline constexpr std::u16string_view kAttrUnderline = u"underline";
inline constexpr std::u16string_view kAttrStrike = u"strike";
inline constexpr std::u16string_view kAttrOrientation = u"oriantation";  // spelt so in the format
inline constexpr std::u16string_view kAttrSplit = u"split";
inline constexpr std::u16string_view kAttrPageNumber = u"pagenumber";
inline constexpr std::u16string_view kAttrMargin = u"margin";  // "%d,%d,%d,%d" left, top, right, bottom mm
inline constexpr std::u16string_view kAttrStyle = u"style";

// Values of head/paper. Paper `oriantation`: "horz" is landscape, anything else portrait.
inline constexpr std::array<std::u16string_view, 4> kPaperNames{u"A4", u"B4", u"B5", u"A5"};
inline constexpr std::u16string_view kLandscape = u"horz";
inline constexpr std::u16string_view kPortrait = u"vert";  // as the 2.4 declaration names it
inline constexpr std::u16string_view kSplitOn = u"on";     // "1" reads as on too
inline constexpr std::u16string_view kSplitReverse = u"reverse";
inline constexpr std::u16string_view kDefaultMargins = u"15,15,15,20";

// ---- Paragraph attributes -------------------------------------------------------------

inline constexpr std::u16string_view kAttrAlign = u"align";  // "center", "right"; absent: left
inline constexpr std::u16string_view kAttrPageMark = u"page";  // "1": reading markup only
inline constexpr std::u16string_view kAttrReturnCodePosition = u"return_code_position";
inline constexpr std::u16string_view kAttrGroupStyle = u"groupstyle";  // "key:value;" pairs
inline constexpr std::u16string_view kAttrReadMode = u"read_mode";      // "0", "1", "2"
inline constexpr std::array<std::u16string_view, 4> kMarginMarkAttributes{u"sumiji", u"nabcc", u"braille",
                                                                          u"braille_modified"};
inline constexpr std::u16string_view kAttrStyleTmpReturn = u"style_tmp_return";
inline constexpr std::u16string_view kAttrLineEnd = u"lineend";  // "newline", "innerright"

inline constexpr std::u16string_view kAlignCenter = u"center";
inline constexpr std::u16string_view kAlignRight = u"right";

// Line styles named by `style` of a `p`. Numbers 1..10 are built in; the style tag
// file's line tags follow from kFirstLineTagStyle; other names become undefined tags.
struct NamedStyle {
  std::u16string_view name;
  int number;
};
inline constexpr std::array<NamedStyle, 10> kBuiltInLineStyles{{
    {u"section", 1},
    {u"subsection", 2},
    {u"subsubsection", 3},
    {u"pagetitle", 4},
    {u"ExGroupStart", 5},
    {u"ExGroupItem", 6},
    {u"ExGroupEnd", 7},
    {u"ExListStart", 8},
    {u"ExListItem", 9},
    {u"ExListEnd", 10},
}};
inline constexpr int kFirstLineTagStyle = 12;
// The page-number and title lines, with the names read as them (the first is written).
inline constexpr std::array<std::u16string_view, 2> kPageNumberStyleNames{u"ページ番号", u"PageNumber"};
inline constexpr std::array<std::u16string_view, 3> kTitleStyleNames{u"タイトル", u"Title", u"DocTitle"};
// On the first or last paragraph of a fragment that cuts a tagged group.
inline constexpr std::u16string_view kStyleBeginPrefix = u"begin.";
inline constexpr std::u16string_view kStyleEndPrefix = u"end.";

// ---- Inline content -------------------------------------------------------------------

inline constexpr std::u16string_view kChar = u"char";
inline constexpr std::u16string_view kTex = u"tex";
inline constexpr std::u16string_view kItalicRun = u"i";
inline constexpr std::u16string_view kBoldRun = u"b";
inline constexpr std::u16string_view kUnderlineRun = u"u";
inline constexpr std::u16string_view kStrikeRun = u"s";
inline constexpr std::u16string_view kSup = u"sup";
inline constexpr std::u16string_view kSub = u"sub";
inline constexpr std::u16string_view kBr = u"br";
inline constexpr std::u16string_view kBox = u"box";
inline constexpr std::u16string_view kBoxLink = u"blink";
inline constexpr std::u16string_view kRuby = u"ruby";
inline constexpr std::u16string_view kRubyBase = u"rb";
inline constexpr std::u16string_view kRubyText = u"rt";
inline constexpr std::u16string_view kSpan = u"span";
inline constexpr std::u16string_view kAnchor = u"a";
inline constexpr std::u16string_view kYomi = u"yomi";
inline constexpr std::u16string_view kPause = u"pause";
inline constexpr std::u16string_view kImg = u"img";
inline constexpr std::u16string_view kLayer = u"layer";
inline constexpr std::u16string_view kTable = u"table";
inline constexpr std::u16string_view kTableCol = u"col";
inline constexpr std::u16string_view kTableRow = u"row";
inline constexpr std::u16string_view kTableCell = u"cell";
inline constexpr std::u16string_view kCaretLine = u"line";  // caret-line reading markup only
inline constexpr std::u16string_view kCaretMark = u"cursor";

inline constexpr std::u16string_view kAttrEntity = u"entity";  // "1": the text is a code-table name
inline constexpr std::u16string_view kAttrPause = u"pause";    // "short"/"long", with "HalfSpace"
inline constexpr std::u16string_view kAttrNoPause = u"nopause";  // "true", with "HighlightSplit"
inline constexpr std::u16string_view kAttrGraphemeCluster = u"grapheme_cluster";
inline constexpr std::u16string_view kAttrMode = u"mode";  // tex: "math"; mlink, blink: "2"
inline constexpr std::u16string_view kAttrType = u"type";
inline constexpr std::u16string_view kAttrTextStyle = u"text_style";
inline constexpr std::u16string_view kAttrNoRead = u"no_read";
inline constexpr std::u16string_view kAttrBoxLinkId = u"box_link_id";
inline constexpr std::u16string_view kAttrBlinkClone = u"blink_clone";
inline constexpr std::u16string_view kAttrClass = u"class";
inline constexpr std::u16string_view kAttrYomi = u"yomi";
inline constexpr std::u16string_view kAttrVoice = u"voice";
inline constexpr std::u16string_view kAttrSilent = u"silent";
inline constexpr std::u16string_view kAttrId = u"id";
inline constexpr std::u16string_view kAttrHref = u"href";
inline constexpr std::u16string_view kAttrLinkType = u"link_type";  // "URL", "Mail"
inline constexpr std::u16string_view kAttrAnchorSetting = u"anchor_setting";
inline constexpr std::u16string_view kAttrAccentControl = u"accent_control";
inline constexpr std::u16string_view kAttrLevel = u"level";
inline constexpr std::u16string_view kAttrSubReadBlock = u"sub_read_block";
inline constexpr std::u16string_view kAttrUseMarrayData = u"use_marray_data";

inline constexpr std::u16string_view kTexModeMath = u"math";
inline constexpr std::u16string_view kPauseShort = u"short";
inline constexpr std::u16string_view kPauseLong = u"long";  // any case
inline constexpr std::u16string_view kRubyLevelPrefix = u"ruby_level_";  // any case on reading
// A `ruby` of these types becomes a reading `span` on load.
inline constexpr std::array<std::u16string_view, 2> kRubyReadingTypes{u"yomi", u"yomy"};
inline constexpr std::u16string_view kNoRead = u"!NoRead";  // `yomi` value: do not read
inline constexpr std::u16string_view kSpanTypeHtml = u"html";
inline constexpr std::u16string_view kSpanTypeAnchor = u"anchor";  // written as `a`, without `type`
inline constexpr std::u16string_view kChemicalType = u"chemical";  // `type` of a formula block

// Texts of `char` (and entity names in 2.4) with a meaning of their own.
inline constexpr std::u16string_view kCharReturn = u"Return";  // ignored on reading
inline constexpr std::u16string_view kCharNewLine = u"NewLine";
inline constexpr std::u16string_view kCharHalfSpace = u"HalfSpace";  // a pause
inline constexpr std::u16string_view kCharHighlightSplit = u"HighlightSplit";
inline constexpr std::u16string_view kCharHighlightCombine = u"HighlightCombine";
inline constexpr std::u16string_view kCharSpace = u"Space";  // "nbsp" reads as this
inline constexpr std::u16string_view kCharNbsp = u"nbsp";
inline constexpr std::u16string_view kCharTab = u"Tab";
inline constexpr std::u16string_view kCharYen = u"yen";  // what a "\" of a text node reads as

// Box styles (`style` of `box`): absent is 1; names compare without regard to case;
// any other name is a word style (numbered from QLBOX_FIRSTWORD, kept by name).
inline constexpr int kDefaultBoxStyle = 1;
inline constexpr std::array<NamedStyle, 12> kBoxStyles{{
    {u"double", 2},
    {u"round", 3},
    {u"bround", 4},
    {u"shadow", 5},
    {u"circle", 6},
    {u"hide", 7},
    {u"yoko", 8},
    {u"yokobox", 9},
    {u"waka_remark", 10},
    {u"eqno", 11},
    {u"leqno", 12},
    {u"temporary", 13},
}};
// The built-in number of a box style name; 0 for a name that is not built in.
int BoxStyleNumber(std::u16string_view name);
// The name of a built-in box style 2..13; empty for 1 and for word styles.
std::u16string_view BoxStyleName(int number);

// ---- Mathematics ----------------------------------------------------------------------

enum class MathElement { Block, Unit, Array, Elem, Link };

struct MathElementNames {
  MathElement kind;
  std::u16string_view longName;   // version 2.4
  std::u16string_view shortName;  // 2.5 and later
};
inline constexpr std::array<MathElementNames, 5> kMathElementNames{{
    {MathElement::Block, u"MathBlock", u"mblock"},
    {MathElement::Unit, u"MathUnit", u"munit"},
    {MathElement::Array, u"MathArray", u"marray"},
    {MathElement::Elem, u"MathElem", u"melem"},
    {MathElement::Link, u"MathLink", u"mlink"},
}};

// The name a writer of `versionCode` uses.
std::u16string_view MathElementName(MathElement kind, int versionCode);
// The math element an element name stands for, in either form (compared exactly).
std::optional<MathElement> MathElementOf(std::u16string_view name);

inline constexpr std::u16string_view kAttrCursor = u"cursor";  // the reader's caret mark
inline constexpr std::u16string_view kAttrError = u"error";
inline constexpr std::u16string_view kAttrRightPar = u"rightpar";
inline constexpr std::u16string_view kAttrExHissan = u"exhissan";
inline constexpr std::u16string_view kAttrBaseline = u"baseline";

// `type` of an array. The delimiter types may also stand in `rightpar`.
inline constexpr std::array<std::u16string_view, 7> kArrayDelimiterTypes{
    u"parenthesis", u"curly", u"bracket", u"angle", u"vert", u"norm", u"empty"};
inline constexpr std::u16string_view kArrayEqnarray = u"eqnarray";          // numbered
inline constexpr std::u16string_view kArrayEqnarrayStar = u"eqnarray*";     // unnumbered
inline constexpr std::array<std::u16string_view, 4> kArrayCalculationTypes{u"plus", u"minus", u"times", u"div"};

// Link `type` values as written (first level; `mode` "2" marks the second level):
// lower case from 2.5 on, upper case under 240. Read without regard to case, where the
// names below are accepted as well.
inline constexpr std::array<std::u16string_view, 9> kLinkTypes{
    u"upper", u"under", u"lsub", u"lsup", u"rsub", u"rsup", u"array", u"span", u"void"};
inline constexpr std::array<std::u16string_view, 6> kLinkTypesReadOnly{u"nolink", u"horz",  u"llsub",
                                                                       u"llsup",  u"rrsub", u"rrsup"};
inline constexpr std::u16string_view kSecondLevelMode = u"2";

// ---- Caret and recognition marks (any element of the node writers) --------------------

inline constexpr std::u16string_view kAttrCurPos = u"curpos";  // "1" caret node, "2" before it
inline constexpr std::u16string_view kAttrPosition = u"position";  // "%d,%d" line, flat position
inline constexpr std::u16string_view kAttrLeftParPosition = u"leftpar_position";
inline constexpr std::u16string_view kAttrRightParPosition = u"rightpar_position";
inline constexpr std::u16string_view kAttrOcrParam = u"ocrparam";  // kept verbatim
inline constexpr std::u16string_view kOcrParamDummy = u"dummy";
inline constexpr std::u16string_view kAttrCost = u"cost";  // 1..255; not written when 0

}  // namespace oml
