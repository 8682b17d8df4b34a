// Selection patterns: the XSL-pattern dialect the DOM selects with by default, and
// safe literals for values pasted into a pattern.
//
// The dialect is translated to XPath 1.0 and run by libxml2:
//   ||, &&, $or$, $and$        ->  or, and
//   $not$ x                    ->  not(x)
//   $eq$ $ne$ $lt$ $le$ $gt$ $ge$  ->  = != < <= > >=
//   a $ieq$ b, a $ine$ b       ->  case-insensitive (ASCII) equality / inequality
//   [n] with a number n        ->  [n+1]            (indexes count from 0)
//   end(), index()             ->  position()=last(), position()-1
//   nodeName(), nodeType()     ->  name(), the DOM node type number
//   a < 'x' (any of < <= > >= with a string literal side) compares as text, not number
// Everything else (paths, @, //, |, predicates, not(), text(), comment(), literals,
// numbers, XPath functions) passes through unchanged.
//
// Grammar read (EBNF; whitespace between tokens is free):
//   Expr     = And { ("or" | "||" | "$or$") And } .
//   And      = Not { ("and" | "&&" | "$and$") Not } .
//   Not      = "$not$" Not | Cmp .
//   Cmp      = Union { CmpOp Union } .
//   Union    = Path { "|" Path } .
//   Path     = ["/" | "//"] [Step { ("/" | "//") Step }] | Primary { Pred } [("/" | "//") Step ...] .
//   Step     = "." | ".." | ["@" | Name "::"] (Name | "*" | NodeType "(" [Literal] ")") { Pred } .
//   Pred     = "[" Expr "]" .
//   Primary  = Literal | ["-"] Number | Name "(" [Expr { "," Expr }] ")" | "(" Expr ")" .
#pragma once

#include <string>
#include <string_view>

namespace xml {

// The XPath 1.0 text of an XSL pattern. Throws DomError(BadPattern) when it does not
// parse (or nests deeper than the layer allows).
std::string translateXslPattern(std::string_view pattern);

// A literal for a pattern that matches exactly `value`, whatever quotes it holds:
// 'value', "value", or concat('...', "'", '...') when it holds both kinds.
std::string quoteLiteral(std::string_view utf8Value);
std::string quoteLiteral(std::u16string_view value);

}  // namespace xml
