// What a user hears: the built program started as its own process on a document of
// formulas a user writes, in the Japanese and the English interface, each line read with
// Ctrl+7 and checked against the reading a mathematics teacher of that language would
// give: in the detailed reading a first start has (acceptance/spoken-formulas.tsv), and in
// the plain reading (acceptance/spoken-formulas-plain.tsv). Nothing spoken may carry a code
// table name ("leftpar", "infty") and, in the English interface, no Japanese at all.
//
// The same for the caret's echo, key by key, where the echo of a structure has its own
// rule (acceptance/caret-echo-brackets.tsv: brackets around one row).
//
// The keys are real key events of the program's own window (SAYVANE_KEYS), its speech is
// recorded into a file (SAYVANE_SPEECH=record:), one utterance a line. Before each line's
// reading Ctrl+F1 says where the caret is; that utterance, which holds the line number,
// cuts the record into one part per line.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/app/RealProgram.h"

namespace fs = std::filesystem;

namespace {

// The tables: what a first start says (the detailed reading, every character named), and
// what the plain reading says (numbers whole, signs by their short words).
struct ReadingTable {
  const char* name;
  fs::path path;
  int readMode;  // VXR_ReadMode
};
const ReadingTable kTables[] = {
    {"Detailed", fs::path(SAYVANE_FIXTURES_DIR) / "acceptance/spoken-formulas.tsv", 0},
    {"Plain", fs::path(SAYVANE_FIXTURES_DIR) / "acceptance/spoken-formulas-plain.tsv", 1},
};
const fs::path kCodeTable = fs::path(SAYVANE_SOURCE_DIR) / "data/codetable/codes.tsv";
const fs::path kReadSettings = fs::path(SAYVANE_SOURCE_DIR) / "data/speech/ReadSettings";

struct Line {
  std::string markup[2];   // the paragraph's content: Japanese, English document
  std::string reading[2];  // what the Japanese and the English interface say for it
  int number = 0;          // the line of the table file, for messages
};

enum Language { kJapanese = 0, kEnglish = 1 };

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Runs of blanks as one: the readings put a blank on each side of a phrase, which no
// synthesiser voices twice.
std::string Collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The table: markup, the Japanese document's markup ("=" for the same), the Japanese
// reading, the English reading; '#' starts a comment line.
std::vector<Line> ReadTable(const fs::path& table) {
  std::vector<Line> lines;
  int number = 0;
  for (const std::string& text : SplitLines(ReadWholeFile(table))) {
    ++number;
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(text);
    if (fields.size() != 4) {
      ADD_FAILURE() << table << ":" << number << ": four fields separated by tabs expected";
      continue;
    }
    Line line;
    line.markup[kEnglish] = fields[0];
    line.markup[kJapanese] = fields[1] == "=" ? fields[0] : fields[1];
    line.reading[kJapanese] = Collapsed(fields[2]);
    line.reading[kEnglish] = Collapsed(fields[3]);
    line.number = number;
    lines.push_back(std::move(line));
  }
  return lines;
}

// Code-table names that are no word of the language's reading table: heard in a reading,
// such a name is the program showing its internals ("leftpar", "infty", "equal").
std::set<std::string> InternalNames(const fs::path& readSetting) {
  std::set<std::string> words;
  const std::string table = ReadWholeFile(readSetting);
  // Words of the readings: the quoted fields of the character and formula sections and
  // the values of the reading strings.
  std::string word;
  bool quoted = false;
  for (char c : table) {
    if (c == '"') quoted = !quoted;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (quoted && letter) {
      word += c;
    } else {
      if (!word.empty()) words.insert(word);
      word.clear();
    }
  }
  std::set<std::string> names;
  for (const std::string& line : SplitLines(ReadWholeFile(kCodeTable))) {
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 2 || line[0] == '#') continue;
    const std::string& name = fields[1];
    if (name.size() >= 3 && words.count(name) == 0) names.insert(name);
  }
  return names;
}

bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF61 && u <= 0xFF9F)) return true;
  }
  return false;
}

