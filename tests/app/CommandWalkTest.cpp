// Every command of the main window walked in the built program as a keyboard user gives it,
// offscreen, in each interface language: each item of each menu, each entry of the context
// menus (in text, in a formula, in a script, on a picture, in a table cell) and each key
// binding, from the table data/command-walk.tsv beside this file. A row names the scene it
// runs in (a document and the keys that put the caret where the command applies), the keys
// that give the command and what it must do:
//   doc      the saved document holds the text afterwards (and did not before);
//   dialog   a window of that title is in front, and Escape takes the program's window back;
//   front    the program's window has that title afterwards (a new document);
//   said     the words are heard;
//   box      a message box of that caption (and text) is met;
//   tick     the menu entry's tick changes (its menu opened before and after);
//   ends     the program ends;
//   ran      the picture editor the walk's program is set to was called (it leaves that
//            file in the walk's folder);
//   known    does nothing yet, for the reason given (the walk passes over it).
// A language's column holding "-" says the entry is not offered in that interface language:
// there it must not be reached.
// A row that does nothing else fails, as do a menu entry that cannot be reached (absent or
// greyed) and anything the command leaves open but a dialog. The rows of one scene run in
// one program start, one after another; the scenes of a language run side by side.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace {

constexpr int kProgramsAtOnce = 3;

struct Row {
  int line = 0;
  std::string scene;
  QString road;
  std::string effect;
  std::string japanese;
  std::string english;
  std::string what;
};

std::vector<Row> ReadTable() {
  std::ifstream in(SAYVANE_COMMAND_WALK_TABLE);
  std::vector<Row> rows;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(text);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    fields.resize(6);
    rows.push_back({line, fields[0], QString::fromStdString(fields[1]), fields[2], fields[3], fields[4], fields[5]});
  }
  return rows;
}

// The scene's base: its name up to the first dot ("text.speech" runs on "text").
std::string Base(const std::string &scene) { return scene.substr(0, scene.find('.')); }

struct Scene {
  std::string body;
  QStringList setup;  // before every row
};

const std::map<std::string, Scene> &Scenes() {
  static const std::map<std::string, Scene> scenes = {
      {"text", {"<p>abc def</p><p>ghi jkl</p>", {"Ctrl+Home", "Shift+End"}}},
      {"caret", {"<p>abc def</p><p>ghi jkl</p>", {"Ctrl+Home"}}},
      {"styled", {"<p>a<b>bc</b>d</p>", {"Ctrl+Home", "Shift+End"}}},
      {"link", {"<p><a id=\"top\">Top target</a></p><p><a href=\"top\">See here</a></p>", {"Ctrl+End", "Left"}}},
      {"formula",
       {"<p>x<mblock><munit>a</munit><munit>+</munit><munit>b</munit></mblock>y</p>", {"Ctrl+Home", "Right", "Right"}}},
      {"script",
       {"<p><mblock><munit>a<mlink type=\"rsup\"><munit>n</munit></mlink></munit></mblock>z</p>",
        {"Ctrl+End", "Left", "Left"}}},
      {"picture",
       {"<p>a<img src=\"pic.png\" width=\"10mm\" height=\"10mm\"/>b</p>", {"Ctrl+Home", "Right", "Shift+Right"}}},
      {"cell",
       {"<p>a<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\"><cell row=\"1\" col=\"1\"><p>p</p></cell>"
        "<cell row=\"1\" col=\"2\"><p>q</p></cell><cell row=\"2\" col=\"1\"><p>r</p></cell><cell row=\"2\" "
        "col=\"2\"><p>s</p></cell></table>z</p>",
        // Ctrl+Home in a cell goes to the cell's start first, then to the document's.
        {"Ctrl+Home", "Ctrl+Home", "Right", "Right"}}},
  };
  return scenes;
}

// What one row left in the speech record: the lines after its mark, up to the next mark.
std::vector<std::string> Segment(const std::vector<std::string> &record, int line) {
  const std::string mark = "[row " + std::to_string(line) + "]";
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string &said : record) {
    if (said.starts_with("[row ")) {
      if (in) break;
      in = said == mark;
      continue;
    }
    if (in) lines.push_back(said);
  }
  return lines;
}

bool Has(const std::vector<std::string> &lines, const std::string &text) {
  for (const std::string &line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::string Joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &line : lines) all += "  | " + line + "\n";
  return all;
}

