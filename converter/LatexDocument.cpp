// The LaTeX file of a whole document: the preamble (the caller's or the default one for
// the engine the text needs), the title, one paragraph per line (the lines of an imported
// LaTeX file as the source lines they were, the author's paragraphs kept), headings by
// their line style; lines that hold one piece of TeX source together (a display, a verbatim, a
// group) with no blank line between them. The file is UTF-8 for both engines: platex
// reads UTF-8 (TeX Live's default input encoding), pdfLaTeX through inputenc; each
// character either engine refuses is written in a form it takes (LatexCharacters.h).
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/Converter.h"
#include "converter/LatexOptions.h"
#include "converter/LatexWriter.h"
#include "converter/OutputFile.h"
#include "platform/text/Encoding.h"

namespace converter {
namespace {

bool Named(const xml::Node& node, std::u16string_view name) {
  return node.nodeType() == xml::NodeType::Element && node.isElementNamed(name);
}

// A small \ruby of our own, so that a document with readings compiles with no ruby
// package; a preamble that loads pxrubrica or okumacro keeps theirs.
constexpr const char* kRubyMacro =
    "\\providecommand*{\\ruby}[2]{\\ensuremath{\\overset{\\text{\\tiny #2}}{\\text{#1}}}}\n";

// graphicx for a text without Japanese, which pdfLaTeX compiles to a PDF and the program's
// own compile runs through platex and dvipdfmx: under pTeX (which has \kanjiskip) the
// pictures' sizes come from dvipdfmx, as the dvips default cannot read them from a PNG.
constexpr const char* kGraphicxForEitherEngine =
    "\\ifdefined\\kanjiskip\\usepackage[dvipdfmx]{graphicx}\\else\\usepackage{graphicx}\\fi\n";

struct Paper {
  const char* japanese;  // jarticle class option
  const char* western;   // article class option
};
constexpr Paper kPapers[] = {
    {"a4j", "a4paper"}, {"b5j", "b5paper"}, {"a5j", "a5paper"}, {"b4j", "b4paper"}, {"letterpaper", "letterpaper"}};

std::string Preamble(const LatexOptions& o, bool japanese, bool pageFrame) {
  std::string classOptions = japanese ? kPapers[o.paper].japanese : kPapers[o.paper].western;
  if (o.fontSize != 0) classOptions += "," + std::to_string(o.fontSize) + "pt";
  if (o.landscape) classOptions += ",landscape";
  std::string out;
  if (japanese) {
    out += "\\documentclass[" + classOptions + "]{jarticle}\n";
  } else {
    out += "\\documentclass[" + classOptions + "]{article}\n";
    out += "\\usepackage[utf8]{inputenc}\n\\usepackage[T1]{fontenc}\n";
  }
  // \mathscr needs the rsfs fonts, which a TeX installation may lack: \mathcal stands in.
  if (o.mathPackages) {
    out += "\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\usepackage{latexsym}\n"
           "\\IfFileExists{rsfs10.tfm}{\\usepackage{mathrsfs}}{\\providecommand*{\\mathscr}{\\mathcal}}\n";
  }
  out += "\\usepackage{textcomp}\n";
  if (o.graphicx) out += japanese ? "\\usepackage[dvipdfmx]{graphicx}\n" : kGraphicxForEitherEngine;
  // ulem ships with TeX Live's generic packages, which a LaTeX installation may lack.
  if (o.ulem) out += "\\IfFileExists{ulem.sty}{\\usepackage[normalem]{ulem}}{}\n";
  const int margin = o.marginMm != 0 ? o.marginMm : (pageFrame ? 15 : 0);
  if (margin != 0) {
    out += std::string("\\usepackage[") + (japanese ? "dvipdfmx," : "") + "margin=" + std::to_string(margin) +
           "mm]{geometry}\n";
  }
  out += kRubyMacro;
  out += "\\providecommand*{\\sout}[1]{#1}\n";
  return out;
}

// Whether a preamble is the default one for the options and the engine (platex or not),
// with the page frame's margin or (pageFrame false) either way.
// Carriage returns, and blanks and line ends at the text's end, do not count (an edit
// box or a file of another system may add or drop them).
bool IsDefaultPreamble(std::string_view preamble, const LatexOptions& o, bool platex, bool pageFrame = false) {
  const auto trimmed = [](std::string_view text) {
    std::string kept;
    for (char c : text) {
      if (c != '\r') kept += c;
    }
    kept.erase(std::min(kept.size(), kept.find_last_not_of(" \t\n") + 1));
    return kept;
  };
  if (trimmed(preamble) == trimmed(Preamble(o, platex, true))) return true;
  return !pageFrame && trimmed(preamble) == trimmed(Preamble(o, platex, false));
}

bool DocumentHasJapanese(const xml::Document& document) {
  const xml::Node root = document.documentElement();
  return root && HasJapanese(root.text());
}

// Heading commands of the line styles; headings carry their own numbers in the text.
const char* HeadingCommand(const std::u16string& style) {
  if (style == u"section") return "\\section*";
  if (style == u"subsection") return "\\subsection*";
  if (style == u"subsubsection") return "\\subsubsection*";
  return nullptr;
}

// What the lines written so far leave open for the lines after them. The import keeps
// one source line per paragraph, so an environment it did not read stays TeX source
// over several paragraphs: an align's lines must join into one display with no blank
// line between them (displays nest: an align* inside a gather), and a list takes
// nothing before its first \item.
class OpenEnvironments {
 public:
  bool InDisplay() const { return displays_ > 0; }
  bool InVerbatim() const { return !verbatimEnd_.empty(); }
  bool BeforeFirstItem() const { return !lists_.empty() && !lists_.back().item; }