// The caret's place said by Ctrl+F1: "3行,1文字目", or in English with "line 3".
int CaretLineNumber(const std::string& utterance) {
  static const QRegularExpression japanese(QStringLiteral("^\\s*(\\d+)\\s*行"));
  static const QRegularExpression english(QStringLiteral("\\b(?:line|ln)\\s*(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QString text = QString::fromStdString(utterance);
  if (text.size() > 50) return 0;
  QRegularExpressionMatch match = japanese.match(text);
  if (!match.hasMatch()) match = english.match(text);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The record cut at each caret report (Ctrl+F1, which holds the line number): what was
// said for each of count lines, trimmed at the ends only (two blanks in a row inside a
// reading are an empty word). What comes before the first report goes.
std::vector<std::vector<std::string>> PartsByLine(const std::vector<std::string>& said, std::size_t count) {
  std::vector<std::vector<std::string>> parts(count);
  int current = 0;
  for (const std::string& utterance : said) {
    if (const int number = CaretLineNumber(utterance); number > 0) {
      current = number;
      continue;
    }
    if (current >= 1 && current <= static_cast<int>(count)) parts[current - 1].push_back(Trimmed(utterance));
  }
  return parts;
}

class SpokenFormulasTest : public ::testing::TestWithParam<std::tuple<Language, int>> {
 protected:
  // Writes the document, starts the program on it in the language with a fresh
  // configuration (a first start), reads every line and returns what was said.
  std::vector<std::string> ReadAloud(const std::vector<Line>& lines, Language language, const ReadingTable& table) {
    const fs::path root = fs::path(SAYVANE_TEST_OUTPUT_DIR) /
                          ((language == kJapanese ? "spoken-ja-" : "spoken-en-") + std::string(table.name));
    fs::remove_all(root);
    fs::create_directories(root / "config/Brisvale");
    std::ofstream(root / "config/Brisvale/Sayvane.ini", std::ios::binary)
        << "[Settings]\r\nLanguage=" << (language == kJapanese ? "Japanese" : "English")
        << "\r\nVXR_ReadMode=dword:0000000" << table.readMode << "\r\n";
    const fs::path document = root / "formulas.oml";
    {
      std::ofstream out(document, std::ios::binary);
      out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>formulas</title>"
             "</head><body>\n";
      for (const Line& line : lines) out << "<p>" << line.markup[language] << "</p>\n";
      out << "</body></OrvaneDocument>\n";
    }
    QStringList keys;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // End then Right goes to the next line's start whatever the line holds (Down from a
      // formula's start would go into its structure: a fraction's denominator, a limit).
      keys << QStringLiteral("Ctrl+F1") << QStringLiteral("Ctrl+7") << QStringLiteral("End") << QStringLiteral("Right");
    }
    const fs::path said = root / "said.txt";
    test_support::RunOffscreenProgram(document, root / "config", said, keys, std::chrono::minutes(5));
    return SplitLines(ReadWholeFile(said));
  }
};

TEST_P(SpokenFormulasTest, EachLineIsReadAsATeacherWouldReadIt) {
  const Language language = std::get<0>(GetParam());
  const ReadingTable& table = kTables[std::get<1>(GetParam())];
  const std::vector<Line> lines = ReadTable(table.path);
  if (table.readMode == 0) {
    ASSERT_GE(lines.size(), 40u);
  }
  const std::vector<std::string> said = ReadAloud(lines, language, table);
  ASSERT_FALSE(said.empty()) << "nothing was said";

  // One part of the record per line, from its caret report on.
  const std::vector<std::vector<std::string>> parts = PartsByLine(said, lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& expected = lines[i].reading[language];
    bool heard = false;
    for (const std::string& utterance : parts[i]) heard = heard || utterance == expected;
    std::string got;
    for (const std::string& utterance : parts[i]) got += "\n    " + utterance;
    EXPECT_TRUE(heard) << table.path.filename().string() << ":" << lines[i].number << " (document line " << i + 1
                       << ")\n  expected: " << expected << "\n  heard:" << got;
  }

  // Whatever was said, at start and in between: no internal names, and English only in
  // the English interface.
  const std::set<std::string> internal = InternalNames(
      language == kJapanese ? kReadSettings / "ReadSetting_日本語.utf8.txt" : kReadSettings / "English/ReadSetting_English.utf8.txt");
  static const QRegularExpression wordPattern(QStringLiteral("[A-Za-z]+"));
  for (const std::string& utterance : said) {
    const QString text = QString::fromStdString(utterance);
    for (auto it = wordPattern.globalMatch(text); it.hasNext();) {
      const std::string word = it.next().captured().toStdString();
      EXPECT_EQ(internal.count(word), 0u) << "\"" << word << "\" is a code-table name, in: " << utterance;
    }
    if (language == kEnglish) {
      EXPECT_FALSE(HasJapanese(text)) << "Japanese in the English interface: " << utterance;
    }
  }
}

// One line of the echo table: its markup, the keys pressed from its start, and what each
// key makes the program say, in each language.
struct EchoLine {
  std::string markup[2];
  QStringList keys;
  std::vector<std::string> heard[2];
  int number = 0;
};

std::vector<std::string> SplitEchoes(const std::string& text) {
  std::vector<std::string> echoes;
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find(" | ", start)) != std::string::npos; start = bar + 3) {
    echoes.push_back(Collapsed(text.substr(start, bar - start)));
  }
  echoes.push_back(Collapsed(text.substr(start)));
  return echoes;
}

