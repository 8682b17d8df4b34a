/*
 * Turns a parser error code into a short phrase in Japanese or English and builds the notice
 * around it. DescribeParseProblem picks the phrase, first by ranges of codes and then from a
 * table, with a general phrase for the rest. ParseErrorNotice puts the file name, the position and
 * that phrase into fixed patterns. Both expect an error that really happened: code 0 would get the
 * general phrase too.
 */
#include "platform/xml/ParseErrorText.h"

#include <libxml/xmlerror.h>

#include <initializer_list>

namespace xml {

namespace {

struct Words {
  std::u16string_view japanese;
  std::u16string_view english;
  std::u16string_view In(bool inJapanese) const { return inJapanese ? japanese : english; }
};

// The parser's error codes by what a user can do about them.
struct Problem {
  // The list merely points at its numbers. They live as long as kProblems because the table is
  // initialised in place; a list assigned later from braces would dangle after that statement.
  std::initializer_list<int> codes;
  Words words;
};

// Searched from the top, and the first row holding the code wins. Phrases carry no full stop, and
// English ones start in lower case, because ParseErrorNotice adds both where needed.
const Problem kProblems[] = {
    {{XML_ERR_DOCUMENT_EMPTY}, {u"文書が空です", u"the document is empty"}},
    // Content that cannot begin an XML document: a picture, a program, any other kind of file.
    {{XML_ERR_DOCUMENT_START},
     {u"このエディターの文書ではありません(XML の文書ではないファイルです)",
      u"it is not a document of this editor (the file holds no XML)"}},
    {{XML_ERR_DOCUMENT_END, XML_ERR_EXTRA_CONTENT},
     {u"文書の終わりの後に余分な内容があります", u"there is more text after the end of the document"}},
    {{XML_ERR_TAG_NAME_MISMATCH}, {u"終了タグが開始タグと対応していません", u"an end tag does not match its start tag"}},
    {{XML_ERR_TAG_NOT_FINISHED, XML_ERR_NOT_WELL_BALANCED},
     {u"閉じられていない要素があります", u"an element is not closed"}},
    {{XML_ERR_ATTRIBUTE_REDEFINED}, {u"同じ属性が2回書かれています", u"an attribute is given twice"}},
    {{XML_ERR_LT_IN_ATTRIBUTE, XML_ERR_ATTRIBUTE_NOT_STARTED, XML_ERR_ATTRIBUTE_NOT_FINISHED,
      XML_ERR_ATTRIBUTE_WITHOUT_VALUE, XML_ERR_STRING_NOT_CLOSED},
     {u"属性の書き方に誤りがあります", u"an attribute is written incorrectly"}},
    {{XML_ERR_ENTITYREF_SEMICOL_MISSING, XML_ERR_UNDECLARED_ENTITY, XML_WAR_UNDECLARED_ENTITY},
     {u"定義されていない文字の参照(&...;)があります", u"a character reference (&...;) is unknown or incomplete"}},
    {{XML_ERR_INVALID_CHARREF, XML_ERR_INVALID_CHAR, XML_ERR_INVALID_ENCODING, XML_ERR_UNKNOWN_ENCODING,
      XML_ERR_UNSUPPORTED_ENCODING},
     {u"使えない文字があるか、文字コードが正しくありません", u"a character is not allowed or the text encoding is wrong"}},
    {{XML_ERR_COMMENT_NOT_FINISHED, XML_ERR_CDATA_NOT_FINISHED},
     {u"コメントかCDATAが閉じられていません", u"a comment or CDATA section is not closed"}},
    {{XML_ERR_NAME_REQUIRED, XML_ERR_LT_REQUIRED, XML_ERR_GT_REQUIRED, XML_ERR_LTSLASH_REQUIRED,
      XML_ERR_RESERVED_XML_NAME, XML_ERR_PCDATA_REQUIRED},
     {u"タグの書き方に誤りがあります", u"a tag is written incorrectly"}},
    {{XML_NS_ERR_UNDEFINED_NAMESPACE}, {u"宣言されていない名前空間があります", u"a namespace prefix is not declared"}},
};
constexpr Words kUnreadable = {u"ファイルを読み込めません", u"the file cannot be read"};
constexpr Words kFolder = {u"これはフォルダーです。開けるのはファイルだけです", u"it is a folder, not a file"};
constexpr Words kOtherProblem = {u"XMLの書き方に誤りがあります", u"the XML is not written correctly"};

constexpr Words kCannotOpen = {u"文書「%s」を開けません。", u"The document \"%s\" cannot be opened."};
constexpr Words kPosition = {u"%l行目 %c文字目: ", u"Line %l, column %c: "};
constexpr Words kEnd = {u"。", u"."};

std::u16string Number(long n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Fills the first mark only and does not scan the inserted value, so a file name that contains %s
// stays as it is.
std::u16string Replace(std::u16string_view pattern, std::u16string_view mark, std::u16string_view value) {
  std::u16string out(pattern);
  if (const std::size_t at = out.find(mark); at != std::u16string::npos) out.replace(at, mark.size(), value);
  return out;
}

}  // namespace

std::u16string DescribeParseProblem(const ParseError& error, bool japanese) {
  const long code = error.errorCode;
  // This code lies inside the I/O range tested next, so it has to be tested first or a folder
  // would be reported as an unreadable file.
  if (code == XML_IO_EISDIR) return std::u16string(kFolder.In(japanese));
  if (code >= XML_IO_UNKNOWN && code < XML_XINCLUDE_RECURSION) return std::u16string(kUnreadable.In(japanese));
  for (const Problem& problem : kProblems) {
    for (const int known : problem.codes) {
      if (known == code) return std::u16string(problem.words.In(japanese));
    }
  }
  return std::u16string(kOtherProblem.In(japanese));
}

std::u16string ParseErrorNotice(std::u16string_view fileName, const ParseError& error, bool japanese) {
  std::u16string notice = Replace(kCannotOpen.In(japanese), u"%s", fileName);
  notice += u'\n';
  if (error.line > 0) {
    notice += Replace(Replace(kPosition.In(japanese), u"%l", Number(error.line)), u"%c",
                      Number(error.linepos > 0 ? error.linepos : 1));
  }
  // After a position the phrase continues the sentence behind the colon and keeps its small
  // letter; without one, "it is a folder, not a file" becomes "It is a folder, not a file".
  std::u16string problem = DescribeParseProblem(error, japanese);
  // A sentence of its own: an English one begins with a capital.
  if (!japanese && !problem.empty() && problem.front() >= u'a' && problem.front() <= u'z' && error.line <= 0)
    problem.front() = static_cast<char16_t>(problem.front() - u'a' + u'A');
  notice += problem;
  notice += kEnd.In(japanese);
  return notice;
}

}  // namespace xml
