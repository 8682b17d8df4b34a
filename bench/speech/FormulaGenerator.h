// The formulas of the reading benchmarks: a deterministic mix of what a mathematics
// document holds (polynomials, fractions, roots, scripts, sums and integrals with their
// limits, limits, trigonometry, matrices), each written twice from one tree:
//
//   - as the edit control's document markup (`mblock` of `munit`, a construct's parts in
//     `mlink` children of its unit: frac upper/under, sqrt under with the index as lsup,
//     sum and lim under/upper, int rsub/rsup, scripts rsup/rsub; a matrix is an `marray`
//     whose rows are `melem` with a Tab unit between cells); the benchmark turns it into
//     reading markup with the edit control's writer (ReadingMarkup.h);
//   - as presentation MathML (mfrac, msqrt, mroot, msup, msub, msubsup, munder,
//     munderover, mtable between mo brackets), for engines that read MathML.
//
// The mix and every choice inside it come from one seed, so the same count and seed give
// the same formulas on every run and every machine (only the generator's own arithmetic
// is used, never a library distribution).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace bench_formulas {

struct Formula {
  std::string kind;    // the construct the formula was built around ("fraction", "sum", ...)
  std::string oml;     // one `mblock` in the document markup
  std::string mathml;  // one `math` element
};

// One node of a formula: an atom (one `munit`: a digit, a letter, an operator or an
// entity such as frac, with its links) or a matrix. A row is a sequence of nodes.
struct Node;
using Row = std::vector<Node>;

enum class LinkType { Upper, Under, Rsup, Rsub, Lsup };

struct Link {
  LinkType type;
  Row content;
};

struct Node {
  enum class Kind {
    Number,    // text: the digits; one unit per digit, scripts on the last one
    Letter,    // text: one ASCII letter
    Operator,  // text: one ASCII operator character (+, -, =, <, comma)
    Entity,    // text: the entity name (frac, sqrt, sum, int, lim, sin, pi, pm, ...)
    Open,      // an opening parenthesis (entity leftpar)
    Close,     // a closing parenthesis (entity rightpar), the base of a group's scripts
    Matrix,
  };
  Kind kind = Kind::Letter;
  std::string text;
  std::vector<Link> links;
  std::vector<std::vector<Row>> cells;  // Matrix: rows of cells
};

// Deterministic 64-bit generator (splitmix64): the same sequence everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  std::uint64_t state_;
};

// ---- building blocks -------------------------------------------------------------

inline Node Atom(Node::Kind kind, std::string text) {
  Node n;
  n.kind = kind;
  n.text = std::move(text);
  return n;
}
inline Node Num(int value) { return Atom(Node::Kind::Number, std::to_string(value)); }
inline Node Let(char c) { return Atom(Node::Kind::Letter, std::string(1, c)); }
inline Node Op(char c) { return Atom(Node::Kind::Operator, std::string(1, c)); }
inline Node Ent(std::string name) { return Atom(Node::Kind::Entity, std::move(name)); }
inline Node With(Node n, LinkType type, Row content) {
  n.links.push_back({type, std::move(content)});
  return n;
}
inline void Append(Row& to, const Row& more) { to.insert(to.end(), more.begin(), more.end()); }
inline Row Cat(std::initializer_list<Row> parts) {
  Row r;
  for (const Row& p : parts) Append(r, p);
  return r;
}
inline Row Paren(const Row& inside) {
  Row r{Atom(Node::Kind::Open, "leftpar")};
  Append(r, inside);
  r.push_back(Atom(Node::Kind::Close, "rightpar"));
  return r;
}
// The same group with a script on its closing parenthesis: (a+b)^2.
inline Row ParenWith(const Row& inside, LinkType type, Row script) {
  Row r = Paren(inside);
  r.back() = With(r.back(), type, std::move(script));
  return r;
}

// ---- the generator ------------------------------------------------------------------

class FormulaGenerator {
 public:
  explicit FormulaGenerator(std::uint64_t seed) : rnd_(seed) {}