  void Observe(std::string_view latex) {
    for (std::size_t i = 0; i < latex.size(); ++i) {
      if (InVerbatim()) {
        // Nothing inside a verbatim is a command, a comment or a brace.
        const std::size_t end = latex.find(verbatimEnd_, i);
        if (end == std::string_view::npos) return;
        i = end + verbatimEnd_.size() - 1;
        verbatimEnd_.clear();
        continue;
      }
      if (latex[i] == '%') {
        while (i < latex.size() && latex[i] != '\n') ++i;
        continue;
      }
      if (latex[i] == '$') {
        // "$x$$y$" is two formulas: "$$" opens or closes a display only outside one.
        if (!inline_ && i + 1 < latex.size() && latex[i + 1] == '$') {
          displays_ = displays_ > 0 ? displays_ - 1 : 1;
          ++i;
        } else {
          inline_ = !inline_;
        }
        continue;
      }
      if (latex[i] != '\\' || i + 1 == latex.size()) continue;
      const std::string_view rest = latex.substr(i + 1);
      if (rest[0] == '[') {
        ++displays_;
      } else if (rest[0] == ']') {
        if (displays_ > 0) --displays_;
      } else if (rest.starts_with("item") || rest.starts_with("bibitem")) {
        if (!lists_.empty()) lists_.back().item = true;
      } else if (rest.starts_with("begin{") || rest.starts_with("end{")) {
        const std::size_t open = rest.find('{');
        const std::size_t close = rest.find('}', open);
        if (close == std::string_view::npos) continue;
        const std::string_view name = rest.substr(open + 1, close - open - 1);
        const bool begin = rest[0] == 'b';
        if (begin && (name == "verbatim" || name == "verbatim*")) {
          verbatimEnd_ = "\\end{" + std::string(name) + "}";
          i += close + 1;
          continue;
        }
        if (IsDisplayEnvironment(name)) {
          if (begin) ++displays_;
          else if (displays_ > 0) --displays_;
        } else if (IsList(name)) {
          if (begin) lists_.push_back({std::string(name), false});
          else if (!lists_.empty() && lists_.back().name == name) lists_.pop_back();
        }
      }
      ++i;  // "\\" is one command: its second backslash begins nothing
    }
  }

