/*
 * Turns the bytes of a read-setting file into reading strings and character lines, and sets aside
 * the lines it cannot parse. LoadReadSettingFile reads the raw bytes, hands them to the INI
 * parser, then takes the two sections one after the other. The line parsers answer with an empty
 * optional on malformed input, which the loader turns into an entry in errors before going on. The
 * two Find functions search the loaded vectors and return pointers into the caller's
 * ReadSettingFile, so these last only while that object lives and its vectors stay unchanged.
 */
#include "tests/speech/ReadSettingFiles.h"

#include <fstream>
#include <sstream>

namespace speech_test {

std::optional<std::string> ReadBytes(const std::string& path) {
  // Binary mode keeps CR LF pairs and a leading FF FE exactly as stored. An empty file gives an
  // empty string, not nullopt.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view StripBlanks(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string_view StripQuotes(std::u16string_view s) {
  // At most one quote goes from each end, independently. The second emptiness test matters for a
  // lone quote, which the first line already used up.
  if (!s.empty() && s.front() == u'"') s.remove_prefix(1);
  if (!s.empty() && s.back() == u'"') s.remove_suffix(1);
  return s;
}

bool IsSeparator(char16_t c) { return c == u',' || c == u':' || c == u';'; }

std::u16string UnescapeControls(std::u16string_view s) {
  std::u16string out;
  // Unknown pairs keep their backslash, and a backslash cannot escape another: two backslashes and
  // an n give one backslash and LF.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\\' && i + 1 < s.size()) {
      char16_t c = s[i + 1];
      char16_t repl = c == u'a' ? u'\a' : c == u't' ? u'\t' : c == u'r' ? u'\r' : c == u'n' ? u'\n' : 0;
      if (repl) {
        out += repl;
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

std::u16string ReplaceReadStringEscapes(std::u16string_view line) {
  std::u16string out(line);
  if (auto at = out.find(u"\\s"); at != std::u16string::npos) out.replace(at, 2, u"\u0007\u0005");
  // Both texts are two units long, so stepping by 2 lands just after the inserted CR LF.
  for (std::size_t at = 0; (at = out.find(u"\\n", at)) != std::u16string::npos; at += 2) out.replace(at, 2, u"\r\n");
  return out;
}

std::optional<ReadStringVariants> ParseReadStringValue(std::u16string_view value) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  bool quoted = false;
  // The index runs one past the end, so that the end of the value closes the last piece just as a
  // separator would.
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == u'"') quoted = !quoted;
    if (i == value.size() || (!quoted && IsSeparator(value[i]))) {
      // Emptiness is tested before the quotes come off, so a piece written as "" counts as an
      // empty variant. With a;;b the pieces are a and b, and the variants become a, b, a.
      auto part = StripBlanks(value.substr(start, i - start));
      // A run of separators counts as one: an empty piece between them is no variant.
      if (!part.empty() || (i == value.size() && parts.empty())) parts.emplace_back(StripQuotes(part));
      start = i + 1;
    }
  }
  if (quoted) return std::nullopt;
  ReadStringVariants v;
  v[0] = parts.empty() ? u"" : parts[0];
  v[1] = parts.size() > 1 ? parts[1] : v[0];
  v[2] = parts.size() > 2 ? parts[2] : v[0];
  return v;
}

std::optional<ReadCharFields> ParseReadCharLine(std::u16string_view line) {
  ReadCharFields fields;
  std::size_t n = 0;
  std::size_t i = 0;
  for (;;) {
    // Checked before each field is read, so a comma after the eighth field already fails the line,
    // even with nothing behind it.
    if (n == fields.size()) return std::nullopt;
    std::u16string field;
    if (i < line.size() && line[i] == u'"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;  // quote left open
        if (line[i] == u'"') {
          if (i + 1 < line.size() && line[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      if (i < line.size() && line[i] != u',') return std::nullopt;  // text after the quote
    } else {
      while (i < line.size() && line[i] != u',') {
        if (line[i] == u'"') return std::nullopt;
        field += line[i++];
      }
    }
    // The first two fields are the lookup keys and keep their backslashes; only the readings are
    // unescaped.
    fields[n] = n >= 2 ? UnescapeControls(field) : field;
    ++n;
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return fields;
}

std::optional<ReadSettingFile> LoadReadSettingFile(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return std::nullopt;
  ReadSettingFile file;
  file.utf16 = bytes->size() >= 2 && static_cast<unsigned char>((*bytes)[0]) == 0xFF &&
               static_cast<unsigned char>((*bytes)[1]) == 0xFE;
  file.ini = profile::IniFile::Parse(*bytes);
  for (const auto& raw : file.ini.SectionLines(u"ReadStrings")) {
    auto line = ReplaceReadStringEscapes(raw);
    // Escapes were replaced in the whole line, key included; the key is not trimmed here. An error
    // entry keeps the raw line instead.
    auto eq = line.find(u'=');
    auto value = eq == std::u16string::npos ? std::nullopt : ParseReadStringValue(std::u16string_view(line).substr(eq + 1));
    if (!value) {
      file.errors.push_back(u"[ReadStrings] " + raw);
      continue;
    }
    file.strings.push_back({line.substr(0, eq), *value});
  }
  for (const auto& line : file.ini.SectionLines(u"MathReadingCharacters")) {
    if (!line.empty() && (line[0] == u'/' || line[0] == u';')) continue;
    auto fields = ParseReadCharLine(line);
    if (!fields || (*fields)[0].empty()) {
      file.errors.push_back(u"[MathReadingCharacters] " + line);
      continue;
    }
    file.chars.push_back(*fields);
  }
  return file;
}

const ReadStringVariants* FindReadString(const ReadSettingFile& file, std::u16string_view key) {
  // With duplicate keys the first line in file order wins.
  for (const auto& s : file.strings)
    if (s.key == key) return &s.variants;
  return nullptr;
}

const ReadCharFields* FindReadChar(const ReadSettingFile& file, std::u16string_view entity,
                                   std::u16string_view style) {
  for (const auto& c : file.chars)
    if (c[0] == entity && c[1] == style) return &c;
  return nullptr;
}

}  // namespace speech_test