// The keys that open the menu of a menu road ("Alt+V;seek:5803;Return") and highlight the
// entry, then say its tick; empty for any other road.
QStringList TickProbe(const QString &road) {
  QStringList keys = road.split(QLatin1Char(';'));
  if (keys.size() < 2 || keys.last() != QLatin1String("Return")) return {};
  keys.removeLast();
  return keys + QStringList{"wait:100", "ticked:", "settle:"};
}

class CommandWalkTest : public test_support::ProgramWalkTest {
 protected:
  CommandWalkTest() : ProgramWalkTest("command-walk") {}

  // The keys of one scene's run: a first save for the baseline, then every row between marks.
  QStringList Script(const std::string &scene, const std::vector<const Row *> &rows) const {
    const Scene &base = Scenes().at(Base(scene));
    const std::string folder = OutputFile(scene).string();
    QStringList keys = {"Ctrl+End", "text:q", "Backspace", "Ctrl+S", "wait:100",
                        QString::fromStdString("keep:" + folder + "/base.oml")};
    for (const Row *row : rows) {
      // The setup's own speech is over before the mark.
      keys << "settle:" << base.setup << "wait:300";
      const bool unknown = row->effect == "?";
      keys << QString::fromStdString("mark:[row " + std::to_string(row->line) + "]");
      if (row->effect == "tick" || unknown) keys << TickProbe(row->road);
      keys << row->road.split(QLatin1Char(';')) << "wait:250";
      if (row->effect == "front") keys << "front:";
      if (row->effect == "dialog" || unknown) keys << "front:" << "Escape" << "wait:150" << "front:";
      if (row->effect == "doc" || unknown) {
        keys << "settle:" << "Ctrl+S" << "wait:100"
             << QString::fromStdString("keep:" + folder + "/row" + std::to_string(row->line) + ".oml");
        // The next row starts from the document as it was.
        if (!unknown) keys << "Ctrl+Z" << "wait:50";
      }
      if (row->effect == "tick" || unknown) keys << "settle:" << TickProbe(row->road);
      keys << "settle:";
    }
    // Whatever the rows left unsaved is not kept.
    keys << "mark:[row 0]" << "mark:[walk] end" << "answer:no";
    return keys;
  }

  void RunScene(const std::string &scene, const std::vector<const Row *> &rows) {
    namespace fs = std::filesystem;
    const fs::path folder = OutputFile(scene);
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    fs::copy(OutputFile("config"), folder / "config", fs::copy_options::recursive);
    fs::copy_file(fs::path(SAYVANE_FIXTURES_DIR) / "printing/mark.png", folder / "pic.png");
    std::ofstream(folder / "walk.oml", std::ios::binary) << Document(Scenes().at(Base(scene)).body);
    test_support::RunOffscreenProgram(folder / "walk.oml", folder / "config", folder / "said.txt",
                                      Script(scene, rows), std::chrono::minutes(5), Program());
  }

