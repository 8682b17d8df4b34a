/*
 * Runs the TeX programs on the document's exported LaTeX file and reports how they ended. The file
 * names all derive from the document's TexPath by changing the extension: CompileLatex leaves the
 * .dvi and .log that the viewing and converting methods look for, so it has to come before them.
 * RunDviTool serves both PDF and PostScript, with BuildDviToolRun turning the user's command
 * setting into an argument list. Console, log window, messages and the opening of files are
 * reached through the callbacks in host_. The document is held by reference and must outlive the
 * tool chain.
 */
#include "app/TexToolChain.h"

#include <system_error>

#include "app/AppSettings.h"
#include "app/AppUtility.h"
#include "app/ConsoleBar.h"
#include "app/OrvaneEd2Doc.h"
#include "app/TexLogWindow.h"
#include "platform/text/Encoding.h"
#include "platform/win/UiText.h"

namespace app {
namespace fs = std::filesystem;
namespace {

enum class Text { Compiled, CompileFailed, NoPlatex, NoTool, ToolFailed, PdfMade, PsMade, NotDeleted, NoLog };
// One row for each enumerator of Text, in the same order: position is the only link between them,
// so a new text goes into the same place in both.
constexpr UiText kTexts[] = {
    {u"コンパイルが完了しました。", u"Compilation finished."},
    {u"コンパイルでエラーが発生しました。", u"The compilation failed."},
    {u"platex が見つかりません。コンパイルするには TeX Live をインストールしてください。",
     u"platex was not found. Install TeX Live to compile."},
    {u"%s が見つかりません。", u"%s was not found."},
    {u"%s の実行でエラーが発生しました。", u"%s ended with an error."},
    {u"PDFファイルを作成しました。", u"The PDF file was made."},
    {u"PostScriptファイルを作成しました。", u"The PostScript file was made."},
    {u"前のファイルを削除できません。", u"The earlier file cannot be deleted."},
    {u"ログファイルがありません。", u"There is no log file."},
};
std::u16string Say(Text which) { return std::u16string(UiTextOf(kTexts, which).Current()); }
// Fills the first "%s" only; a "%s" inside the value is left as it is. A text without the mark
// comes back unchanged.
std::u16string With(Text which, const std::u16string& value) {
  std::u16string text = Say(which);
  const auto at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

// Paper names of the DVI tools by the class option.
constexpr std::pair<const char16_t*, const char*> kPapers[] = {
    {u"b3j", "jisb3"},  {u"b4j", "jisb4"}, {u"b5j", "jisb5"}, {u"b3paper", "b3"}, {u"b4paper", "b4"},
    {u"b5paper", "b5"}, {u"a3j", "a3"},    {u"a5j", "a5"},    {u"a3paper", "a3"}, {u"a5paper", "a5"}};

// The error_code overload keeps a path that cannot be examined from throwing; it counts as no
// file, as does an empty path.
bool IsFile(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// A file that cannot be opened reads as empty, so a failed compile without a log is reported
// without an error line.
std::string ReadAll(const fs::path& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[8192];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// "DVIPDFMX.EXE" becomes "DVIPDFMX". The size must exceed 4, so a bare ".exe" is not cut down to
// an empty name. The cast to unsigned char is needed because tolower is undefined for negative
// values.
std::string EndingDropped(std::string program) {
  if (program.size() > 4) {
    std::string tail = program.substr(program.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".exe") program.resize(program.size() - 4);
  }
  return program;
}

}  // namespace

// The first line that starts with the class text decides, even when its option is unknown; later
// ones are not read. "\documentclass[b5j,12pt]" is cut at the comma to "b5j" and gives "jisb5".
// The text must stand at the very start of the line, so an indented or commented one is passed
// over.
std::string GetLatexPaperName(const std::u16string& preamble) {
  static constexpr std::u16string_view kClass = u"\\documentclass[";
  std::size_t start = 0;
  while (start <= preamble.size()) {
    std::size_t end = preamble.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = preamble.size();
    const std::u16string_view line(preamble.data() + start, end - start);
    if (line.starts_with(kClass)) {
      std::u16string_view option = line.substr(kClass.size());
      option = option.substr(0, option.find_first_of(u"[,"));
      for (const auto& [name, paper] : kPapers) {
        if (option == name) return paper;
      }
      return {};
    }
    start = end + 1;
  }
  return {};
}

// `any` records that a word has begun even if it has no characters, so "" yields an empty word
// while a run of blanks yields none. Quotes may open inside a word: -o"a b" is the single word -oa
// b. An unclosed quote takes the rest of the text, blanks included.
std::vector<std::string> SplitCommandWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (const char c : command) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

DviToolRun BuildDviToolRun(const std::string& command, const fs::path& dvi, const std::vector<std::string>& option,
                           const char* extension) {
  DviToolRun run;
  const fs::path folder = dvi.parent_path();
  const std::string name = dvi.stem().string();
  run.output = fs::path(dvi).replace_extension(extension);
  std::vector<std::string> words = SplitCommandWords(command);
  // An empty setting leaves the request without a program, though `output` is already filled in.
  if (words.empty()) return run;
  run.request.program = EndingDropped(words.front());
  run.request.workingFolder = folder;
  // The option words go ahead of the setting's own words, and so ahead of the DVI file's name.
  run.request.arguments = option;
  bool outputNext = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string word = words[i];
    bool substituted = false;
    for (std::size_t at; (at = word.find("%n")) != std::string::npos;) {
      word.replace(at, 2, name);
      substituted = true;
    }
    // For a DVI file named "-a.dvi", "%n.dvi" becomes "./-a.dvi". A word without "%n" keeps its
    // dash, as it is an option the user wrote.
    if (substituted && word.starts_with("-")) word = "./" + word;
    // Tracks the file the tool will write, since RunDviTool deletes and later checks that path.
    // For /w/a.dvi, "-o out/%n.pdf" gives /w/out/a.pdf. Only "-o" as a word of its own is
    // recognised, and the last one wins.
    if (outputNext) {
      run.output = fs::path(word).is_absolute() ? fs::path(word) : folder / word;
      outputNext = false;
    } else if (word == "-o") {
      outputNext = true;
    }
    run.request.arguments.push_back(word);
  }
  return run;
}

shell::ProcessRequest BuildCompileRun(const fs::path& platex, const fs::path& tex) {
  // The name given is the file's own in its folder: "./" keeps a name beginning with "-"
  // from being read as an option, and TeX takes the job name from it. Of the outside
  // commands only those TeX Live lists as safe may run: extractbb among them, through which
  // graphicx reads a picture's size for dvipdfmx (without it no document with a picture
  // compiles).
  return {platex, {"-interaction=nonstopmode", "-shell-restricted", "./" + tex.filename().string()}, tex.parent_path()};
}

TexToolChain::TexToolChain(COrvaneEd2Doc& document, TexHost host) : document_(document), host_(std::move(host)) {}

fs::path TexToolChain::TexFile() const { return fs::path(document_.TexPath()); }

fs::path TexToolChain::WithExtension(const char* extension) const {
  // Without this test an empty path would turn into a bare ".log" or ".dvi", a name relative to
  // the current folder.
  return document_.TexPath().empty() ? fs::path() : fs::path(document_.TexPath()).replace_extension(extension);
}

std::string TexToolChain::PaperName() const { return GetLatexPaperName(document_.LatexSettingInUse().preamble); }

// The command handlers repeat the checks they depend on, as files can come and go after the state
// was asked. The log (4003) needs no program, so it does not consult the tools found.
bool TexToolChain::IsEnabled(unsigned id) const {
  // The file first: the search for the programs is waited for only once there is one.
  switch (id) {
    case 4001:
      return IsFile(TexFile()) && TexToolsFound().texOpen;
    case 4002:
      return IsFile(TexFile()) && TexToolsFound().hasPlatex();
    case 4003:
      return IsFile(WithExtension(".log"));
    case 4004:
      return IsFile(WithExtension(".dvi")) && TexToolsFound().dviOpen;
    case 4005:
      return IsFile(WithExtension(".dvi")) && (TexToolsFound().hasDvipdfm() || TexToolsFound().hasDvipdfmx());
    case 4006:
      return IsFile(WithExtension(".dvi")) && TexToolsFound().hasDvips();
    default:
      return false;
  }
}

bool TexToolChain::CompileLatex() {
  const TexTools& tools = TexToolsFound();
  CConsoleDlg* console = host_.showConsole(host_.consoleVisible(), false);
  const fs::path tex = TexFile();
  const fs::path dvi = WithExtension(".dvi");
  std::error_code ec;
  // With the old DVI file gone, finding one after the run shows that this compile wrote it.
  fs::remove(dvi, ec);
  if (!tools.hasPlatex() || console == nullptr) {
    host_.reportFailure(Say(Text::NoPlatex));
    return false;
  }
  // Twice, so that references and the table of contents settle.
  const shell::ProcessRequest run = BuildCompileRun(tools.platex, tex);
  shell::ProcessOutcome outcome = RunConsoleCommand(*console, run);
  // The second run is skipped when the first fails; otherwise its outcome replaces the first one
  // and decides the result.
  if (outcome.Succeeded()) outcome = RunConsoleCommand(*console, run);
  PumpOneMessage();
  const fs::path log = WithExtension(".log");
  const bool compiled = outcome.Succeeded() && IsFile(dvi);
  if (compiled) {
    // After a success the log is only refreshed in a window that is already open; a failure opens
    // the window whenever there is a log.
    if (host_.texLogVisible() && IsFile(log)) host_.showTexLog(log.string());
    host_.say(Say(Text::Compiled));
    return true;
  }
  std::u16string why = Say(Text::CompileFailed);
  // A program that did not start has its reason in the outcome's message; one that started and
  // failed is explained by its log.
  if (!outcome.started) {
    why += u"\n" + text::Utf8ToUtf16(outcome.message);
  } else if (const std::string error = FirstTexError(ReadAll(log)); !error.empty()) {
    why += u"\n" + text::Utf8ToUtf16(error);
  }
  if (IsFile(log)) host_.showTexLog(log.string());
  host_.reportFailure(why);
  return false;
}

bool TexToolChain::OnEditLatexSource() {
  if (!TexToolsFound().texOpen || !IsFile(TexFile())) return false;
  return host_.open(TexFile().string());
}

bool TexToolChain::OnViewDvi() {
  const fs::path dvi = WithExtension(".dvi");
  if (!TexToolsFound().dviOpen || !IsFile(dvi)) return false;
  return host_.open(dvi.string());
}

bool TexToolChain::OnViewTexLog() {
  const fs::path log = WithExtension(".log");
  if (!IsFile(log)) {
    host_.reportFailure(Say(Text::NoLog));
    return false;
  }
  host_.showTexLog(log.string());
  return true;
}

int TexToolChain::OnDviToPdf() { return RunDviTool(true); }
int TexToolChain::OnDviToPs() { return RunDviTool(false); }

// Returns 1 when the output file was made and 0 otherwise. The tools found only decide whether to
// go on; the program that runs is the one named in the user's command setting.
int TexToolChain::RunDviTool(bool pdf) {
  const TexTools& tools = TexToolsFound();
  if (pdf ? !(tools.hasDvipdfm() || tools.hasDvipdfmx()) : !tools.hasDvips()) return 0;
  const fs::path dvi = WithExtension(".dvi");
  if (!IsFile(dvi)) return 0;
  AppSettings settings;
  const std::u16string command = pdf ? settings.GetDviToPdfCommand(nullptr) : settings.GetDviToPsCommand();
  CConsoleDlg* console = host_.showConsole(true, true);
  if (console == nullptr) return 0;
  std::vector<std::string> option;
  const std::string paper = PaperName();
  // The paper is passed only when the setting asks for it and the name is known: "b5j" gives "-p
  // jisb5" for PDF and "-t jisb5" for PostScript, as two separate arguments.
  if (settings.GetInt(settings::kDviAutoPageMode) != 0 && !paper.empty()) option = {pdf ? "-p" : "-t", paper};
  const DviToolRun run = BuildDviToolRun(text::Utf16ToUtf8(command), dvi, option, pdf ? ".pdf" : ".ps");
  std::error_code ec;
  // An earlier output must go first, or the check after the run could take it for the new one. If
  // it cannot be deleted, nothing is run.
  if (fs::exists(run.output, ec) && !fs::remove(run.output, ec)) {
    host_.reportFailure(u"\"" + text::Utf8ToUtf16(run.output.filename().string()) + u"\"\n" + Say(Text::NotDeleted) +
                        u"\n" + text::Utf8ToUtf16(ec.message()));
    return 0;
  }
  const shell::ProcessOutcome outcome = RunConsoleCommand(*console, run.request);
  PumpOneMessage();
  const std::u16string program = text::Utf8ToUtf16(run.request.program.filename().string());
  if (!outcome.started) {
    host_.reportFailure(With(Text::NoTool, program));
    return 0;
  }
  // Both are required: a tool may end without an error and still leave no file at the expected
  // place.
  if (!outcome.Succeeded() || !IsFile(run.output)) {
    host_.reportFailure(With(Text::ToolFailed, program));
    return 0;
  }
  if (pdf) {
    host_.say(Say(Text::PdfMade));
    // The result stays 1 whether or not the desktop opens the PDF, since the file has been made by
    // then.
    if (tools.pdfOpen) host_.open(run.output.string());
  } else {
    PrintConsoleText(*console, "- - - - - - - - - - - - - - - - - - - -\nCreate " + run.output.filename().string() +
                                   " is Success!\n");
    host_.say(Say(Text::PsMade));
  }
  return 1;
}

}  // namespace app
