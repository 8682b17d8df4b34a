// A LaTeX file on the road a user takes: imported by the TeX interpreter into a new
// document, loaded into an edit control and written back from it (as the export's
// update of the document does), then exported as LaTeX with the preamble the import
// kept, as XHTML with MathML and as a Word document. roundtrip_documents.sh compiles the
// LaTeX and checks every file with the outside tools.
//
//   bench_latex_roundtrip SOURCE.tex|SOURCE.oml OUT_FOLDER [platex|pdflatex]
//
// Writes OUT_FOLDER/NAME-export.tex, NAME.xhtml, NAME.docx, NAME-imported.oml (the
// import's document) and NAME.oml (the document as the control wrote it), and prints the formulas' TeX runs that name a command
// (one a line, "tex-run: \command").
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "converter/Converter.h"
#include "converter/LatexOptions.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "texinterp/TexExports.h"
#include "texinterp/TexInterpreterLibrary.h"
#include "word/Oml2Word.h"

namespace fs = std::filesystem;

namespace {

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The commands that formulas keep as TeX runs: each run's first control word.
void CollectTexRuns(const xml::Node& node, bool inMath, std::set<std::string>& out) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    const bool math = inMath || child.isElementNamed(u"mblock");
    if (math && child.isElementNamed(u"tex")) {
      const std::string run = text::Utf16ToUtf8(child.text());
      const std::size_t at = run.find('\\');
      if (at != std::string::npos) {
        std::size_t end = at + 1;
        while (end < run.size() && std::isalpha(static_cast<unsigned char>(run[end])) != 0) ++end;
        if (end == at + 1 && end < run.size()) ++end;
        out.insert(run.substr(at, end - at));
      }
    }
    CollectTexRuns(child, math, out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE.tex OUT_FOLDER [platex|pdflatex]\n", argv[0]);
    return 2;
  }
  const fs::path source = argv[1];
  const fs::path folder = argv[2];
  const bool platex = argc > 3 && std::string(argv[3]) == "platex";
  QGuiApplication app(argc, argv);
  fs::create_directories(folder);
  const fs::path tables = folder / ".interpreter";
  fs::create_directories(tables);
  if (GlyphbankPack_Initialize() != 1 || !QXMLInterpreterAttachAt(tables) || XMLConverter_Initialize() != 1 ||
      !RegisterEditControlClass()) {
    std::fprintf(stderr, "the libraries did not start\n");
    return 1;
  }

  // The import, as File > Import > LaTeX File makes the document; a document of the
  // editor's own (.oml, .xml) is opened as it is, with no preamble of its own.
  xml::Document imported;
  std::string preambleText;
  if (source.extension() == ".oml" || source.extension() == ".xml") {
    if (!imported.load(source.string())) {
      std::fprintf(stderr, "%s was not opened\n", source.string().c_str());
      return 1;
    }
  } else {
    imported.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><head/><body/></OrvaneDocument>"));
    xml::Node body = imported.documentElement().selectSingleNode(std::string_view("body"));
    char* preamble = nullptr;
    if (!interpretTEXtoXMLDOM(source.string().c_str(), &imported, &body, &preamble)) {
      std::fprintf(stderr, "%s was not imported\n", source.string().c_str());
      return 1;
    }
    preambleText = preamble != nullptr ? preamble : "";
    interpreterDeletePreamble(&preamble);
  }

  // Through the editor: loaded into a control and written back.
  const HWND control =
      CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
  const xml::Node node = imported.asNode();
  xml::Document edited;
  edited.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><head/><body/></OrvaneDocument>"));
  if (control == nullptr || SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) != 1 ||
      SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&edited)) != 1) {
    std::fprintf(stderr, "the edit control did not take the document\n");
    return 1;
  }
  DestroyWindow(control);

  const std::string name = source.stem().string();
  WriteText(folder / (name + "-imported.oml"), text::Utf16ToUtf8(imported.asNode().xml()));
  WriteText(folder / (name + ".oml"), text::Utf16ToUtf8(edited.asNode().xml()));
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  converter::WriteBlockInt32(
      block, 20, static_cast<std::int32_t>(platex ? converter::LatexEngine::Platex : converter::LatexEngine::PdfLatex));
  int failures = 0;
  if (ConvertOMLtoTeXwithSetting(edited, (folder / (name + "-export.tex")).string().c_str(), block.data(),
                                 preambleText.c_str()) == 0) {
    std::fprintf(stderr, "the LaTeX export failed\n");
    ++failures;
  }
  if (ConvertXMLtoHTML(edited, (folder / (name + ".xhtml")).string().c_str()) == 0) {
    std::fprintf(stderr, "the XHTML export failed\n");
    ++failures;
  }
  if (Oml2WordWin(nullptr, edited, (folder / (name + ".docx")).string().c_str()) == 0) {
    std::fprintf(stderr, "the Word export failed\n");
    ++failures;
  }
  std::set<std::string> runs;
  CollectTexRuns(edited.asNode(), false, runs);
  for (const std::string& run : runs) std::printf("tex-run: %s\n", run.c_str());
  QXMLInterpreterDetach();
  GlyphbankPack_Terminate();
  fs::remove_all(tables);
  return failures == 0 ? 0 : 1;
}