  // The kinds and their shares of a thousand, as they come in textbooks and exercises.
  Formula Next() {
    struct Share {
      const char* kind;
      int perMille;
      Row (FormulaGenerator::*make)();
    };
    static constexpr Share kShares[] = {
        {"polynomial", 170, &FormulaGenerator::Polynomial}, {"fraction", 200, &FormulaGenerator::FractionFormula},
        {"root", 100, &FormulaGenerator::RootFormula},      {"scripts", 140, &FormulaGenerator::ScriptFormula},
        {"sum", 100, &FormulaGenerator::SumFormula},        {"integral", 100, &FormulaGenerator::IntegralFormula},
        {"limit", 50, &FormulaGenerator::LimitFormula},     {"trigonometry", 60, &FormulaGenerator::TrigFormula},
        {"matrix", 80, &FormulaGenerator::MatrixFormula},
    };
    int roll = rnd_.Below(1000);
    for (const Share& s : kShares) {
      if (roll < s.perMille) return Emit(s.kind, (this->*s.make)());
      roll -= s.perMille;
    }
    return Emit(kShares[0].kind, Polynomial());
  }

  static std::string OmlOf(const Row& row);
  static std::string MathMlOf(const Row& row);

 private:
  Formula Emit(const char* kind, const Row& row) { return {kind, "<mblock>" + OmlOf(row) + "</mblock>", MathMlOf(row)}; }

  char Variable() {
    static constexpr char kLetters[] = {'x', 'x', 'x', 'y', 'y', 'a', 'b', 'c', 'n', 't', 'k', 'z'};
    return rnd_.Pick(kLetters);
  }
  Node Coefficient() { return Num(1 + rnd_.Below(rnd_.Chance(80) ? 9 : 99)); }

  // c x^p, or x^p, or c x, or a constant.
  Row Term(char v, int power) {
    Row r;
    if (power == 0 || rnd_.Chance(60)) r.push_back(Coefficient());
    if (power == 0) return r;
    Node x = Let(v);
    if (power > 1) x = With(x, LinkType::Rsup, {Num(power)});
    r.push_back(x);
    return r;
  }
  // A polynomial of descending powers, 2 to 4 terms.
  Row Poly(char v, int degree) {
    Row r;
    for (int p = degree; p >= 0; --p) {
      if (p != degree && p != 0 && rnd_.Chance(30)) continue;
      if (!r.empty()) r.push_back(Op(rnd_.Chance(70) ? '+' : '-'));
      Append(r, Term(v, p));
    }
    return r;
  }
  // A small operand: a number, a letter, a product, a sum in parentheses.
  Row Operand(char v) {
    switch (rnd_.Below(5)) {
      case 0: return {Coefficient()};
      case 1: return {Let(v)};
      case 2: return {Coefficient(), Let(v)};
      case 3: return Poly(v, 1);
      default: return {Let(v), Op('+'), Coefficient()};
    }
  }
  Row Frac(Row upper, Row under) {
    return {With(With(Ent("frac"), LinkType::Upper, std::move(upper)), LinkType::Under, std::move(under))};
  }
  Row Sqrt(Row radicand) { return {With(Ent("sqrt"), LinkType::Under, std::move(radicand))}; }
  Row Root(Row index, Row radicand) {
    return {With(With(Ent("sqrt"), LinkType::Lsup, std::move(index)), LinkType::Under, std::move(radicand))};
  }
  Row Equals(Row left, const Row& right) {
    left.push_back(Op('='));
    Append(left, right);
    return left;
  }

  Row Polynomial() {
    const char v = Variable();
    Row p = Poly(v, 2 + rnd_.Below(3));
    if (rnd_.Chance(30)) {
      Row f = ParenWith(Poly(v, 1), LinkType::Rsup, {Num(2)});
      return Equals(f, p);
    }
    return Equals(p, {Num(0)});
  }

  Row FractionFormula() {
    const char v = Variable();
    switch (rnd_.Below(4)) {
      case 0: return Equals({Let('y')}, Frac(Operand(v), Operand(v)));
      case 1: {  // a sum of two fractions
        Row r = Frac(Operand(v), Operand(v));
        r.push_back(Op('+'));
        Append(r, Frac({Coefficient()}, Operand(v)));
        return Equals(r, Frac(Poly(v, 2), Operand(v)));
      }
      case 2: return Equals(Frac({Num(1)}, Frac({Num(1)}, {Let(v)})), {Let(v)});  // nested
      default: return Equals({Let('f'), Atom(Node::Kind::Open, "leftpar"), Let(v), Atom(Node::Kind::Close, "rightpar")},
                             Frac({Let(v), With(Ent("pi"), LinkType::Rsup, {Num(2)})}, {Coefficient()}));
    }
  }

