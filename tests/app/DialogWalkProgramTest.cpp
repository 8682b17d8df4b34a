// The editing dialogs through the built program as a user reaches them,
// offscreen, in each interface language: opened by their key or through the
// Format menu's access keys, every control the Tab key reaches named for a
// screen reader in the interface's language, a picture of each dialog kept
// (dialog-*.png in the test output), Enter applying. The result is saved and
// heard; undone it saves as the document before, redone as the changed one, and
// the changed file reloaded and saved again stays the same.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ProgramWalkFixture.h"

namespace {

struct DialogWalk {
  const char *name;
  QStringList open;   // from the start of the document to the open dialog
  const char *result; // what the saved document holds afterwards
  const char *nameJa; // a control's name in each language
  const char *nameEn;
  const char *saidJa; // the confirmation heard (null: none checked)
  const char *saidEn;
};

const DialogWalk kWalks[] = {
    {"reading",
     {"Ctrl+Home", "Ctrl+Shift+Down", "wait:200"},
     "<span yomi=\"かんじ\">漢字</span>",
     "読み",
     "Reading",
     "読みを設定しました",
     "reading set"},
    {"ruby",
     {"Ctrl+Home", "Ctrl+Shift+Up", "wait:200"},
     "<ruby><rb>漢</rb><rt>かんじ</rt></ruby>",
     "ルビ",
     "Ruby",
     "ルビを設定しました",
     "ruby set"},
    {"group-box",
     {"Ctrl+Home", "Shift+Down", "Shift+End", "Alt+O", "wait:100", "g",
      "wait:200"},
     "groupstyle=\"width:1px;radius:0px;color:#000000;\"",
     "キャンセル",
     "Cancel",
     nullptr,
     nullptr},
    {"remove-formats",
     {"Ctrl+A", "Alt+O", "wait:100", "v", "wait:200"},
     "<p>漢字です。c</p>",
     "下線",
     "Underline",
     "書式を解除しました",
     "formats removed"},
};

const std::string kBody = "<p>漢字です。<u>c</u></p><p>abc</p>";
const QStringList kSave = {"Ctrl+S", "wait:100"};
// Saving asks for a change: a letter typed and taken back again.
const QStringList kTouch = {"Ctrl+End", "text:q", "Backspace"};

class DialogWalkProgramTest : public test_support::ProgramWalkTest {
protected:
  DialogWalkProgramTest() : ProgramWalkTest("dialog-walk") {}

  // The named controls of a names file: each line "<class>\t<name>\t<label>"; a
  // control with neither a name nor a label, or a list box without a label,
  // fails.
  std::vector<std::string> ControlNames(const std::string &file) {
    std::vector<std::string> names;
    std::istringstream lines(test_support::ReadBytes(OutputFile(file)));
    for (std::string line; std::getline(lines, line);) {
      const auto tab1 = line.find('\t');
      const auto tab2 = line.find('\t', tab1 + 1);
      const std::string kind = line.substr(0, tab1);
      const std::string name = line.substr(tab1 + 1, tab2 - tab1 - 1);
      const std::string label = line.substr(tab2 + 1);
      // Qt names a list box by its value: its label says what it is.
      EXPECT_FALSE(kind == "QComboBox" ? label.empty()
                                       : name.empty() && label.empty())
          << file << ": " << line;
      names.push_back(name.empty() ? label : name);
      if (kind == "QComboBox")
        names.push_back(label);
    }
    EXPECT_FALSE(names.empty()) << file << ": no controls";
    return names;
  }
};

TEST_P(DialogWalkProgramTest, EachDialogIsNamedAppliesUndoesAndRedoes) {
  const std::string plain =
      Run("plain.oml", Document(kBody), kTouch + kSave).document;
  for (const DialogWalk &walk : kWalks) {
    SCOPED_TRACE(walk.name);
    const std::string names = std::string("dialog-") + walk.name + ".txt";
    const std::string picture = std::string("dialog-") + walk.name + ".png";
    const QStringList apply =
        walk.open +
        QStringList{
            QString::fromStdString("names:" + OutputFile(names).string()),
            QString::fromStdString("shot:" + OutputFile(picture).string()),
            "text:かんじ", "Return", "wait:200"};
    const test_support::Walk applied =
        Run(std::string(walk.name) + ".oml", Document(kBody), apply + kSave);
    EXPECT_NE(applied.document.find(walk.result), std::string::npos)
        << applied.document;
    if (walk.saidJa != nullptr) {
      EXPECT_NE(applied.said.find(Text(walk.saidJa, walk.saidEn)),
                std::string::npos)
          << applied.said;
    }
    const std::vector<std::string> controls = ControlNames(names);
    EXPECT_NE(std::find(controls.begin(), controls.end(),
                        Text(walk.nameJa, walk.nameEn)),
              controls.end());
    EXPECT_GT(std::filesystem::file_size(OutputFile(picture)), 0u);

    const std::string undone = std::string(walk.name) + "-undone.oml";
    EXPECT_EQ(Run(undone, Document(kBody),
                  apply + QStringList{"Ctrl+Z"} + kTouch + kSave)
                  .document,
              plain);
    const std::string redone = std::string(walk.name) + "-redone.oml";
    EXPECT_EQ(Run(redone, Document(kBody),
                  apply + QStringList{"Ctrl+Z", "Ctrl+Y"} + kSave)
                  .document,
              applied.document);
    const std::string reloaded = std::string(walk.name) + "-reloaded.oml";
    EXPECT_EQ(
        RunOnCopy(reloaded, std::string(walk.name) + ".oml", kTouch + kSave)
            .document,
        applied.document);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DialogWalkProgramTest,
                         ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "Japanese" : "English";
                         });

} // namespace