 private:
  static bool IsList(std::string_view name) {
    for (std::string_view list : {"itemize", "enumerate", "description", "list", "thebibliography", "trivlist"}) {
      if (name == list) return true;
    }
    return false;
  }
  struct List {
    std::string name;
    bool item;
  };
  int displays_ = 0;
  bool inline_ = false;      // inside "$...$"
  std::string verbatimEnd_;  // "\end{verbatim}" inside a verbatim, else empty
  std::vector<List> lists_;
};

// Where a line stands among the lines of the author's LaTeX source (`texline` on the
// lines a file's import made): such a line ends with a line end only, so that the lines
// of one paragraph stay one paragraph; an empty one is the empty line between paragraphs.
struct SourceLine {
  bool source = false;     // the line is a source line
  bool continues = false;  // and the next line is one too
  // What ends a paragraph or block written whole after this line.
  const char* BlockEnd() const { return source && continues ? "\n" : "\n\n"; }
};

bool IsSourceLine(const xml::Node& line) {
  return Named(line, u"p") && line.getAttribute(std::string_view("texline")) == u"1";
}

void AppendParagraph(std::string& out, const xml::Node& p, const LatexOptions& o, const LatexWriterOptions& writer,
                     OpenEnvironments& open, SourceLine where) {
  if (open.InVerbatim()) {
    // Every line as it stands, an empty one too.
    const std::string line = InlineLatex(p, writer, true);
    open.Observe(line);
    out += line + "\n";
    if (!open.InVerbatim() && !(where.source && where.continues)) out += "\n";
    return;
  }
  if (open.InDisplay()) {
    const std::string line = DisplaySourceLatex(p, writer);
    open.Observe(line);
    if (!line.empty()) out += line + "\n";
    if (!open.InDisplay() && !(where.source && where.continues)) out += "\n";
    return;
  }
  const std::string display = DisplayedEquationArray(p, writer);
  if (!display.empty()) {
    out += display + where.BlockEnd();
    return;
  }
  std::string line = InlineLatex(p, writer);
  open.Observe(line);
  if (open.InDisplay() || open.InVerbatim()) {
    // The display or verbatim goes on in the next lines: no blank line may come inside it.
    out += line + "\n";
    return;
  }
  const std::u16string style = p.getAttribute(std::string_view("style"));
  const std::u16string align = p.getAttribute(std::string_view("align"));
  if (const char* heading = o.headings ? HeadingCommand(style) : nullptr) {
    out += std::string(heading) + "{" + line + "}\n\n";
    return;
  }
  if (style == u"pagetitle") line = "{\\Large " + line + "}";
  if (where.source && style.empty() && align.empty()) {
    // The author's line as it was: an empty one ends the paragraph (one empty line is
    // enough, whatever stood before it).
    // A line end the line itself ends with (a stray one at the file's end) is the
    // line's own: one line end follows it.
    while (line.ends_with('\n')) line.pop_back();
    if (line.empty() && out.ends_with("\n\n")) return;
    out += line + where.BlockEnd();
    return;
  }
  if (line.empty()) {
    // An empty line keeps its place with an empty box, which a list takes only after an \item.
    if (!open.BeforeFirstItem()) out += o.lineBreaks ? "\\mbox{}\\\\\n" : "\\mbox{}\n\n";
    return;
  }
  if (align == u"center" || align == u"right") {
    const char* environment = align == u"center" ? "center" : "flushright";
    out += std::string("\\begin{") + environment + "}\n" + line + "\n\\end{" + environment + "}\n\n";
    return;
  }
  // A line that begins with a group after one that ended with a group holds the further
  // arguments of the command before it (\markboth{..} and {..} on the next line).
  if (line.front() == '{' && out.ends_with("}\n\n")) out.pop_back();
  out += line + (o.lineBreaks ? "\\\\\n" : "\n\n");
}

// Lines the import split a group over (a \def over several source lines): the index of
// the line whose tex runs close the group the runs of line `first` open, else `first`.
std::size_t GroupEnd(const std::vector<xml::Node>& lines, std::size_t first) {
  constexpr std::size_t kMostLines = 200;
  int depth = 0;
  if (!Named(lines[first], u"p") || !TexRunsDepthAfter(lines[first], depth) || depth == 0) return first;
  for (std::size_t i = first + 1; i < lines.size() && i - first <= kMostLines; ++i) {
    if (!Named(lines[i], u"p") || !TexRunsDepthAfter(lines[i], depth)) return first;
    if (depth == 0) return i;
  }
  return first;
}

// The lines of one group, written as the source they were: no blank line between
// lines, which would end a paragraph inside the group.
void AppendGroupLines(std::string& out, const std::vector<xml::Node>& lines, std::size_t first, std::size_t last,
                      const LatexWriterOptions& writer, OpenEnvironments& open) {
  for (std::size_t i = first; i <= last; ++i) {
    const std::string line =
        open.InDisplay() ? DisplaySourceLatex(lines[i], writer) : InlineLatex(lines[i], writer, true);
    open.Observe(line);
    out += line + "\n";
  }
  const bool continues = IsSourceLine(lines[last]) && last + 1 < lines.size() && IsSourceLine(lines[last + 1]);
  if (!open.InDisplay() && !continues) out += "\n";
}

// Whether a picture of the document is included from the folder.
bool IncludesPictures(const xml::Document& document, const std::string& folder) {
  if (folder.empty()) return false;
  for (const xml::Node& img : document.selectNodes("//img")) {
    if (!IncludedPictureFile(img, folder).empty()) return true;
  }
  return false;
}

std::string DocumentLatex(const xml::Document& document, const LatexOptions& o, const char* preamble,
                          const std::string& folder) {
  const bool japanese = DocumentHasJapanese(document);
  const bool platex = o.engine == LatexEngine::Platex || (o.engine == LatexEngine::ByText && japanese);
  std::string out;
  if (o.usePreamble && preamble != nullptr && preamble[0] != '\0' && o.engine == LatexEngine::ByText &&
      IsDefaultPreamble(preamble, o, !platex)) {
    // The engine follows the text: the default preamble of the other engine, as the
    // option dialog first offers it, gives way to the one this text needs.
    out += Preamble(o, platex, IsDefaultPreamble(preamble, o, !platex, true));
  } else if (o.usePreamble && preamble != nullptr && preamble[0] != '\0') {
    out += preamble;
    if (out.back() != '\n') out += '\n';
    // A preamble of the user's may lack the ruby macro; \providecommand keeps theirs.
    out += kRubyMacro;
  } else {
    out += Preamble(o, platex, false);
  }
  if (IncludesPictures(document, folder)) {
    // A preamble without graphicx (the user's, or the default one without it) gets it.
    out += std::string("\\makeatletter\\@ifpackageloaded{graphicx}{}{") +
           (platex ? "\\usepackage[dvipdfmx]{graphicx}\n" : kGraphicxForEitherEngine) + "}\\makeatother\n";
  }
  LatexWriterOptions writer;
  writer.pictureFolder = folder;
  writer.equationNumberSeparator = o.equationNumberSeparator;
  writer.rubyAsMacro = o.rubyMacro;
  writer.dollarDelimiters = o.dollarDelimiters;
  writer.tablesAsTabular = o.tables;
  writer.platex = platex;

  const xml::Node root = document.documentElement();
  const xml::Node head = root ? root.selectSingleNode(std::string_view("head")) : xml::Node();
  const xml::Node title = head ? head.selectSingleNode(std::string_view("title")) : xml::Node();
  std::string titleText;
  if (title) titleText = InlineLatex(title, writer);
  if (o.title && !titleText.empty()) out += "\\title{" + titleText + "}\n\\author{}\n\\date{}\n";
  out += "\\begin{document}\n";
  if (o.title && !titleText.empty()) out += "\\maketitle\n";
  out += "\n";
  const xml::Node body = root ? root.selectSingleNode(std::string_view("body")) : xml::Node();
  if (body) {
    std::vector<xml::Node> lines;  // the lines and page breaks in order
    std::function<void(const xml::Node&)> collect = [&](const xml::Node& parent) {
      for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
        if (Named(child, u"p") || Named(child, u"page")) lines.push_back(child);
        else if (Named(child, u"section")) collect(child);
      }
    };
    collect(body);
    OpenEnvironments open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (Named(lines[i], u"page")) {
        out += "\\newpage\n\n";
        continue;
      }
      const std::size_t last = open.InDisplay() || open.InVerbatim() ? i : GroupEnd(lines, i);
      if (last > i) {
        AppendGroupLines(out, lines, i, last, writer, open);
        i = last;
      } else {
        const SourceLine where{IsSourceLine(lines[i]), i + 1 < lines.size() && IsSourceLine(lines[i + 1])};
        AppendParagraph(out, lines[i], o, writer, open, where);
      }
    }
  }
  out += "\\end{document}\n";
  return out;
}

}  // namespace
}  // namespace converter

int ConvertOMLtoTeXwithSetting(const xml::Document& document, const char* path, unsigned char* optionBlock,
                               const char* preamble) {
  if (path == nullptr || path[0] == '\0') return 0;
  try {
    const converter::LatexOptions options = converter::ReadLatexOptions(optionBlock);
    const std::u8string parent = std::filesystem::u8path(path).parent_path().u8string();
    const std::string folder(parent.begin(), parent.end());
    return converter::WriteWholeFile(path, converter::DocumentLatex(document, options, preamble,
                                                                    folder.empty() ? std::string(".") : folder))
               ? 1
               : 0;
  } catch (const xml::DomError&) {
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int getDefaultLaTeXOutputSetting(char* buffer, int size, unsigned char* optionBlock, int pageFrame, int,
                                 const char16_t*) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  const converter::LatexOptions options = converter::ReadLatexOptions(optionBlock);
  // The editor's documents are Japanese unless the block asks for pdfLaTeX.
  const std::string text = converter::Preamble(options, options.engine != converter::LatexEngine::PdfLatex,
                                               pageFrame != 0);
  if (text.size() + 1 > static_cast<std::size_t>(size)) return 0;
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  return 1;
}
