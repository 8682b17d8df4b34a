// What a blind user hears: formulas and text typed into the editor, written as the edit
// control writes them for reading (reading mode 1) and handed to the speech library's
// reading export, which reads them with the read-setting files the product ships and
// speaks them through the recording screen-reader backend. The texts below are the words
// a mathematics teacher says, in Japanese and English, in the plain, detailed and smooth
// read modes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/text/Encoding.h"
#include "speech/MathReadMode.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"
#include "tests/speech/ShippedSpeechFixture.h"

namespace {

using shipped_speech::Heard;
using shipped_speech::kEnglish;
using shipped_speech::kJapanese;
using shipped_speech::kModes;
using shipped_speech::Language;

// Test bodies built with TEST_F are classes derived from this one, which is how they reach Hear
// and LastReadingText without qualification. The class keeps no state of its own: what a test sees
// is set by the suite-wide start below and by the calls the test makes before it listens.
class ShippedSpeech : public shipped_speech::ShippedSpeechFixture {
 protected:
  // GoogleTest calls this once, before the first test of the suite that is selected to run, not
  // before each test. The started speech library is therefore shared by the tests that follow, so
  // a test chooses its language itself before it reads anything. Being static, it has no test
  // object to work with, and it hides any function of the same name in the base class.
  static void SetUpTestSuite() { StartOn("shippedspeech"); }
};

}  // namespace