// The table: markup, the Japanese document's markup ("=" for the same), the keys
// separated by blanks, the echoes of the keys in Japanese and in English, separated by
// " | "; '#' starts a comment line.
std::vector<EchoLine> ReadEchoTable(const fs::path& table) {
  std::vector<EchoLine> lines;
  int number = 0;
  for (const std::string& text : SplitLines(ReadWholeFile(table))) {
    ++number;
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(text);
    if (fields.size() != 5) {
      ADD_FAILURE() << table << ":" << number << ": five fields separated by tabs expected";
      continue;
    }
    EchoLine line;
    line.markup[kEnglish] = fields[0];
    line.markup[kJapanese] = fields[1] == "=" ? fields[0] : fields[1];
    line.keys = QString::fromStdString(fields[2]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    line.heard[kJapanese] = SplitEchoes(fields[3]);
    line.heard[kEnglish] = SplitEchoes(fields[4]);
    line.number = number;
    lines.push_back(std::move(line));
  }
  return lines;
}

class CaretEchoTest : public ::testing::TestWithParam<Language> {};

TEST_P(CaretEchoTest, BracketsAroundOneRowAreEchoedAsTheLineReadingSaysThem) {
  const Language language = GetParam();
  const fs::path table = fs::path(SAYVANE_FIXTURES_DIR) / "acceptance/caret-echo-brackets.tsv";
  const std::vector<EchoLine> lines = ReadEchoTable(table);
  ASSERT_FALSE(lines.empty());
  const fs::path root =
      fs::path(SAYVANE_TEST_OUTPUT_DIR) / (language == kJapanese ? "caret-echo-ja" : "caret-echo-en");
  fs::remove_all(root);
  fs::create_directories(root / "config/Brisvale");
  std::ofstream(root / "config/Brisvale/Sayvane.ini", std::ios::binary)
      << "[Settings]\r\nLanguage=" << (language == kJapanese ? "Japanese" : "English") << "\r\n";
  const fs::path document = root / "brackets.oml";
  {
    std::ofstream out(document, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>brackets</title>"
           "</head><body>\n";
    for (const EchoLine& line : lines) out << "<p>" << line.markup[language] << "</p>\n";
    out << "</body></OrvaneDocument>\n";
  }
  // A move is read once the keys rest; End then Right goes on to the next line's start.
  QStringList keys;
  for (const EchoLine& line : lines) {
    keys << QStringLiteral("Ctrl+F1");
    for (const QString& key : line.keys) keys << key << QStringLiteral("wait:300");
    keys << QStringLiteral("End") << QStringLiteral("Right") << QStringLiteral("wait:300");
  }
  const fs::path said = root / "said.txt";
  test_support::RunOffscreenProgram(document, root / "config", said, keys, std::chrono::minutes(5));
  const std::vector<std::vector<std::string>> parts = PartsByLine(SplitLines(ReadWholeFile(said)), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string>& expected = lines[i].heard[language];
    std::vector<std::string> got = parts[i];
    if (got.size() > expected.size()) got.resize(expected.size());  // then the words of End and Right
    std::string all;
    for (const std::string& utterance : parts[i]) all += "\n    " + utterance;
    EXPECT_EQ(got, expected) << table.filename().string() << ":" << lines[i].number << "\n  heard:" << all;
  }
}

// The current paragraph (Ctrl+8) and the row from the caret on (Ctrl+6), asked for at a
// line's start, say what the line's reading (Ctrl+7) says: the caret's own unit, the
// first of a formula that opens the line, among it.
class RangeReadingTest : public ::testing::TestWithParam<Language> {};

TEST_P(RangeReadingTest, AParagraphFromItsStartIsReadWhole) {
  const Language language = GetParam();
  const fs::path root = fs::path(SAYVANE_TEST_OUTPUT_DIR) / (language == kJapanese ? "range-ja" : "range-en");
  fs::remove_all(root);
  fs::create_directories(root / "config/Brisvale");
  std::ofstream(root / "config/Brisvale/Sayvane.ini", std::ios::binary)
      << "[Settings]\r\nLanguage=" << (language == kJapanese ? "Japanese" : "English") << "\r\n";
  const std::string function = "<mblock><munit italic=\"1\">f</munit><munit entity=\"1\">leftpar</munit>"
                               "<munit italic=\"1\">x</munit><munit entity=\"1\">rightpar</munit></mblock>";
  const std::vector<std::string> paragraphs = {
      function + " ok",
      "<mblock><munit italic=\"1\">x</munit><munit entity=\"1\">plus</munit><munit>1</munit></mblock>",
      "A " + function,
      "Text.",
  };
  const fs::path document = root / "ranges.oml";
  {
    std::ofstream out(document, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><body>\n";
    for (const std::string& p : paragraphs) out << "<p>" << p << "</p>\n";
    out << "</body></OrvaneDocument>\n";
  }
  QStringList keys;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    keys << QStringLiteral("Ctrl+F1") << QStringLiteral("Ctrl+7") << QStringLiteral("Ctrl+8") << QStringLiteral("Ctrl+6")
         << QStringLiteral("End") << QStringLiteral("Right");
  }
  const fs::path said = root / "said.txt";
  test_support::RunOffscreenProgram(document, root / "config", said, keys, std::chrono::minutes(5));
  const std::vector<std::vector<std::string>> parts = PartsByLine(SplitLines(ReadWholeFile(said)), paragraphs.size());
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    std::string all;
    for (const std::string& utterance : parts[i]) all += "\n    " + utterance;
    ASSERT_GE(parts[i].size(), 3u) << paragraphs[i] << "\n  heard:" << all;
    EXPECT_EQ(parts[i][1], parts[i][0]) << "Ctrl+8 on " << paragraphs[i];
    EXPECT_EQ(parts[i][2], parts[i][0]) << "Ctrl+6 on " << paragraphs[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, RangeReadingTest, ::testing::Values(kJapanese, kEnglish),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return std::string(info.param == kJapanese ? "Japanese" : "English");
                         });

INSTANTIATE_TEST_SUITE_P(Interfaces, CaretEchoTest, ::testing::Values(kJapanese, kEnglish),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return std::string(info.param == kJapanese ? "Japanese" : "English");
                         });

INSTANTIATE_TEST_SUITE_P(Interfaces, SpokenFormulasTest,
                         ::testing::Combine(::testing::Values(kJapanese, kEnglish), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Language, int>>& info) {
                           return std::string(std::get<0>(info.param) == kJapanese ? "Japanese" : "English") +
                                  kTables[std::get<1>(info.param)].name;
                         });

}  // namespace
