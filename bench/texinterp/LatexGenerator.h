// A long LaTeX document as a mathematics teacher's collection of worksheets grows:
// sections, paragraphs of English and Japanese text with inline formulas, displayed
// formulas and equations, lists, emphasis. The same bytes every time (a fixed
// pseudo-random sequence), so that runs compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tex_bench {

// Builds the text by appending fragments picked from three fixed tables, with a small generator
// held in a local variable choosing each one. Every pick advances that one state, so the order of
// the draws is part of the output: adding a table entry or a draw changes the text after it, and
// timings no longer compare with earlier runs.
inline std::string GenerateLatexDocument(std::size_t targetBytes) {
  static const char* const kSentences[] = {
      "The function is continuous on the closed interval, so it takes a largest value.",
      "We check the boundary cases first and then the points where the derivative vanishes.",
      "Each term of the sequence is bounded by the one before it.",
      "二次関数のグラフは放物線であり、頂点の座標は平方完成で求められます。",
      "この不等式は、すべての実数について成り立ちます。",
      "表にまとめると、増減がよくわかります。",
      "By induction on the number of vertices the claim holds for every graph.",
      "ボールを投げ上げたときの高さを、時間の関数として考えましょう。",
  };
  // Bare math without delimiters; the places that use an entry put the dollar signs around it.
  static const char* const kInline[] = {
      "x^{2}+y^{2}=r^{2}", "\\frac{a}{b}", "a_{n+1}=2a_{n}+1", "\\sqrt{x^{2}+1}", "\\sqrt[3]{8}=2",
      "\\alpha+\\beta=\\gamma", "f'(x)=3x^{2}-1", "\\sum_{k=1}^{n}k", "\\lim_{x\\rightarrow 0}\\frac{\\sin x}{x}=1",
      "\\hat{x}_{i}", "\\int_{0}^{1}x^{2}dx", "e^{-x^{2}}", "\\vec{v}\\cdot\\vec{w}", "a\\leq b",
  };
  // These entries bring their own delimiters and final newline, so they are appended as they are.
  static const char* const kDisplay[] = {
      "\\[\n\\sum_{k=1}^{n}k^{2}=\\frac{n(n+1)(2n+1)}{6}\n\\]\n",
      "\\begin{equation}\nx=\\frac{-b\\pm\\sqrt{b^{2}-4ac}}{2a}\n\\end{equation}\n",
      "$$\n\\int_{0}^{\\infty}e^{-x}dx=1\n$$\n",
      "\\begin{equation*}\n\\left(\\frac{1}{1+\\frac{1}{x}}\\right)^{2}\\geq 0\n\\end{equation*}\n",
  };
  std::uint32_t state = 12345;
  const auto next = [&state](std::size_t n) {
    // Unsigned arithmetic wraps modulo 2^32. The low bits of such a sequence repeat quickly (the
    // lowest merely alternates), so the shift drops eight of them. The first call gives state
    // 87628868, shifted 342300, and modulo 8 picks sentence 4.
    state = state * 1664525u + 1013904223u;
    return static_cast<std::size_t>(state >> 8) % n;
  };
  std::string doc =
      "\\documentclass{article}\n\\usepackage{amsmath,amssymb}\n\\title{Worksheets}\n\\begin{document}\n"
      "\\maketitle\n\n";
  // Size is tested only between sections, so the result overshoots the target; a target of 0 gives
  // no section.
  for (int section = 1; doc.size() < targetBytes; ++section) {
    doc += "\\section{Worksheet " + std::to_string(section) + "}\n\n";
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
      for (int sentence = 0; sentence < 5; ++sentence) {
        doc += kSentences[next(std::size(kSentences))];
        doc += " Let $";
        doc += kInline[next(std::size(kInline))];
        doc += "$ ";
        // Takes one draw or two, with each outcome about a third likely.
        doc += next(3) == 0 ? "\\emph{hold} " : (next(2) == 0 ? "\\textbf{again} " : "");
        doc += "and so on.\n";
      }
      doc += "\n";
      if (next(2) == 0) doc += kDisplay[next(std::size(kDisplay))];
      if (next(4) == 0) {
        doc += "\\begin{itemize}\n";
        for (int item = 0; item < 3; ++item) {
          doc += "\\item ";
          doc += kSentences[next(std::size(kSentences))];
          doc += " $";
          doc += kInline[next(std::size(kInline))];
          doc += "$\n";
        }
        doc += "\\end{itemize}\n\n";
      }
    }
  }
  doc += "\\end{document}\n";
  return doc;
}

}  // namespace tex_bench