  Row RootFormula() {
    const char v = Variable();
    switch (rnd_.Below(3)) {
      case 0: {  // the quadratic formula
        Row upper{Op('-'), Let('b'), Ent("pm")};
        Append(upper, Sqrt({With(Let('b'), LinkType::Rsup, {Num(2)}), Op('-'), Num(4), Let('a'), Let('c')}));
        return Equals({Let('x')}, Frac(upper, {Num(2), Let('a')}));
      }
      case 1: return Equals(Sqrt(Poly(v, 2)), Operand(v));
      default: return Equals(Root({Num(3 + rnd_.Below(3))}, {Let(v)}), {With(Let(v), LinkType::Rsup, Frac({Num(1)}, {Num(3)}))});
    }
  }

  Row ScriptFormula() {
    switch (rnd_.Below(3)) {
      case 0: {  // a_n = a_1 + (n - 1) d
        Row r{With(Let('a'), LinkType::Rsub, {Let('n')}), Op('='), With(Let('a'), LinkType::Rsub, {Num(1)}), Op('+')};
        Append(r, Paren({Let('n'), Op('-'), Num(1)}));
        r.push_back(Let('d'));
        return r;
      }
      case 1: {  // x_i^2 + y_i^2 = r^2
        const char v = Variable();
        return {With(With(Let(v), LinkType::Rsub, {Let('i')}), LinkType::Rsup, {Num(2)}), Op('+'),
                With(With(Let('y'), LinkType::Rsub, {Let('i')}), LinkType::Rsup, {Num(2)}), Op('='),
                With(Let('r'), LinkType::Rsup, {Num(2)})};
      }
      default:  // e^{i theta} = cos theta + i sin theta
        return {With(Let('e'), LinkType::Rsup, {Let('i'), Ent("theta")}), Op('='), Ent("cos"), Ent("theta"), Op('+'),
                Let('i'), Ent("sin"), Ent("theta")};
    }
  }

  Row SumFormula() {
    const char k = rnd_.Chance(50) ? 'k' : 'i';
    Node sum = With(With(Ent("sum"), LinkType::Under, {Let(k), Op('='), Num(rnd_.Below(2))}), LinkType::Upper,
                    {rnd_.Chance(70) ? Let('n') : Ent("infty")});
    Row r{sum};
    if (rnd_.Chance(50)) {
      r.push_back(With(Let(k), LinkType::Rsup, {Num(2)}));
      return Equals(r, Frac(Cat({{Let('n')}, Paren({Let('n'), Op('+'), Num(1)}), Paren({Num(2), Let('n'), Op('+'), Num(1)})}),
                            {Num(6)}));
    }
    Append(r, Frac({Num(1)}, {With(Let(k), LinkType::Rsup, {Num(2)})}));
    return Equals(r, Frac({With(Ent("pi"), LinkType::Rsup, {Num(2)})}, {Num(6)}));
  }

  Row IntegralFormula() {
    const char v = rnd_.Chance(70) ? 'x' : 't';
    Node integral = With(With(Ent("int"), LinkType::Rsub, {Num(0)}), LinkType::Rsup, {rnd_.Chance(70) ? Num(1) : Ent("pi")});
    Row r{integral};
    if (rnd_.Chance(50)) {
      Append(r, Poly(v, 2));
    } else {
      r.push_back(Ent("sin"));
      r.push_back(Let(v));
    }
    r.push_back(Let('d'));
    r.push_back(Let(v));
    return Equals(r, Frac({Num(1 + rnd_.Below(5))}, {Num(2 + rnd_.Below(9))}));
  }

  Row LimitFormula() {
    const char v = 'x';
    Row r{With(Ent("lim"), LinkType::Under, {Let(v), Ent("rightarrow"), rnd_.Chance(50) ? Num(0) : Ent("infty")})};
    Append(r, Frac({Ent("sin"), Let(v)}, {Let(v)}));
    return Equals(r, {Num(1)});
  }