  // Checks one row against what its scene's run left; true when it did what it says.
  bool Check(const Row &row, const std::vector<std::string> &record) {
    const std::filesystem::path folder = OutputFile(row.scene);
    const std::vector<std::string> lines = Segment(record, row.line);
    const std::string expected = japanese_ ? row.japanese : row.english;
    const std::string where = "row " + std::to_string(row.line) + " (" + row.what + ", keys " +
                              row.road.toStdString() + ") heard:\n" + Joined(lines);
    if (row.effect == "known") return true;
    if (row.effect == "ends") {
      EXPECT_FALSE(Has(record, "[walk] end")) << "did not end the program: " << where;
      return !Has(record, "[walk] end");
    }
    bool done = false;
    if (expected == "-") {
      EXPECT_TRUE(Has(lines, "[walk] not reached")) << "offered in a language it is not for: " << where;
      return Has(lines, "[walk] not reached");
    }
    if (Has(lines, "[walk] not reached")) {
      ADD_FAILURE() << "entry not reached: " << where;
      return false;
    }
    if (row.effect == "said") {
      done = !expected.empty() && Has(lines, expected);
    } else if (row.effect == "box") {
      done = !expected.empty() && Has(lines, "[walk] box " + expected);
    } else if (row.effect == "dialog") {
      // The first window in front is the dialog; the second, after Escape, the program's.
      std::vector<std::string> fronts;
      for (const std::string &line : lines)
        if (line.starts_with("[walk] front ")) fronts.push_back(line.substr(13));
      done = fronts.size() == 2 && fronts[0] == expected && fronts[1].ends_with("Sayvane") &&
             !Has(lines, "[walk] left open");
    } else if (row.effect == "front") {
      done = Has(lines, "[walk] front " + expected);
    } else if (row.effect == "ran") {
      done = !expected.empty() && std::filesystem::exists(OutputFile(expected));
    } else if (row.effect == "tick") {
      std::vector<std::string> ticks;
      for (const std::string &line : lines)
        if (line.starts_with("[walk] ticked ")) ticks.push_back(line);
      // Those of the probe before the mark belong to the row before it: the last two here
      // are after the command, the probe before it is the previous segment's last.
      done = ticks.size() >= 2 && ticks.back() != ticks.front();
    } else if (row.effect == "?") {
      // A row not yet described: what it did, for writing its row.
      const std::filesystem::path kept = folder / ("row" + std::to_string(row.line) + ".oml");
      const std::string document = std::filesystem::exists(kept) ? test_support::ReadBytes(kept) : std::string();
      const bool changed = document != test_support::ReadBytes(folder / "base.oml");
      std::cout << "DISCOVER " << row.line << " " << row.what << " changed=" << changed << " tickbefore="
                << TickBefore(record, row.line) << "\n"
                << Joined(lines);
      return false;
    } else if (row.effect == "doc") {
      const std::filesystem::path kept = folder / ("row" + std::to_string(row.line) + ".oml");
      const std::string document = std::filesystem::exists(kept) ? test_support::ReadBytes(kept) : std::string();
      const std::string base = test_support::ReadBytes(folder / "base.oml");
      done = !expected.empty() && document.find(expected) != std::string::npos &&
             base.find(expected) == std::string::npos;
      if (!done) {
        ADD_FAILURE() << "the document does not hold \"" << expected << "\": " << where << "document:\n" << document;
        return false;
      }
    }
    if (!done) ADD_FAILURE() << "no " << row.effect << " \"" << expected << "\": " << where;
    return done;
  }

  // The tick the probe said before the command: the first of the row's.
  static std::string TickBefore(const std::vector<std::string> &record, int line) {
    for (const std::string &said : Segment(record, line))
      if (said.starts_with("[walk] ticked ")) return said;
    return std::string();
  }
};

TEST_P(CommandWalkTest, EveryCommandDoesWhatItSays) {
  UsePrivateProgram();
  // The picture editor: a script that says it was called with a picture.
  namespace fs = std::filesystem;
  const fs::path editor = OutputFile("editor.sh");
  std::ofstream(editor) << "#!/bin/sh\n[ -s \"$1\" ] && printf '%s\\n' \"$1\" >> '" << OutputFile("editor-ran.txt").string()
                        << "'\n";
  fs::permissions(editor, fs::perms::owner_all);
  const fs::path ini = Program().parent_path() / "Quorlet.ini";
  std::string settings = test_support::ReadBytes(ini);
  const std::size_t section = settings.find("[Settings]");
  ASSERT_NE(section, std::string::npos) << settings;
  settings.insert(settings.find('\n', section) + 1, "PictureEditor=" + editor.string() + "\r\n");
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << settings;
  const std::vector<Row> table = ReadTable();
  ASSERT_FALSE(table.empty());
  std::map<std::string, std::vector<const Row *>> scenes;
  for (const Row &row : table) {
    ASSERT_TRUE(Scenes().count(Base(row.scene))) << "row " << row.line << ": no scene " << row.scene;
    scenes[row.scene].push_back(&row);
  }
  // A few programs at a time: they mostly wait on the keys' rests, and each holds the
  // memory a sanitised build needs.
  std::vector<const std::pair<const std::string, std::vector<const Row *>> *> queue;
  for (const auto &scene : scenes) queue.push_back(&scene);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> runs;
  for (int i = 0; i < kProgramsAtOnce; ++i) {
    runs.emplace_back([&] {
      for (std::size_t at = next++; at < queue.size(); at = next++) RunScene(queue[at]->first, queue[at]->second);
    });
  }
  for (std::thread &run : runs) run.join();

  int walked = 0;
  int known = 0;
  int failed = 0;
  for (const auto &[scene, rows] : scenes) {
    std::vector<std::string> record;
    std::ifstream said(OutputFile(scene) / "said.txt");
    for (std::string line; std::getline(said, line);) record.push_back(line);
    for (const Row *row : rows) {
      if (row->effect == "known") {
        ++known;
        continue;
      }
      ++walked;
      if (!Check(*row, record)) ++failed;
    }
  }
  std::cout << (japanese_ ? "Japanese" : "English") << ": " << walked << " commands walked, " << failed
            << " failed, " << known << " known to do nothing yet\n";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CommandWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