namespace {

// The numerator comes first and the denominator second, whatever order the language speaks them
// in: FRAC(U("2"), U("3")) is heard as "2 over 3" in English and as "3 ぶんの 2" in Japanese. Both
// arguments have to be string literals, or macros that expand to them, because the pieces are
// joined by literal concatenation. Arguments are expanded before they are inserted, so one FRAC
// can stand inside another, as the nested fraction entries do.
#define FRAC(upper, under) "<munit entity=\"1\">frac" L("upper", upper) L("under", under) "</munit>"
// Builds a root without an index. The cube root and nth root entries write the munit out in full
// because their index is an extra "lsup" line placed before "under". The radicand may be several
// literals in a row, as in ROOT(U("2") E("pi")), since without a top-level comma they still count
// as one argument. The unit closes right after the radicand, so a following sigma is outside the
// root and is heard after "end root".
#define ROOT(radicand) "<munit entity=\"1\">sqrt" L("under", radicand) "</munit>"
// Three separate units with nothing grouping them, so the construct around them has to say where
// they end. That is the point of using it beside single characters: a root of 2 is heard as
// "square root of 2", while a root of this sum is "square root of x plus 1 end root".
#define XPLUS1 U("x") U("+") U("1")
// The minus is an entity while the plus above is a typed character. Here it stands between two
// operands, which the detailed Japanese reading calls マイナス記号. The same entity as the sign of a
// number, as in x = -3, is expected as plain マイナス, so this sum and the negative number entry check
// two different readings of one entity.
#define XMINUS1 U("x") E("minus") U("1")
// The brackets are entities that stand as units of their own, with no element enclosing the
// argument. The reading modes differ on them: plain English says "f open paren x close paren",
// smooth English says "f open x close", and smooth Japanese shortens the closing word to とじ.
#define FX U("f") E("leftpar") U("x") E("rightpar")

// The formulas of school mathematics, one construct each.
const Heard kFormulas[] = {
    {"fraction",
     M(FRAC(U("2"), U("3"))),
     {"3 ぶんの 2", "分数、分母 さん 、分子 に 、分数終わり", "3 ぶんの 2"},
     {"2 over 3", "start fraction, two, over, three, end fraction,", "2 over 3"}},
    {"fraction of sums",
     M(FRAC(XPLUS1, XMINUS1)),
     {"分数 エックス マイナス 1 ぶんの エックス プラス 1 分数終わり",
      "分数、分母 小文字のエックス マイナス記号 いち 分母終わり、分子 小文字のエックス プラス記号 いち "
      "分子終わり、分数終わり",
      "分数、 エックス マイナス 1 ぶんの エックス プラス 1、"},
     {"fraction x plus 1 over x minus 1 end fraction",
      "start fraction, lowercase x plus one, over, lowercase x minus one, end fraction,",
      "the fraction with numerator x plus 1 and denominator x minus 1,"}},
    {"fraction in TeX's display style (\\dfrac)",
     M("<span displaystyle=\"true\">" FRAC(U("2"), U("3")) "</span>"),
     {"3 ぶんの 2", "分数、分母 さん 、分子 に 、分数終わり", "3 ぶんの 2"},
     {"2 over 3", "start fraction, two, over, three, end fraction,", "2 over 3"}},
    {"mixed number",
     M(U("2") FRAC(U("1"), U("3"))),
     {"2 と 3 ぶんの 1", "に と、分数、分母 さん 、分子 いち 、分数終わり", "2 と 3 ぶんの 1"},
     {"2 and 1 over 3", "two and, start fraction, one, over, three, end fraction,", "2 and 1 over 3"}},
    {"mixed number with a display-style fraction",
     M(U("2") "<span displaystyle=\"true\">" FRAC(U("1"), U("3")) "</span>"),
     {"2 と 3 ぶんの 1", "に と、分数、分母 さん 、分子 いち 、分数終わり", "2 と 3 ぶんの 1"},
     {"2 and 1 over 3", "two and, start fraction, one, over, three, end fraction,", "2 and 1 over 3"}},
    {"fraction in a fraction",
     M(FRAC(FRAC(U("1"), U("2")), U("3"))),
     {"分数 3 ぶんの 分数 2 ぶんの 1 分数終わり 分数終わり",
      "分数、分母 さん 分母終わり、分子 分数、分母 に 分母終わり、分子 いち 分子終わり、分数終わり "
      "分子終わり、分数終わり",
      "分数、3 ぶんの 分数 2 ぶんの 1 分数終わり 、"},
     {"fraction fraction 1 over 2 end fraction over 3 end fraction",
      "start fraction, start fraction, one, over, two, end fraction, over, three, end fraction,",
      "the fraction with numerator fraction 1 over 2 end fraction and denominator 3,"}},
    {"display-style fraction in a fraction",
     M(FRAC("<span displaystyle=\"true\">" FRAC(U("1"), U("2")) "</span>", U("3"))),
     {"分数 3 ぶんの 分数 2 ぶんの 1 分数終わり 分数終わり",
      "分数、分母 さん 分母終わり、分子 分数、分母 に 分母終わり、分子 いち 分子終わり、分数終わり "
      "分子終わり、分数終わり",
      "分数、3 ぶんの 分数 2 ぶんの 1 分数終わり 、"},
     {"fraction fraction 1 over 2 end fraction over 3 end fraction",
      "start fraction, start fraction, one, over, two, end fraction, over, three, end fraction,",
      "the fraction with numerator fraction 1 over 2 end fraction and denominator 3,"}},
    {"square root",
     M(ROOT(U("2"))),
     {"ルート 2", "根号開始、に 、根号終わり", "ルート 2"},
     {"square root of 2", "start root, two, end root", "the square root of 2"}},
    {"root of a sum",
     M(ROOT(XPLUS1)),
     {"ルート エックス プラス 1 ルート終わり", "根号開始、 小文字のエックス プラス記号 いち 、根号終わり",
      "ルート、 エックス プラス 1、"},
     {"square root of x plus 1 end root", "start root, lowercase x plus one, end root",
      "the square root of x plus 1, end root,"}},
    {"cube root",
     M("<munit entity=\"1\">sqrt" L("lsup", U("3")) L("under", U("8")) "</munit>"),
     {"3じょうこん 8", "累乗根開始、指数 さん 、根号の中 はち 、累乗根終わり", "3じょうこん 8"},
     {"cube root of 8", "start root, index three, radicand eight, end root", "the cube root of 8"}},
    {"nth root",
     M("<munit entity=\"1\">sqrt" L("lsup", U("n")) L("under", U("x")) "</munit>"),
     {"エヌ じょうこん エックス", "累乗根開始、指数 小文字のエヌ 、根号の中 小文字のエックス 、累乗根終わり",
      "エヌ じょうこん エックス"},
     {"nth root of x", "start root, index lowercase n, radicand lowercase x, end root", "the nth root of x"}},
    {"squares, cubes and powers",
     M("<munit>x" L("rsup", U("2")) "</munit>" U("+") "<munit>y" L("rsup", U("3")) "</munit>" U("+") "<munit>z" L(
         "rsup", U("n")) "</munit>"),

     {"エックス の 2じょう プラス ワイ の 3じょう プラス ゼット の エヌ じょう",
      "小文字のエックス、べき指数 に べき指数終わり プラス記号 小文字のワイ、べき指数 さん べき指数終わり プラス記号 "
      "小文字のゼット、べき指数 小文字のエヌ べき指数終わり",
      "エックス の 2じょう プラス ワイ の 3じょう プラス ゼット の エヌ じょう"},
     {"x squared plus y cubed plus z to the power n,",
      "lowercase x superscript two end superscript plus lowercase y superscript three end superscript plus "
      "lowercase z superscript lowercase n end superscript",
      "x squared plus y cubed plus z to the power n,"}},
    {"power of a sum",
     M("<munit>e" L("rsup", XPLUS1) "</munit>"),
     {"イー の エックス プラス 1じょう", "小文字のイー、べき指数 小文字のエックス プラス記号 いち べき指数終わり",
      "イー の エックス プラス 1じょう"},
     {"e to the power x plus 1, end power,", "lowercase e superscript lowercase x plus one end superscript",
      "e raised to the x plus 1 power,"}},
    {"subscripts",
     M("<munit>a" L("rsub", U("n") U("+") U("1")) "</munit>" U("=") "<munit>a" L(
         "rsub", U("n")) "</munit>" U("+") "<munit>x" L("rsub", U("1")) L("rsup", U("2")) "</munit>"),

     {"エー 下付き エヌ プラス 1 下付き終わり イコール エー 下付き エヌ プラス エックス 下付き 1 の 2じょう",
      "小文字のエー、右下添え字 小文字のエヌ プラス記号 いち 右下添え字終わり イコール記号、等号 "
      "小文字のエー、右下添え字 小文字のエヌ 右下添え字終わり プラス記号 小文字のエックス、右下添え字 いち "
      "右下添え字終わり、べき指数 に べき指数終わり",
      "エー 下付き エヌ プラス 1、 イコール エー エヌ プラス エックス 1 の 2じょう"},
     {"a sub n plus 1 end sub equals a sub n plus x sub 1, squared",
      "lowercase a subscript lowercase n plus one end subscript is equal to lowercase a subscript lowercase n end "
      "subscript plus lowercase x subscript one end subscript, superscript two end superscript",
      "a sub n plus 1, equals a sub n plus x sub 1, squared"}},
    {"prime",
     M("<munit italic=\"1\">f" L("rsup", E("prime")) "</munit>" E("leftpar") U("x") E("rightpar")),
     {"エフ ダッシュ かっこ エックス かっことじ",
      "小文字のエフ ダッシュ 左丸かっこ、かっこ開き 小文字のエックス 右丸かっこ、かっこ閉じ",
      "エフ ダッシュ かっこ エックス とじ"},
     {"f prime open paren x close paren", "lowercase f prime left parenthesis lowercase x right parenthesis",
      "f prime open x close"}},
    {"inverse functions",
     M(E("sin" L("rsup", U("2"))) U("x") U("+") E("sin" L("rsup", E("minus") U("1"))) U("x")
           U("+") "<munit>f" L("rsup", E("minus") U("1")) "</munit>"),

     {"サイン 2じょう エックス プラス サイン インバース エックス プラス エフ インバース",
      "関数サイン 、べき指数 に べき指数終わり 小文字のエックス プラス記号 関数サイン 、べき指数 マイナス いち "
      "べき指数終わり 小文字のエックス プラス記号 小文字のエフ、べき指数 マイナス いち べき指数終わり",
      "サイン 2じょう エックス プラス サイン インバース エックス プラス エフ インバース"},
     {"sine squared x plus inverse sine x plus f inverse",
      "sine function superscript two end superscript lowercase x plus sine function superscript minus one end "
      "superscript lowercase x plus lowercase f superscript minus one end superscript",
      "sine squared x plus inverse sine x plus f inverse"}},
    {"sum",
     M(E("sum" L("upper", U("n")) L("under", U("k") U("=") U("1"))) "<munit>a" L("rsub", U("k")) "</munit>"),

     {"シグマ ケー イコール 1 から エヌ まで、 エー 下付き ケー",
      "総和記号のシグマ、下端 小文字のケー イコール記号、等号 いち 下端終わり、上端 小文字のエヌ 上端終わり、 "
      "小文字のエー、右下添え字 小文字のケー 右下添え字終わり",
      "シグマ ケー イコール 1 から エヌ まで、 エー ケー"},
     {"sum from k equals 1 to n of a sub k",
      "sum, lower limit lowercase k is equal to one, upper limit lowercase n, of lowercase a "
      "subscript lowercase k end subscript",
      "the sum from k equals 1 to n of a sub k"}},
    {"product",
     M(E("prod" L("upper", U("n")) L("under", U("i") U("=") U("1"))) U("i")),
     {"パイ アイ イコール 1 から エヌ まで、 アイ",
      "総乗記号のパイ、下端 小文字のアイ イコール記号、等号 いち 下端終わり、上端 小文字のエヌ 上端終わり、 "
      "小文字のアイ",
      "パイ アイ イコール 1 から エヌ まで、 アイ"},
     {"product from i equals 1 to n of i",
      "product, lower limit lowercase i is equal to one, upper limit lowercase n, of lowercase i",
      "the product from i equals 1 to n of i"}},
    {"integral",
     M(E("int" L("rsub", U("a")) L("rsup", U("b"))) FX U("d") U("x")),
     {"積分 エー から ビー まで、 エフ かっこ エックス かっことじ ディー エックス",
      "積分記号、インテグラル、下端 小文字のエー 下端終わり、上端 小文字のビー 上端終わり、 小文字のエフ "
      "左丸かっこ、かっこ開き 小文字のエックス 右丸かっこ、かっこ閉じ 小文字のディー 小文字のエックス",
      "インテグラル エー から ビー まで、 エフ かっこ エックス とじ ディー エックス"},
     {"integral from a to b of f open paren x close paren d x",
      "integral, lower limit lowercase a, upper limit lowercase b, of lowercase f left parenthesis lowercase x "
      "right parenthesis lowercase d lowercase x",
      "the integral from a to b of f open x close d x"}},
    {"double integral",
     M(E("iint" L("rsub", U("D"))) U("f") U("d") U("x") U("d") U("y")),
     {"二重積分、範囲 大文字のディー 、 エフ ディー エックス ディー ワイ",
      "二重積分記号、積分範囲 大文字のディー 積分範囲終わり、 小文字のエフ 小文字のディー 小文字のエックス "
      "小文字のディー 小文字のワイ",
      "二重積分、 ディー 上で、 エフ ディー エックス ディー ワイ"},
     {"double integral over cap D of f d x d y",
      "double integral, over capital D, end over, of lowercase f lowercase d lowercase x lowercase d lowercase y",
      "the double integral over D of f d x d y"}},
    {"contour integral",
     M(E("oint" L("rsub", U("C"))) U("f") U("d") U("z")),
     {"周回積分、範囲 大文字のシー 、 エフ ディー ゼット",
      "周回積分記号、積分範囲 大文字のシー 積分範囲終わり、 小文字のエフ 小文字のディー 小文字のゼット",
      "周回積分、 シー 上で、 エフ ディー ゼット"},
     {"contour integral over cap C of f d z",
      "contour integral, over capital C, end over, of lowercase f lowercase d lowercase z",
      "the contour integral over C of f d z"}},
    {"union and intersection",
     M(E("bigcup" L("upper", U("n")) L("under", U("i") U("=") U("1"))) "<munit>A" L("rsub", U("i")) "</munit>" U("=")
           E("bigcap" L("under", U("j"))) "<munit>B" L("rsub", U("j")) "</munit>"),

     {"和集合 アイ イコール 1 から エヌ まで、 大文字のエー 下付き アイ イコール 共通部分 ジェー について、 "
      "大文字のビー 下付き ジェー",
      "大きいカップ、和集合、下端 小文字のアイ イコール記号、等号 いち 下端終わり、上端 小文字のエヌ 上端終わり、 "
      "大文字のエー、右下添え字 小文字のアイ 右下添え字終わり イコール記号、等号 大きいキャップ、共通部分、下端 "
      "小文字のジェー 下端終わり、 大文字のビー、右下添え字 小文字のジェー 右下添え字終わり",
      "カップ アイ イコール 1 から エヌ まで、 エー アイ イコール キャップ ジェー について、 ビー ジェー"},
     {"union from i equals 1 to n of cap A sub i equals intersection over j of cap B sub j",
      "big union, lower limit lowercase i is equal to one, upper limit lowercase n, of capital A subscript "
      "lowercase i end subscript is equal to big intersection, lower limit lowercase j, of capital B subscript "
      "lowercase j end subscript",
      "the union from i equals 1 to n of A sub i equals the intersection over j of B sub j"}},
    {"limit",
     M(E("lim" L("under", U("x") E("rightarrow") U("0"))) FX),
     {"リミット エックス 右矢印 0、 エフ かっこ エックス かっことじ",
      "関数リミット 、条件 小文字のエックス 右向きの矢印 ゼロ 条件終わり、 小文字のエフ 左丸かっこ、かっこ開き "
      "小文字のエックス 右丸かっこ、かっこ閉じ",
      "リミット エックス 矢印 0、 エフ かっこ エックス とじ"},
     {"limit as x approaches 0 of f open paren x close paren",
      "limit function, under lowercase x approaches zero, end under, lowercase f left parenthesis lowercase x right "
      "parenthesis",
      "the limit as x approaches 0 of f open x close"}},
    {"accents",
     M(E("hat" L("under", U("x"))) E("overline" L("under", U("A") U("B"))) E("vec" L("under", U("a")))
           E("dot" L("under", U("x"))) E("tilde" L("under", U("y")))),

     {"エックス ハット 大文字のエー 大文字のビー バー ベクトル エー エックス ドット ワイ チルダ",
      "ハット記号のアクセント 開始、 小文字のエックス 、ハット記号のアクセント 終わり 上線のバー 開始、 大文字のエー "
      "大文字のビー 、上線のバー 終わり 矢印のベクトル記号 開始、 小文字のエー 、矢印のベクトル記号 終わり 上に点一つ "
      "開始、 小文字のエックス 、上に点一つ 終わり チルダのアクセント 開始、 小文字のワイ 、チルダのアクセント 終わり",
      "エックス ハット エー ビー バー ベクトル エー エックス ドット ワイ チルダ"},
     {"x hat cap A cap B bar vector a x dot y tilde",
      "lowercase x with hat, capital A capital B with overline, bar, vector arrow above, lowercase "
      "a, end vector arrow above, lowercase x with dot, lowercase y with tilde accent,",
      "x hat A B bar vector a x dot y tilde"}},
    {"bar over a sum",
     M(E("overline" L("under", U("z") U("+") U("w")))),
     {"バー、 ゼット プラス ダブリュー 、バー終わり",
      "上線のバー 開始、 小文字のゼット プラス記号 小文字のダブリュー 、上線のバー 終わり",
      "バー、 ゼット プラス ダブリュー 、バー終わり"},
     {"bar over z plus w, end bar,", "overline, bar over lowercase z plus lowercase w, end accent,",
      "bar over z plus w, end bar,"}},
    {"underline",
     M(E("underline" L("upper", U("x")))),
     {"エックス アンダーライン", "下線 開始、 小文字のエックス 、下線 終わり", "エックス 下線"},
     {"underline x", "underline, lowercase x, end underline,", "underline x"}},
    {"braces over and under",
     M(E("overbrace" L("under", U("a") U("+") U("b")) L("rsup", U("n")))
           E("underbrace" L("upper", U("a") U("+") U("b")) L("rsub", U("m")))),

     {"上波かっこ エー プラス ビー 上波かっこ終わり、上に エヌ 、 下波かっこ エー プラス ビー 下波かっこ終わり、下に "
      "エム 、",
      "上に横向きの波かっこ 開始、 小文字のエー プラス記号 小文字のビー 、上に横向きの波かっこ 終わり、上に置かれた式 "
      "小文字のエヌ 上に置かれた式終わり 下に横向きの波かっこ 開始、 小文字のエー プラス記号 小文字のビー "
      "、下に横向きの波かっこ 終わり、下に置かれた式 小文字のエム 下に置かれた式終わり",
      "上波かっこ エー プラス ビー 上波かっこ終わり、上に エヌ 、 下波かっこ エー プラス ビー 下波かっこ終わり、下に "
      "エム 、"},
     {"overbrace a plus b end overbrace, labelled n, underbrace a plus b end underbrace, labelled m,",
      "horizontal brace above, lowercase a plus lowercase b, end horizontal brace above, label lowercase n, end "
      "label, horizontal brace below, lowercase a plus lowercase b, end horizontal brace below, label lowercase "
      "m, end label,",
      "overbrace a plus b end overbrace, labelled n, underbrace a plus b end underbrace, labelled m,"}},
    {"absolute values",
     M(E("vert") U("x") E("vert") U("+") E("vert") XPLUS1 E("vert")),
     {"絶対値 エックス 、 プラス 絶対値 エックス プラス 1 絶対値終わり",
      "絶対値開始 小文字のエックス 絶対値終わり プラス記号 絶対値開始 小文字のエックス プラス記号 いち 絶対値終わり",
      "エックス の絶対値 プラス 絶対値 エックス プラス 1 絶対値終わり"},
     {"absolute value of x, plus absolute value of x plus 1 end absolute value",
      "start absolute value lowercase x end absolute value plus start absolute value lowercase x plus one "
      "end absolute value",
      "the absolute value of x, plus the absolute value of x plus 1 end absolute value"}},
    {"norm",
     M(E("Vert") U("x") E("Vert")),
     {"ノルム エックス 、", "ノルム開始 小文字のエックス ノルム終わり", "エックス のノルム"},
     {"norm of x,", "start norm lowercase x end norm", "the norm of x,"}},
    {"interval",
     M(U("a") E("in") E("bigleftpar") U("0") U(",") U("1") E("rightpar")),
     {"エー 属する 大かっこ 0 , 1 かっことじ",
      "小文字のエー 要素として属する 左角かっこ、大かっこ開き ゼロ カンマ、区切り いち 右丸かっこ、かっこ閉じ",
      "エー 属する 大かっこ 0 , 1 とじ"},
     {"a is an element of open bracket 0 , 1 close paren",
      "lowercase a is an element of, belongs to left square bracket zero comma one right parenthesis",
      "a in open bracket 0 , 1 close"}},
    {"logarithm to a base",
     M(E("log" L("rsub", U("2"))) U("8") U("=") U("3")),
     {"ログ 底 2 の 8 イコール 3", "関数ログ 、底 に 底終わり、 はち イコール記号、等号 さん",
      "ログ 2 の 8 イコール 3"},
     {"log base 2 of 8 equals 3", "log function, base two, end base, eight is equal to three",
      "log base 2 of 8 equals 3"}},
    {"combinations and permutations",
     M("<munit>C" L("lsub", U("5")) L("rsub", U("2")) "</munit>" U("=") U("1") U("0")
           U(",") "<munit>P" L("lsub", U("n")) L("rsub", U("r")) "</munit>"),

     {"5 シー 2 イコール 10 カンマ エヌ ピー アール",
      "組み合わせの数、ご シー に イコール記号、等号 いち ゼロ カンマ、区切り 順列の数、 小文字のエヌ ピー "
      "小文字のアール",
      "5 シー 2 イコール 10 カンマ エヌ ピー アール"},
     {"5 choose 2 equals 10 comma n P r",
      "the number of combinations, five choose two, is equal to one zero comma the number of permutations, lowercase n "
      "P lowercase r,",
      "5 choose 2 equals 10 comma n P r"}},
    {"conditional probability",
     M(U("P") E("leftpar") U("A") E("vert") U("B") E("rightpar")),
     {"大文字のピー かっこ 大文字のエー 縦棒 大文字のビー かっことじ",
      "大文字のピー 左丸かっこ、かっこ開き 大文字のエー 縦線、絶対値記号 大文字のビー 右丸かっこ、かっこ閉じ",
      "ピー かっこ エー 縦棒 ビー とじ"},
     {"cap P open paren cap A vertical bar cap B close paren",
      "capital P left parenthesis capital A vertical bar capital B right parenthesis", "P open A bar B close"}},
    {"set builder",
     M(E("middleleftpar") U("x") E("mid") U("x") E("in") U("A") E("middlerightpar")),
     {"中かっこ エックス 縦棒 エックス 属する 大文字のエー 中かっことじ",
      "左波かっこ、中かっこ開き 小文字のエックス 割り切る記号、縦棒 小文字のエックス 要素として属する 大文字のエー "
      "右波かっこ、中かっこ閉じ",
      "中かっこ エックス 縦棒 エックス 属する エー 中かっことじ"},
     {"open brace x vertical bar x is an element of cap A close brace",
      "left curly brace lowercase x divides lowercase x is an element of, belongs to capital A right curly brace",
      "open brace x bar x in A close brace"}},
    {"degrees and decimals",
     M("<munit>3" L("rsup", E("circ")) "</munit>" U("=") U("3") U(".") U("1") U("4")),
     {"3度 イコール 3.14", "さん度 イコール記号、等号 さん ピリオド、小数点 いち よん", "3度 イコール 3.14"},
     {"3 degrees equals 3.14", "three degrees is equal to three period, decimal point one four",
      "3 degrees equals 3.14"}},
    {"quadratic formula",
     M(U("x") U("=")
           FRAC(E("minus") U("b") E("pm") ROOT("<munit>b" L("rsup", U("2")) "</munit>" E("minus") U("4") U("a") U("c")),
                U("2") U("a"))),

     {"エックス イコール 分数 2 エー ぶんの マイナス ビー プラスマイナス ルート ビー の 2じょう マイナス 4 エー シー "
      "ルート終わり 分数終わり",
      "小文字のエックス イコール記号、等号 分数、分母 に 小文字のエー 分母終わり、分子 マイナス記号 小文字のビー "
      "プラスマイナス記号 根号開始、 小文字のビー、べき指数 に べき指数終わり マイナス記号 よん 小文字のエー "
      "小文字のシー 、根号終わり 分子終わり、分数終わり",
      "エックス イコール 分数、2 エー ぶんの マイナス ビー プラマイ ルート、 ビー の 2じょう マイナス 4 エー シー 、 "
      "、"},
     {"x equals fraction minus b plus or minus square root of b squared minus 4 a c end root over 2 a end fraction",
      "lowercase x is equal to start fraction, minus lowercase b plus or minus start root, lowercase b "
      "superscript two end superscript minus four lowercase a lowercase c, end root, over, two lowercase a, end "
      "fraction,",
      "x equals the fraction with numerator minus b plus minus the square root of b squared minus 4 a c, end root, and "
      "denominator 2 a,"}},
    {"power of a fraction",
     M("<munit entity=\"1\">frac" L("upper", U("1")) L("under", U("2")) L("rsup", U("2")) "</munit>"),

     {"分数 2 ぶんの 1 分数終わり の 2じょう",
      "分数、分母 に 分母終わり、分子 いち 分子終わり、分数終わり、べき指数 に べき指数終わり",
      "2 ぶんの 1 の 2じょう"},
     {"fraction 1 over 2 end fraction, squared",
      "start fraction, one, over, two, end fraction, superscript two end superscript",
      "the fraction 1 over 2, squared"}},
    {"square in an exponent",
     M("<munit>e" L("rsup", E("minus") "<munit>x" L("rsup", U("2")) "</munit>") "</munit>"),

     {"イー の マイナス エックス の 2じょう じょう",
      "小文字のイー、べき指数 マイナス記号 小文字のエックス、べき指数 に べき指数終わり べき指数終わり",
      "イー の マイナス エックス の 2じょう じょう"},
     {"e to the power minus x squared, end power,",
      "lowercase e superscript minus lowercase x superscript two end superscript end superscript",
      "e raised to the minus x squared power,"}},
    {"bar squared",
     M(E("overline" L("under", U("x")) L("rsup", U("2")))),
     {"エックス バー の 2じょう", "上線のバー 開始、 小文字のエックス 、上線のバー 終わり、べき指数 に べき指数終わり",
      "エックス バー の 2じょう"},
     {"x bar squared", "lowercase x with overline, bar, superscript two end superscript", "x bar squared"}},
    {"absolute value of a negative number",
     M(E("vert") E("minus") U("3") E("vert") U("=") U("3")),
     {"絶対値 マイナス 3、 イコール 3", "絶対値開始 マイナス さん 絶対値終わり イコール記号、等号 さん",
      "マイナス 3 の絶対値 イコール 3"},
     {"absolute value of minus 3, equals 3", "start absolute value minus three end absolute value is equal to three",
      "the absolute value of minus 3, equals 3"}},
    {"negative number",
     M(U("x") U("=") E("minus") U("3")),
     {"エックス イコール マイナス 3", "小文字のエックス イコール記号、等号 マイナス さん", "エックス イコール マイナス 3"},
     {"x equals minus 3", "lowercase x is equal to minus three", "x equals minus 3"}},
    {"numbers with a power or degrees on their last digit",
     M(U("1") "<munit>0" L("rsup", U("2")) "</munit>" U("+") U("9") "<munit>0" L("rsup", E("circ")) "</munit>" U("+")
           U("3") U(".") "<munit>1" L("rsup", U("2")) "</munit>"),
     {"10 の 2じょう プラス 90度 プラス 3.1 の 2じょう",
      "いち ゼロ、べき指数 に べき指数終わり プラス記号 きゅう ゼロ度 プラス記号 さん ピリオド、小数点 いち、べき指数 に "
      "べき指数終わり",
      "10 の 2じょう プラス 90度 プラス 3.1 の 2じょう"},
     {"10 squared plus 90 degrees plus 3.1 squared",
      "one zero superscript two end superscript plus nine zero degrees plus three period, decimal point one "
      "superscript two end superscript",
      "10 squared plus 90 degrees plus 3.1 squared"}},
    {"numbers in braces",
     M(E("middleleftpar") U("1") U(",") U("2") E("middlerightpar")),
     {"中かっこ 1 , 2 中かっことじ", "左波かっこ、中かっこ開き いち カンマ、区切り に 右波かっこ、中かっこ閉じ",
      "中かっこ 1 , 2 中かっことじ"},
     {"open brace 1 , 2 close brace", "left curly brace one comma two right curly brace", "open brace 1 , 2 close brace"}},
    {"root followed by a factor",
     M(ROOT(U("2") E("pi")) E("sigma")),
     {"ルート 2 パイ ルート終わり シグマ", "根号開始、に ギリシャ文字のパイ 、根号終わり ギリシャ文字のシグマ",
      "ルート、2 パイ 、 シグマ"},
     {"square root of 2 pi end root sigma", "start root, two Greek pi, end root Greek sigma",
      "the square root of 2 pi, end root, sigma"}},
    {"two absolute values side by side",
     M(E("vert") U("a") E("vert") E("vert") U("b") E("vert")),
     {"絶対値 エー 、 絶対値 ビー 、", "絶対値開始 小文字のエー 絶対値終わり 絶対値開始 小文字のビー 絶対値終わり",
      "エー の絶対値 ビー の絶対値"},
     {"absolute value of a, absolute value of b,",
      "start absolute value lowercase a end absolute value start absolute value lowercase b end absolute value",
      "the absolute value of a, the absolute value of b,"}},
    {"norm with a subscript",
     M(E("Vert") U("x") E("Vert" L("rsub", U("2")))),
     {"ノルム エックス ノルム終わり 下付き 2", "ノルム開始 小文字のエックス ノルム終わり、右下添え字 に 右下添え字終わり",
      "エックス のノルム 下付き 2"},
     {"norm of x end norm, sub 2", "start norm lowercase x end norm, subscript two end subscript",
      "the norm of x end norm, sub 2"}},
    // Brackets made with \left and \right around one row: a bracketed expression, with the
    // script on its closing bracket, not a matrix.
    {"brackets around one row, squared",
     M("<marray type=\"parenthesis\"><melem>" XPLUS1 "</melem>" L("rsup", U("2")) "</marray>"),
     {"かっこ エックス プラス 1 かっことじ の 2じょう",
      "左丸かっこ、かっこ開き 小文字のエックス プラス記号 いち 右丸かっこ、かっこ閉じ 、べき指数 に べき指数終わり",
      "かっこ エックス プラス 1 とじ の 2じょう"},
     {"open paren x plus 1 close paren squared",
      "left parenthesis lowercase x plus one right parenthesis superscript two end superscript",
      "open x plus 1 close squared"}},
    {"half-open interval",
     M(U("x") E("in") "<marray type=\"bracket\" rightpar=\"parenthesis\"><melem>" U("0") U(",") U("1") "</melem></marray>"),
     {"エックス 属する 大かっこ 0 , 1 かっことじ",
      "小文字のエックス 要素として属する 左角かっこ、大かっこ開き ゼロ カンマ、区切り いち 右丸かっこ、かっこ閉じ",
      "エックス 属する 大かっこ 0 , 1 とじ"},
     {"x is an element of open bracket 0 , 1 close paren",
      "lowercase x is an element of, belongs to left square bracket zero comma one right parenthesis",
      "x in open bracket 0 , 1 close"}},
    {"absolute values in bars around one row",
     M("<marray type=\"vert\"><melem>" XPLUS1 "</melem></marray>" U("+") "<marray type=\"vert\"><melem>" U(
         "x") "</melem>" L("rsup", U("2")) "</marray>"),
     {"絶対値 エックス プラス 1 絶対値終わり プラス 絶対値 エックス 絶対値終わり の 2じょう",
      "絶対値開始 小文字のエックス プラス記号 いち 絶対値終わり プラス記号 絶対値開始 小文字のエックス 絶対値終わり、"
      "べき指数 に べき指数終わり",
      "絶対値 エックス プラス 1 絶対値終わり プラス エックス の絶対値 の 2じょう"},
     {"absolute value of x plus 1 end absolute value plus absolute value of x end absolute value, squared",
      "start absolute value lowercase x plus one end absolute value plus start absolute value lowercase x end "
      "absolute value, superscript two end superscript",
      "the absolute value of x plus 1 end absolute value plus the absolute value of x end absolute value, squared"}},
    {"evaluation bar",
     M("<marray type=\"empty\" rightpar=\"vert\"><melem><munit>x" L("rsup", U("2")) "</munit></melem>" L(
         "rsub", U("0")) L("rsup", U("1")) "</marray>"),
     {"エックス の 2じょう の 0 から 1 まで、",
      "小文字のエックス、べき指数 に べき指数終わり 縦棒、下端 ゼロ 、上端 いち 、端の終わり、",
      "エックス の 2じょう の 0 から 1 まで、"},
     {"x squared, evaluated from 0 to 1,",
      "lowercase x superscript two end superscript, evaluation bar, lower limit zero, upper limit one, end limits,",
      "x squared, evaluated from 0 to 1,"}},
    {"row vector",
     M("<marray type=\"parenthesis\"><melem>" U("1") E("Tab") U("2") "</melem></marray>"),
     {"行列 1、2 ここまで", "行列開始、いち 、に 行列終わり", "行列、1、2 ここまで"},
     {"matrix 1, 2 end matrix", "start matrix, one, two end matrix", "the matrix 1, 2 end matrix"}},
    {"matrix",
     M("<marray type=\"parenthesis\"><melem>" U("a") E("Tab") U("b") "</melem><melem>" U("c") E("Tab")
           U("d") "</melem></marray>"),

     {"行列 1行目 エー 、 ビー 、2行目 シー 、 ディー ここまで",
      "行列開始、1行目 小文字のエー 、 小文字のビー 、2行目 小文字のシー 、 小文字のディー "
      "行列終わり",
      "行列、1行目 エー 、 ビー 、2行目 シー 、 ディー ここまで"},
     {"matrix row 1 a, b, row 2 c, d end matrix",
      "start matrix, row 1 lowercase a, lowercase b, row 2 lowercase c, lowercase d end matrix",
      "the matrix row 1 a, b, row 2 c, d end matrix"}},
    {"bracket matrix",
     M("<marray type=\"bracket\"><melem>" U("1") E("Tab") U("0") "</melem><melem>" U("0") E("Tab")
           U("1") "</melem></marray>"),

     {"行列 1行目 1、0 、2行目 0、1 ここまで",
      "行列開始、1行目 いち 、ゼロ 、2行目 ゼロ 、いち 行列終わり",
      "行列、1行目 1、0 、2行目 0、1 ここまで"},
     {"matrix row 1 1, 0, row 2 0, 1 end matrix",
      "start matrix, row 1 one, zero, row 2 zero, one end matrix",
      "the matrix row 1 1, 0, row 2 0, 1 end matrix"}},
    {"determinant",
     M("<marray type=\"vert\"><melem>" U("a") E("Tab") U("b") "</melem><melem>" U("c") E("Tab")
           U("d") "</melem></marray>"),

     {"行列式 1行目 エー 、 ビー 、2行目 シー 、 ディー ここまで",
      "行列式開始、1行目 小文字のエー 、 小文字のビー 、2行目 小文字のシー 、 小文字のディー "
      "行列式終わり",
      "行列式、1行目 エー 、 ビー 、2行目 シー 、 ディー ここまで"},
     {"determinant row 1 a, b, row 2 c, d end determinant",
      "start determinant, row 1 lowercase a, lowercase b, row 2 lowercase c, lowercase d end determinant",
      "the determinant row 1 a, b, row 2 c, d end determinant"}},
    {"cases",
     M(U("f") U("=") "<marray type=\"curly\" rightpar=\"empty\"><melem>" U("x") E("Tab") U("x") E("geq")
           U("0") "</melem><melem>" E("minus") U("x") E("Tab") U("x") U("&lt;") U("0") "</melem></marray>"),

     {"エフ イコール 場合分け 1行目 エックス 、 エックス 大なりイコール 0 、2行目 マイナス エックス 、 エックス 小なり "
      "0 ここまで",
      "小文字のエフ イコール記号、等号 場合分け開始、1行目 小文字のエックス 、 小文字のエックス "
      "大なりイコール記号、以上 ゼロ 、2行目 マイナス記号 小文字のエックス 、 小文字のエックス 小なり記号 ゼロ "
      "場合分け終わり",
      "エフ イコール 場合分け、1行目 エックス 、 エックス 大なりイコール 0 、2行目 マイナス エックス 、 エックス "
      "小なり 0 ここまで"},
     {"f equals cases row 1 x, x greater than or equal to 0, row 2 minus x, x less than 0 end cases",
      "lowercase f is equal to start cases, row 1 lowercase x, lowercase x is greater than or equal to zero, "
      "row 2 minus lowercase x, lowercase x is less than zero end cases",
      "f equals cases, row 1 x, x greater or equal 0, row 2 minus x, x less than 0 end cases"}},
};

// Chemical formulas and reactions.
const Heard kChemistry[] = {
    {"water",
     CHEM("<munit>H" L("rsub", U("2")) "</munit>" U("O")),
     {"エイチツーオー", "エイチ、水素、下付き に 、 オー、酸素", "エイチツーオー"},
     {"H 2 O", "H, hydrogen subscript two end subscript O, oxygen", "H 2 O"}},
    {"reaction",
     CHEM(U("2") "<munit>H" L("rsub", U("2")) "</munit>" U("+") "<munit>O" L("rsub", U("2")) "</munit>" E("rightarrow")
              U("2") "<munit>H" L("rsub", U("2")) "</munit>" U("O")),

     {"2エイチツー プラス オーツー 矢印 2エイチツーオー",
      "に エイチ、水素、下付き に 、 プラス オー、酸素、下付き に 、 右向きの矢印、反応して生じる に "
      "エイチ、水素、下付き に 、 オー、酸素",
      "2エイチツー プラス オーツー 矢印 2エイチツーオー"},
     {"2 H 2 plus O 2 yields 2 H 2 O",
      "two H, hydrogen subscript two end subscript plus O, oxygen subscript two end subscript right arrow, reacts to "
      "give two H, hydrogen subscript two end subscript O, oxygen",
      "2 H 2 plus O 2 yields 2 H 2 O"}},
    {"ions",
     CHEM(U("S") "<munit>O" L("rsub", U("4")) L("rsup", U("2") E("minus")) "</munit>" U("N") "<munit>a" L(
         "rsup", U("+")) "</munit>" U("C") "<munit>a" L("rsup", U("2") U("+")) "</munit>"),

     {"エスオーフォーツーマイナス エヌエープラス シーエーツープラス",
      "エス、硫黄 オー、酸素、下付き よん 、電荷 に マイナス 、エヌエー、ナトリウム、電荷 プラス "
      "、シーエー、カルシウム、電荷 に プラス 、",
      "エスオーフォーツーマイナス エヌエープラス シーエーツープラス"},
     {"S O 4, 2 minus N a plus C a 2 plus",
      "S, sulfur O, oxygen subscript four end subscript, charge two minus, N a, sodium, charge plus, C a, calcium, "
      "charge two plus,",
      "S O 4, 2 minus N a plus C a 2 plus"}},
    {"hydroxide and its state",
     CHEM(U("C") U("a") E("leftpar") U("O") U("H") E("rightpar" L("rsub", U("2"))) E("leftpar") U("s") E("rightpar")),

     {"シーエー かっこ オーエイチ かっことじ ツー 固体",
      "シーエー、カルシウム 左丸かっこ、かっこ開き オー、酸素 エイチ、水素 右丸かっこ、かっこ閉じ 、下付き に 、 "
      "エス、固体",
      "シーエー かっこ オーエイチ とじ ツー 固体"},
     {"C a open paren O H close paren 2 solid",
      "C a, calcium left parenthesis O, oxygen H, hydrogen right parenthesis subscript two end subscript s, solid",
      "C a open O H close 2 solid"}},
    {"glucose",
     CHEM("<munit>C" L("rsub", U("6")) "</munit><munit>H" L("rsub", U("1") U("2")) "</munit><munit>O" L(
         "rsub", U("6")) "</munit>"),

     {"シーシックスエイチトゥエルブオーシックス",
      "シー、炭素、下付き ろく 、エイチ、水素、下付き いち に 、オー、酸素、下付き ろく 、",
      "シーシックスエイチトゥエルブオーシックス"},
     {"C 6 H 12 O 6",
      "C, carbon subscript six end subscript H, hydrogen subscript one two end subscript O, oxygen subscript six end "
      "subscript",
      "C 6 H 12 O 6"}},
    {"hydrate",
     CHEM(U("C") U("u") U("S") "<munit>O" L("rsub", U("4")) "</munit>" E("cdot")
              U("5") "<munit>H" L("rsub", U("2")) "</munit>" U("O")),

     {"シーユーエスオーフォー なかてん 5エイチツーオー",
      "シーユー、銅 エス、硫黄 オー、酸素、下付き よん 、 中央の点、水和物などの結合 ご エイチ、水素、下付き に 、 "
      "オー、酸素",
      "シーユーエスオーフォー なかてん 5エイチツーオー"},
     {"C u S O 4 dot 5 H 2 O",
      "C u, copper S, sulfur O, oxygen subscript four end subscript dot, combined with five H, hydrogen "
      "subscript two end subscript O, oxygen",
      "C u S O 4 dot 5 H 2 O"}},
    {"isotope and ions",
     CHEM("<munit>C" L("lsup", U("1") U("4")) "</munit>" U("+") "<munit>H" L("rsub", U("3")) "</munit><munit>O" L(
         "rsup", U("+")) "</munit>" U("C") "<munit>r" L("rsub", U("2")) "</munit><munit>O" L("rsub", U("7"))
              L("rsup", U("2") E("minus")) "</munit>"),

     {"シー 14 プラス エイチスリーオープラス シーアールツーオーセブンツーマイナス",
      "質量数 いち よん の シー、炭素 プラス エイチ、水素、下付き さん 、オー、酸素、電荷 プラス "
      "、シーアール、クロム、下付き に 、オー、酸素、下付き なな 、電荷 に マイナス 、",
      "シー 14 プラス エイチスリーオープラス シーアールツーオーセブンツーマイナス"},
     {"C 14 plus H 3 O plus C r 2 O 7, 2 minus",
      "mass number one four, C, carbon plus H, hydrogen subscript three end subscript O, oxygen, charge plus, C r, "
      "chromium subscript two end subscript O, oxygen subscript seven end subscript, charge two minus,",
      "C 14 plus H 3 O plus C r 2 O 7, 2 minus"}},
    {"equilibrium",
     CHEM("<munit>N" L("rsub", U("2")) "</munit>" U("+") U("3") "<munit>H" L(
         "rsub", U("2")) "</munit>" E("rightleftharpoons") U("2") U("N") "<munit>H" L("rsub", U("3")) "</munit>"),

     {"エヌツー プラス 3エイチツー 平衡 2エヌエイチスリー",
      "エヌ、窒素、下付き に 、 プラス さん エイチ、水素、下付き に 、 右向きと左向きの銛、平衡 に エヌ、窒素 "
      "エイチ、水素、下付き さん 、",
      "エヌツー プラス 3エイチツー 平衡 2エヌエイチスリー"},
     {"N 2 plus 3 H 2 is in equilibrium with 2 N H 3",
      "N, nitrogen subscript two end subscript plus three H, hydrogen subscript two end subscript equilibrium "
      "harpoons, is in equilibrium with two N, nitrogen H, hydrogen subscript three end subscript",
      "N 2 plus 3 H 2 equilibrium 2 N H 3"}},
    {"logarithm with a base",
     CHEM(U("p") U("H") U("=") E("minus") E("log" L("rsub", U("1") U("0"))) E("bigleftpar") "<munit>H" L(
         "rsup", U("+")) "</munit>" E("bigrightpar")),
     {"ピーエイチ イコール マイナス ログ 底 10 の 大かっこ エイチプラス 大かっことじ",
      "小文字のピー エイチ、水素 イコール記号、等号 マイナス 関数ログ 、底 いち ゼロ 底終わり、 "
      "左角かっこ、大かっこ開き エイチ、水素、電荷 プラス 、 右角かっこ、大かっこ閉じ",
      "ピーエイチ イコール マイナス ログ 10 の 大かっこ エイチプラス 大かっことじ"},
     {"p H equals minus log base 10 of open bracket H plus close bracket",
      "lowercase p H, hydrogen is equal to minus log function, base one zero, end base, left square bracket H, "
      "hydrogen, charge plus, right square bracket",
      "p H equals minus log base 10 of open bracket H plus close bracket"}},
    {"heat of reaction: the sign of a number said as a word",
     CHEM(E("Delta") U("H") U("=") E("minus") U("2") U("8") U("6")),
     {"大文字のデルタ エイチ イコール マイナス 286",
      "ギリシャ文字の大文字のデルタ エイチ、水素 イコール記号、等号 マイナス に はち ろく",
      "大文字デルタ エイチ イコール マイナス 286"},
     {"cap delta H equals minus 286", "Greek capital delta H, hydrogen is equal to minus two eight six",
      "cap delta H equals minus 286"}},
    {"reaction on heating",
     CHEM(U("C") U("a") U("C") "<munit>O" L("rsub", U("3")) "</munit>" E("xrightarrow" L("upper", E("Delta"))) U("C")
              U("a") U("O") U("+") U("C") "<munit>O" L("rsub", U("2")) "</munit>"),

     {"シーエーシーオースリー 矢印、条件 大文字のデルタ 、 シーエーオー プラス シーオーツー",
      "シーエー、カルシウム シー、炭素 オー、酸素、下付き さん 、 "
      "条件付きの右向きの矢印、反応して生じる、上に書かれた条件 ギリシャ文字の大文字のデルタ 条件終わり、 "
      "シーエー、カルシウム オー、酸素 プラス シー、炭素 オー、酸素、下付き に 、",
      "シーエーシーオースリー 矢印、条件 大文字デルタ 、 シーエーオー プラス シーオーツー"},
     {"C a C O 3 yields, with cap delta, C a O plus C O 2",
      "C a, calcium C, carbon O, oxygen subscript three end subscript right arrow with conditions, reacts to give, "
      "condition above Greek capital delta, end condition, C a, calcium O, oxygen plus C, carbon O, oxygen subscript "
      "two end subscript",
      "C a C O 3 yields, with cap delta, C a O plus C O 2"}},
};

// One line of an array. Columns inside it are separated by E("Tab"), and a row without a Tab is a
// single cell. In the written calculations the meaning of a row comes from its position. In the
// addition 12 stands before the base row and 46 after it, and the last row is heard as the result:
// "12 plus 34 result 46".
#define ROW(x) "<melem>" x "</melem>"
#define BASEROW(x) "<melem baseline=\"1\">" x "</melem>"

// Written calculations as taught in school, and a table inside a line.
const Heard kLayouts[] = {
    {"column addition",
     M("<marray type=\"plus\">" ROW(U("1") U("2")) BASEROW(U("3") U("4")) ROW(U("4") U("6")) "</marray>"),

     {"12 たす 34 こたえ 46", "いち に たす、足し算 さん よん 計算の答えは よん ろく", "12 たす 34 こたえ 46"},
     {"12 plus 34 result 46", "one two plus, addition three four the result is four six", "12 plus 34 result 46"}},
    {"column multiplication",
     M("<marray type=\"times\">" ROW(U("2") U("3")) BASEROW(U("4") U("5")) ROW(U("1") U("1") U("5"))
           ROW(U("9") U("2") U(" ")) ROW(U("1") U("0") U("3") U("5")) "</marray>"),

     {"23 かける 45 1段目, 1 1 5 2段目, 92 スペース こたえ 1035",
      "に さん かける、掛け算 よん ご 途中の計算、1段目, いち いち ご 途中の計算、2段目, きゅう に 空白 計算の答えは "
      "いち ゼロ さん ご",
      "23 かける 45 1段目, 1 1 5 2段目, 92 スペース こたえ 1035"},
     {"23 times 45 step 1, 1 1 5 step 2, 9 2 space result 1035",
      "two three times, multiplication four five working line 1, one one five working line 2, nine two blank space the "
      "result is one zero three five",
      "23 times 45 step 1, 1 1 5 step 2, 9 2 space result 1035"}},
    {"long division",
     M("<marray type=\"div\">" ROW(U("4")) ROW(U("1") U("4")) ROW(U("3")) BASEROW(U("1") U("2"))
           ROW(U("2")) "</marray>"),

     {"14 わる 4 1段目, 1 2 こたえ 3 あまり 2",
      "いち よん わる、割り算 よん 途中の計算、1段目, いち に 計算の答えは さん 割り算のあまりは に",
      "14 わる 4 1段目, 1 2 こたえ 3 あまり 2"},
     {"14 divided by 4 step 1, 1 2 result 3 remainder 2",
      "one four divided by, division four working line 1, one two the result is three the remainder is two",
      "14 divided by 4 step 1, 1 2 result 3 remainder 2"}},
    {"table of two rows and three columns",
     "<p>x<table row_num='2' column_num='3'><cell row='1' col='1'><p>a</p></cell><cell row='1' col='2'><p>b</p>"
     "</cell><cell row='1' col='3'><p>c</p></cell><cell row='2' col='1'><p>1</p></cell><cell row='2' col='2'><p>2"
     "</p></cell><cell row='2' col='3'><p><mblock><munit>x" L("rsup", U("2")) "</munit></mblock></p></cell></table>"
                                                                              "</p>",

     {"x 2行3列の表 1行目 a、b、c、 2行目 1、2、 エックス の 2じょう 、 表終わり",
      "x 表の開始、2行3列 第1行 a、b、c、 第2行 1、2、 小文字のエックス、べき指数 に べき指数終わり 、 表の終わり",
      "x 表、2行3列 1行目 a、b、c、 2行目 1、2、 エックス の 2じょう 、 表終わり"},
     {"x table with 2 rows and 3 columns row 1 a, b, c, row 2 1, 2, x squared, end table",
      "x start of table, 2 rows by 3 columns row number 1 a, b, c, row number 2 1, 2, lowercase x superscript two end "
      "superscript, end of table",
      "x table 2 by 3 row 1 a, b, c, row 2 1, 2, x squared, end table"}},
};

// Styled words and a framed formula: the words around a run or a box stay apart from
// the words and digits inside it.
const Heard kStyled[] = {
    {"styled words",
     "<p>This is <i>very</i> good: x<sup>2</sup>.</p>",
     {"This is 斜体 very 斜体終わり good: x 上付き 2 上付き終わり.",
      "This is 斜体開始 very 斜体終了 good: x 上付き文字開始 2 上付き文字終了.",
      "This is 斜体 very 斜体終わり good: x 上付き 2 上付き終わり."},
     {"This is italic very end italic good: x superscript 2 end superscript.",
      "This is start italic very end of italic good: x start superscript text 2 end of superscript text.",
      "This is italic very end italic good: x superscript 2 end superscript."}},
    {"box around a formula",
     M("<box>" U("x") U("=") U("1") "</box>"),
     {"囲み エックス イコール 1 囲み終わり", "数式の囲み開始 小文字のエックス イコール記号、等号 いち 数式の囲み終了",
      "囲み エックス イコール 1 囲み終わり"},
     {"box x equals 1 end box", "start math box lowercase x is equal to one end of math box",
      "box x equals 1 end box"}},
};

// An entry holds a name, the markup, three Japanese texts and three English ones, each three in
// the order plain, detailed, smooth. All six are plain strings, so texts put in the wrong place
// still compile and show up as failures here. The Japanese texts name the denominator before the
// numerator, and the detailed ones spell digits as words: 3 becomes さん.
TEST_F(ShippedSpeech, FormulasInJapanese) { ExpectHeard(kJapanese, kFormulas, std::size(kFormulas)); }
// Runs the same markup as the Japanese test, so a change to one formula needs both sets of texts
// updated. Trailing commas belong to the expected text: plain English ends the norm with "norm of
// x," but a simple root with "square root of 2" and no comma.
TEST_F(ShippedSpeech, FormulasInEnglish) { ExpectHeard(kEnglish, kFormulas, std::size(kFormulas)); }
// Plain and smooth Japanese run the symbols of a formula together and say subscripts with
// English-derived number names: H2O is エイチツーオー and the 12 in glucose is トゥエルブ. A coefficient in
// front stays a digit, as in 2エイチツー. The detailed texts name each element as well, for example
// エイチ、水素.
TEST_F(ShippedSpeech, ChemistryInJapanese) { ExpectHeard(kJapanese, kChemistry, std::size(kChemistry)); }
// The same entities are expected with other words than in mathematics: "rightarrow" is "yields"
// here but "approaches" under a limit. A comma separates a subscript from a charge that starts
// with a digit, so sulfate is "S O 4, 2 minus" and the 4 and the 2 do not run together. The
// detailed texts name a two-letter element once, as in "C a, calcium".
TEST_F(ShippedSpeech, ChemistryInEnglish) { ExpectHeard(kEnglish, kChemistry, std::size(kChemistry)); }
// The words typed in the paragraph stay English under the Japanese voice; the words announced
// around the italic run, the superscript and the box are the ones that change language. The blanks
// around those words are part of the expected text, and the full stop follows the closing word
// directly.
TEST_F(ShippedSpeech, StyledWordsAndBoxesInJapanese) { ExpectHeard(kJapanese, kStyled, std::size(kStyled)); }
// A superscript in running text is heard by its position, "x superscript 2 end superscript",
// whereas the same exponent inside a formula is "x squared". The entry therefore guards against
// text styles being read with the rules for mathematics.
TEST_F(ShippedSpeech, StyledWordsAndBoxesInEnglish) { ExpectHeard(kEnglish, kStyled, std::size(kStyled)); }
// Covers the arrays whose type names an arithmetic sign and a table whose last cell holds a
// formula. In the table the letters a, b, c keep their plain reading even in the detailed mode,
// while the formula in the last cell is read by the rules of the current mode, so both kinds of
// reading meet in one text.
TEST_F(ShippedSpeech, WrittenCalculationsAndTablesInJapanese) { ExpectHeard(kJapanese, kLayouts, std::size(kLayouts)); }
TEST_F(ShippedSpeech, WrittenCalculationsAndTablesInEnglish) { ExpectHeard(kEnglish, kLayouts, std::size(kLayouts)); }

// An array of equations is read as its equations, each whole, its sides and relation
// joined as one phrase even where their columns are separated, each followed by its
// number when it has one; no table is announced at either end.
TEST_F(ShippedSpeech, EquationArraysReadEachEquationWhole) {
// Short name for the column separator, so that the relation can be seen standing between its two
// sides in the rows below. A macro ignores the scope of the function, hence the matching
// undefinition as soon as the strings are built.
#define TAB E("Tab")
  // The type without a star is the numbered one. The markup itself contains no numbers, yet (1)
  // and (2) are expected in the reading, so they come from counting the rows. These rows have no
  // Tab, which covers equations written as a single cell.
  const std::string numbered = M("<marray type=\"eqnarray\">" ROW(U("x") U("+") U("y") U("=") U("3"))
                                     ROW(U("x") E("minus") U("y") U("=") U("1")) "</marray>");
  // The starred type is expected without numbers. Each row is split into three cells, for the
  // first one x+y, the relation and 3, yet it has to be heard as "x plus y equals 3"; in a matrix
  // the same Tab gives a pause between cells, as in "a, b". The letters a and b outside the
  // formula show that nothing is announced before the first equation or after the last.
  const std::string aligned = "<p>a<mblock><marray type=\"eqnarray*\">" ROW(U("x") U("+") U("y") TAB U("=") TAB U(
      "3")) ROW(U("x") E("minus") U("y") TAB U("=") TAB U("1")) "</marray></mblock>b</p>";
#undef TAB
  // Pairs both arrays with both languages, four cases in all, each for the plain reading. The mode
  // is not a field because the loop below passes the same one each time.
  const struct {
    Language language;
    // Refers to one of the two strings above instead of holding a copy. They are locals of the
    // test and outlive this array, so the reference stays valid through the loop.
    const std::string& markup;
    // The whole utterance, with its commas. In the numbered English case the number follows its
    // own equation, "x plus y equals 3, (1),", before the next equation begins.
    const char* heard;
  } cases[] = {
      {kJapanese, numbered, "エックス プラス ワイ イコール 3、(1)、 エックス マイナス ワイ イコール 1、(2)、"},
      {kEnglish, numbered, "x plus y equals 3, (1), x minus y equals 1, (2),"},
      {kJapanese, aligned, "a エックス プラス ワイ イコール 3、 エックス マイナス ワイ イコール 1、b"},
      {kEnglish, aligned, "a x plus y equals 3, x minus y equals 1, b"},
  };
  // A mismatch in one case does not end the loop, so a single run reports each language and each
  // kind of array that reads wrongly.
  for (const auto& c : cases) {
    // Hear takes no language, so it has to be chosen first. The choice stays in force until the
    // next call, which is why it is repeated for each case instead of relying on what the previous
    // case left behind.
    Use(c.language);
    // Mode 1 gives the plain reading. Hear returns a std::string, so comparing it with the C
    // string compares the characters and not the addresses.
    EXPECT_EQ(Hear(c.markup, 1), c.heard);
  }
  // The detailed reading says where each equation begins, as it does for a matrix's rows.
  const struct {
    // There is no markup field beside the language: the loop below reads the starred array for
    // both entries, and the unnumbered equations leave the row words as the one thing that says
    // which equation is being heard.
    Language language;
    // Row words come before each equation, "row 1" and "row 2" in English, but no word such as
    // "start matrix" or "end matrix" surrounds them. The text goes straight from the last equation
    // to b.
    const char* heard;
  } detailed[] = {
      {kJapanese,
       "a 1行目 小文字のエックス プラス記号 小文字のワイ イコール記号、等号 さん 、 2行目 小文字のエックス マイナス記号 "
       "小文字のワイ イコール記号、等号 いち 、b"},
      {kEnglish,
       "a row 1 lowercase x plus lowercase y is equal to three, row 2 lowercase x minus lowercase y is equal "
       "to one, b"},
  };
  // Runs after the plain cases on the same string, so the two loops together show that the row
  // words depend on the reading mode and not on the markup.
  for (const auto& c : detailed) {
    // Needed again here because the loop above ended with English selected, while the first of
    // these cases is Japanese.
    Use(c.language);
    // Mode 0 gives the detailed reading, in which letters are called lowercase and digits become
    // words: the first equation ends in "is equal to three" where mode 1 says "equals 3".
    EXPECT_EQ(Hear(aligned, 0), c.heard);
  }
}

// A line of text as a user writes it: words with a ruby, a formula framed by the words
// that announce mathematics (the host turns them on at start), a reading annotation. The
// last reading handed back to the host is what was spoken, with the voice marks that
// switch between the text and the mathematics voice. (The words that end a formula start
// with a blank after their voice mark, so that a final digit never runs into them; after
// a word the blank is doubled, which speech does not hear.)
TEST_F(ShippedSpeech, ParagraphsWithRubyFormulaAndAnnotation) {
  // Has to come before the first reading, because the texts below contain the words around a
  // formula, such as "math" and "end math". The tables above expect formulas without those words,
  // so the two groups of texts belong to different settings. The calls that choose a language
  // later in this test are expected to leave the setting in place.
  OrvaneVXR_SetMathReadMode(kMathReadAnnounced, 0);
// A macro and not a variable, so that it can be concatenated into the middle of the paragraph
// literals in both languages. The numerator is minus b plus or minus the root of b squared minus
// 4ac, and the denominator is 2a. The commas are inside the parentheses of FRAC and L and so cause
// no trouble. Each line except the last must keep its final backslash, or the definition ends
// early.
#define QUADRATIC_FORMULA                                                                                       \
  U("x")                                                                                                        \
  U("=")                                                                                                        \
  FRAC(E("minus") U("b") E("pm") ROOT("<munit>b" L("rsup", U("2")) "</munit>" E("minus") U("4") U("a") U("c")), \
       U("2") U("a"))
  // Each language has its own sentence, not a translation held in one entry as in the tables
  // above, since ruby occurs in the Japanese paragraph and not in the English one. One entry
  // therefore has one language, one markup and three texts.
  const struct {
    Language language;
    // Raw paragraph markup, with the mblock elements written out because text and formulas
    // alternate within one paragraph. Each paragraph holds two formulas, so the announcing words
    // have to open and close twice and the text between them has to be read as text.
    const char* markup;
    // In the order plain, detailed, smooth, the order of kModes. The loop uses one index for both,
    // so reordering either one alone would compare a reading with the text of another mode.
    std::array<const char*, 3> heard;
  } paragraphs[] = {
      {kJapanese,
       "<p>二次方程式の<ruby><rb>解</rb><rt>かい</rt></ruby>の公式は、<mblock>" QUADRATIC_FORMULA "</mblock>です。"
       "<span yomi=\"ただし\">但し</span>、<mblock>" U("a") E("neq") U("0") "</mblock>。</p>",
       {"二次方程式のかいの公式は、 数式 エックス イコール 分数 2 エー ぶんの マイナス ビー プラスマイナス ルート ビー "
        "の "
        "2じょう マイナス 4 エー シー ルート終わり 分数終わり 数式終わりです。ただし、 数式 エー ノットイコール 0 "
        "数式終わり。",
        "二次方程式のかいの公式は、 数式開始 小文字のエックス イコール記号、等号 分数、分母 に 小文字のエー "
        "分母終わり、分子 "
        "マイナス記号 小文字のビー プラスマイナス記号 根号開始、 小文字のビー、べき指数 に べき指数終わり マイナス記号 "
        "よん "
        "小文字のエー 小文字のシー 、根号終わり 分子終わり、分数終わり 数式終了です。ただし、 数式開始 小文字のエー "
        "ノットイコール記号、等しくない ゼロ 数式終了。",
        "二次方程式のかいの公式は、 数式 エックス イコール 分数、2 エー ぶんの マイナス ビー プラマイ ルート、 ビー の "
        "2じょう "
        "マイナス 4 エー シー 、 、 数式終わりです。ただし、 数式 エー ノットイコール 0 数式終わり。"}},
      {kEnglish,
       "<p>The roots are <mblock>" QUADRATIC_FORMULA "</mblock>, <span yomi=\"provided\">if</span> <mblock>" U("a")
           E("neq") U("0") "</mblock>.</p>",
       {"The roots are math x equals fraction minus b plus or minus square root of b squared minus 4 a c end root over "
        "2 a end fraction end math, provided math a is not equal to 0 end math.",
        "The roots are start of math lowercase x is equal to start fraction, minus lowercase b plus or minus "
        "start root, lowercase b superscript two end superscript minus four lowercase a lowercase c, end root, "
        "over, two lowercase a, end fraction, end of math, provided start of math lowercase a is not equal to zero "
        "end "
        "of math.",
        "The roots are math x equals the fraction with numerator minus b plus minus the square root of b squared minus "
        "4 a c, end root, and denominator 2 a, end math, provided math a not equal 0 end math."}},
  };
#undef QUADRATIC_FORMULA
  // The two paragraphs are independent: nothing from the Japanese readings is used in the English
  // ones, apart from the announcing words that were switched on for the whole test.
  for (const auto& paragraph : paragraphs) {
    // One choice of language serves the three readings below, since they differ in mode alone.
    Use(paragraph.language);
    // Counts by index because the index is needed twice, for the mode and for its text. The limit
    // has to match the size of the array of expected texts.
    for (int m = 0; m < 3; ++m) {
      // Adds the mode to the message of a failure inside this pass. It prints the mode's own value
      // and not the position m, and the two differ: the detailed text stands second, while the
      // detailed reading is mode 0.
      SCOPED_TRACE(kModes[m]);
      // The result is kept because it is compared twice: with the expected text, and then with the
      // reading handed back to the host. This call has to precede LastReadingText, which reports
      // on the most recent reading.
      const std::string heard = Hear(paragraph.markup, kModes[m]);
      // Besides the formulas this checks the replaced readings. The ruby makes 解 heard as かい and
      // not as both, the annotation turns 但し into ただし, and the English "if" is heard as
      // "provided". The written forms do not occur in the expected texts.
      EXPECT_EQ(heard, paragraph.heard[m]);
      // The last reading keeps the marks that switch the voice to mathematics (BEL 2)
      // and back to text (BEL 1); without them it is what was spoken.
      std::string last = LastReadingText();
      // Checked before the marks are removed. Without it the comparison below would also succeed
      // for a reading that carried no voice marks at all, since there would then be nothing to
      // strip. It asks for the mathematics mark alone; the mark for text is removed below but not
      // required.
      EXPECT_NE(last.find("\a\x02"), std::string::npos);
      // Both marks are two bytes long, a BEL and a control code, which is what the fixed erase
      // length below relies on. Neither contains a zero byte, so they work as C strings. A
      // hexadecimal escape takes in every hex digit that follows it, so nothing may be appended
      // directly after the 01 or 02 in these literals.
      for (const char* mark : {"\a\x01", "\a\x02"}) {
        // Searches from the start again after each removal until no mark is left. Each pass
        // shortens the string by two bytes, so the loop ends, and a string without the mark is
        // left as it is. The position is assigned in the condition before the body uses it. In
        // UTF-8 these control bytes never form part of a longer character, so Japanese text is not
        // cut.
        for (std::size_t at; (at = last.find(mark)) != std::string::npos;) last.erase(at, 2);
      }
      // Compares with the captured speech and not with the expected text, so even when the wording
      // is wrong this line still tells whether the host was given the same words that were spoken.
      EXPECT_EQ(last, heard);
    }
  }
}

// Single characters: what the cursor reads of a character named by its entity, and of a
// code of the code table (an operator with the words around its category).
TEST_F(ShippedSpeech, CharactersByEntityAndByCode) {
  // Names in the form the markup uses: single characters such as x and 7, which stand for
  // themselves, and entity names such as alpha and frac. The last entry adds a style to a letter.
  const struct {
    // UTF-16, because the export called below takes wide strings. Its value is also converted to
    // UTF-8 to identify the entry when the call fails.
    const char16_t* entity;
    // A null pointer means that no style is given, and the character is expected with its ordinary
    // name. With "Bbb" the letter R becomes "blackboard bold R", so the style adds words in front
    // of the name.
    const char16_t* style;
    // One text per language and none per mode, unlike the tables above. The fraction is its bare
    // name, 分数 or "fraction", because a single character has no numerator or denominator to read.
    const char* japanese;
    const char* english;
  } entities[] = {
      {u"x", nullptr, "エックス", "x"},
      {u"alpha", nullptr, "アルファ", "alpha"},
      {u"7", nullptr, "7", "7"},
      {u"sum", nullptr, "シグマ", "sum"},
      {u"frac", nullptr, "分数", "fraction"},
      {u"R", u"Bbb", "黒板太字のアール", "blackboard bold R"},
  };
  // The same kind of check through the numeric code table. The entries were picked to cover
  // different categories, because the category decides which blanks surround the word.
  const struct {
    // Passed to the export unchanged and printed when the comparison fails, since the number is
    // what identifies the entry.
    int code;
    // Leading and trailing blanks are significant. The binary operator has one in front only, "
    // プラス", the relation, bracket and function have one on both sides, and the sum has none.
    // Trimming these strings would make the comparison fail.
    const char* japanese;
    const char* english;
  } codes[] = {
      {13299, "シグマ", "sum"},            // sum
      {299, " プラス", " plus"},           // plus: a binary operator
      {317, " イコール ", " equals "},     // equal: a relation
      {6528, " かっこ ", " open paren "},  // leftpar: a bracket
      {3201, " サイン ", " sine "},        // sin: a function
  };
  // Runs both groups of lookups completely in one language before changing to the other.
  for (Language language : {kJapanese, kEnglish}) {
    // Neither export takes a language argument, so this choice decides which words they return.
    Use(language);
    // Room for 64 UTF-16 units, and the call below passes that same number, counted in units and
    // not in bytes. It starts uninitialised and is reused for each entity, so its contents mean
    // something only after a call that has succeeded.
    char16_t buffer[64];
    // Entities are looked up through the export that fills a buffer supplied by the caller, while
    // the codes further down use one that hands back its result.
    for (const auto& e : entities) {
      // Stops the whole test, not just this entity, when the export does not return 1, because the
      // comparison that follows would otherwise read a buffer that may hold nothing or the
      // previous entity's text. The message names the entity in UTF-8 so that it can be written to
      // the test output.
      ASSERT_EQ(OrvaneVXR_CodeToReadStringW(e.entity, e.style, buffer, 64, 0), 1) << text::Utf16ToUtf8(e.entity);
      // The comparison is made in UTF-8, the form of the expected literals. Any language other
      // than Japanese would be given the English text, so a third language would need a field of
      // its own and a change to this choice.
      EXPECT_EQ(text::Utf16ToUtf8(buffer), language == kJapanese ? e.japanese : e.english);
    }
    // No status is returned here, so the text is the sole evidence of success, and a mismatch lets
    // the remaining codes be checked.
    for (const auto& c : codes) {
      // The result is converted to UTF-8 at once, within the comparison, so nothing here depends
      // on how long it stays valid after the next lookup. Plus gives " plus" and equal gives "
      // equals ", blanks included.
      EXPECT_EQ(text::Utf16ToUtf8(OrvaneVXR_CodeToString(c.code)), language == kJapanese ? c.japanese : c.english)
          << c.code;
    }
  }
}

// What each language says for every formula above, in each mode:
//   test_shipped_speech --gtest_also_run_disabled_tests --gtest_filter='*PrintWhatIsHeard*'
TEST_F(ShippedSpeech, DISABLED_PrintWhatIsHeard) {
  // This test contains no assertion: it prints readings and succeeds whatever they say. Its use is
  // to show the current wording of the tables in one listing when texts are being written or
  // compared.
  for (Language language : {kJapanese, kEnglish}) {
    // Selected once for all four tables, so the listing is complete in Japanese before the English
    // part starts.
    Use(language);
    // Putting an array into a std::pair turns it into a pointer to its first entry. That gives the
    // four pairs one common type, as the braced list requires, although the tables have different
    // lengths; the length is lost on the way and so travels beside the pointer. The entries are
    // not copied. A new table has to be added here as well as to the tests that check it.
    for (const auto& [list, count] :
         {std::pair{kFormulas, std::size(kFormulas)}, std::pair{kChemistry, std::size(kChemistry)},
          std::pair{kLayouts, std::size(kLayouts)}, std::pair{kStyled, std::size(kStyled)}}) {
      // An index loop, because a pointer and a count cannot be used in a range-based for.
      for (std::size_t k = 0; k < count; ++k) {
        // The name heads the three lines that follow, and the language tag tells the two halves of
        // the listing apart, since names and markup are the same in both.
        std::printf("%s | %s\n", language == kJapanese ? "ja" : "en", list[k].name);
        // Follows kModes, so the lines come out in the order in which an entry stores its texts,
        // each with the number of its mode. The string returned by Hear is a temporary that lives
        // until the end of the printf statement, which keeps the pointer valid for the call.
        for (int mode : kModes) std::printf("   %d: %s\n", mode, Hear(list[k].markup, mode).c_str());
      }
    }
  }
}

}  // namespace