  Row TrigFormula() {
    const char* f = rnd_.Chance(50) ? "sin" : "cos";
    if (rnd_.Chance(50)) {
      return {With(Ent("sin"), LinkType::Rsup, {Num(2)}), Ent("theta"), Op('+'), With(Ent("cos"), LinkType::Rsup, {Num(2)}),
              Ent("theta"), Op('='), Num(1)};
    }
    Row r{Ent(f)};
    Append(r, Paren({Ent("alpha"), Op('+'), Ent("beta")}));
    return Equals(r, {Ent(f), Ent("alpha"), Ent("cos"), Ent("beta"), Op('+'), Ent("cos"), Ent("alpha"), Ent("sin"),
                      Ent("beta")});
  }

  Row MatrixFormula() {
    const int n = rnd_.Chance(70) ? 2 : 3;
    Node m;
    m.kind = Node::Kind::Matrix;
    m.text = rnd_.Chance(75) ? "parenthesis" : "bracket";
    for (int i = 0; i < n; ++i) {
      std::vector<Row> cells;
      for (int j = 0; j < n; ++j) {
        if (rnd_.Chance(60)) {
          cells.push_back({Num(rnd_.Below(10))});
        } else {
          cells.push_back({With(Let('a'), LinkType::Rsub, {Num((i + 1) * 10 + j + 1)})});
        }
      }
      m.cells.push_back(std::move(cells));
    }
    return Equals({Let('A')}, {m});
  }

  Random rnd_;
};

// ---- writers -------------------------------------------------------------------------

inline const char* LinkName(LinkType t) {
  switch (t) {
    case LinkType::Upper: return "upper";
    case LinkType::Under: return "under";
    case LinkType::Rsup: return "rsup";
    case LinkType::Rsub: return "rsub";
    case LinkType::Lsup: return "lsup";
  }
  return "";
}

inline std::string FormulaGenerator::OmlOf(const Row& row) {
  std::string out;
  for (const Node& n : row) {
    if (n.kind == Node::Kind::Matrix) {
      out += "<marray type=\"" + n.text + "\">";
      for (const auto& cells : n.cells) {
        out += "<melem>";
        for (std::size_t j = 0; j < cells.size(); ++j) {
          if (j != 0) out += "<munit entity=\"1\">Tab</munit>";
          out += OmlOf(cells[j]);
        }
        out += "</melem>";
      }
      out += "</marray>";
      continue;
    }
    std::string links;
    for (const Link& l : n.links) links += std::string("<mlink type=\"") + LinkName(l.type) + "\">" + OmlOf(l.content) + "</mlink>";
    switch (n.kind) {
      case Node::Kind::Number:
        for (std::size_t i = 0; i < n.text.size(); ++i) {
          out += "<munit>" + n.text.substr(i, 1) + (i + 1 == n.text.size() ? links : std::string()) + "</munit>";
        }
        break;
      case Node::Kind::Letter:
      case Node::Kind::Operator: out += "<munit>" + n.text + links + "</munit>"; break;
      default: out += "<munit entity=\"1\">" + n.text + links + "</munit>"; break;
    }
  }
  return out;
}

// MathML of one row; several nodes go into an mrow where a single argument is needed.
namespace detail {

inline std::string Mrow(const std::string& inner, std::size_t items) { return items == 1 ? inner : "<mrow>" + inner + "</mrow>"; }

struct EntityMathMl {
  const char* name;
  const char* tag;
  const char* text;
};
inline constexpr EntityMathMl kEntities[] = {
    {"pi", "mi", "\xCF\x80"},          {"theta", "mi", "\xCE\xB8"},      {"alpha", "mi", "\xCE\xB1"},
    {"beta", "mi", "\xCE\xB2"},        {"infty", "mi", "\xE2\x88\x9E"},  {"pm", "mo", "\xC2\xB1"},
    {"rightarrow", "mo", "\xE2\x86\x92"}, {"sin", "mi", "sin"},          {"cos", "mi", "cos"},
    {"lim", "mo", "lim"},              {"sum", "mo", "\xE2\x88\x91"},    {"int", "mo", "\xE2\x88\xAB"},
    {"leftpar", "mo", "("},            {"rightpar", "mo", ")"},
};

inline std::string Token(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Number: return "<mn>" + n.text + "</mn>";
    case Node::Kind::Letter: return "<mi>" + n.text + "</mi>";
    case Node::Kind::Operator:
      return "<mo>" + (n.text == "-" ? std::string("\xE2\x88\x92") : n.text == "<" ? std::string("&lt;") : n.text) + "</mo>";
    default:
      for (const EntityMathMl& e : kEntities) {
        if (n.text == e.name) return std::string("<") + e.tag + ">" + e.text + "</" + e.tag + ">";
      }
      return "<mi>" + n.text + "</mi>";
  }
}

inline const Row* LinkOf(const Node& n, LinkType t) {
  for (const Link& l : n.links) {
    if (l.type == t) return &l.content;
  }
  return nullptr;
}

}  // namespace detail

inline std::string FormulaGenerator::MathMlOf(const Row& row) {
  using detail::LinkOf;
  using detail::Mrow;
  auto arg = [](const Row* r) { return Mrow(MathMlOf(*r), r->size()); };
  std::string out;
  std::vector<std::size_t> opens;  // where the open parentheses not yet closed begin in out
  for (std::size_t i = 0; i < row.size(); ++i) {
    const Node& n = row[i];
    if (n.kind == Node::Kind::Matrix) {
      const bool bracket = n.text == "bracket";
      out += std::string("<mrow><mo>") + (bracket ? "[" : "(") + "</mo><mtable>";
      for (const auto& cells : n.cells) {
        out += "<mtr>";
        for (const Row& c : cells) out += "<mtd>" + MathMlOf(c) + "</mtd>";
        out += "</mtr>";
      }
      out += std::string("</mtable><mo>") + (bracket ? "]" : ")") + "</mo></mrow>";
      continue;
    }
    if (n.kind == Node::Kind::Open) opens.push_back(out.size());
    const Row* upper = LinkOf(n, LinkType::Upper);
    const Row* under = LinkOf(n, LinkType::Under);
    const Row* sup = LinkOf(n, LinkType::Rsup);
    const Row* sub = LinkOf(n, LinkType::Rsub);
    const Row* index = LinkOf(n, LinkType::Lsup);
    std::string base;
    if (n.kind == Node::Kind::Entity && n.text == "frac") {
      out += "<mfrac>" + arg(upper) + arg(under) + "</mfrac>";
      continue;
    }
    if (n.kind == Node::Kind::Entity && n.text == "sqrt") {
      out += index != nullptr ? "<mroot>" + arg(under) + arg(index) + "</mroot>" : "<msqrt>" + MathMlOf(*under) + "</msqrt>";
      continue;
    }
    if (n.kind == Node::Kind::Close && (sup != nullptr || sub != nullptr) && !opens.empty()) {
      // The scripts of a group belong to the whole group in MathML.
      base = "<mrow>" + out.substr(opens.back()) + detail::Token(n) + "</mrow>";
      out.erase(opens.back());
    } else {
      base = detail::Token(n);
    }
    if (n.kind == Node::Kind::Close && !opens.empty()) opens.pop_back();
    if (under != nullptr && upper != nullptr) {
      out += "<munderover>" + base + arg(under) + arg(upper) + "</munderover>";
    } else if (under != nullptr) {
      out += "<munder>" + base + arg(under) + "</munder>";
    } else if (sub != nullptr && sup != nullptr) {
      out += "<msubsup>" + base + arg(sub) + arg(sup) + "</msubsup>";
    } else if (sup != nullptr) {
      out += "<msup>" + base + arg(sup) + "</msup>";
    } else if (sub != nullptr) {
      out += "<msub>" + base + arg(sub) + "</msub>";
    } else {
      out += base;
    }
    // A function name applies to what follows it.
    if (n.kind == Node::Kind::Entity && (n.text == "sin" || n.text == "cos")) out += "<mo>\xE2\x81\xA1</mo>";
  }
  return out;
}

inline std::vector<Formula> GenerateFormulas(int count, std::uint64_t seed) {
  FormulaGenerator g(seed);
  std::vector<Formula> formulas;
  formulas.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) formulas.push_back(g.Next());
  for (Formula& f : formulas) f.mathml = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" + f.mathml + "</math>";
  return formulas;
}

}  // namespace bench_formulas
