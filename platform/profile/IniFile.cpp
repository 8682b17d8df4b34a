#include "platform/profile/IniFile.h"

#include <algorithm>
#include <iterator>

#include "platform/text/Encoding.h"

namespace profile {

namespace {

// Lowercase ranges and how they map to uppercase. `pairs` ranges alternate
// upper/lower, with the lowercase letter on the odd (or even) code point.
struct FoldRange {
  char16_t first;
  char16_t last;
  int delta;          // added to a lowercase letter
  int pairsLowerOdd;  // 0: every letter in range; 1: only odd code points; 2: only even
};

constexpr FoldRange kFoldRanges[] = {
    {u'a', u'z', -0x20, 0},
    {0x00E0, 0x00F6, -0x20, 0},
    {0x00F8, 0x00FE, -0x20, 0},
    {0x00FF, 0x00FF, 0x0178 - 0x00FF, 0},
    {0x0100, 0x0137, -1, 1},
    {0x0139, 0x0148, -1, 2},
    {0x014A, 0x0177, -1, 1},
    {0x0179, 0x017E, -1, 2},
    {0x03B1, 0x03C1, -0x20, 0},
    {0x03C2, 0x03C2, 0x03A3 - 0x03C2, 0},  // final sigma
    {0x03C3, 0x03C9, -0x20, 0},
    {0x0430, 0x044F, -0x20, 0},
    {0x0450, 0x045F, -0x50, 0},
    {0xFF41, 0xFF5A, -0x20, 0},  // full-width a-z
};

char16_t FoldChar(char16_t c) {
  if (c < u'a') return c;
  for (const FoldRange& r : kFoldRanges) {
    if (c < r.first) return c;
    if (c > r.last) continue;
    if (r.pairsLowerOdd == 1 && (c & 1) == 0) return c;
    if (r.pairsLowerOdd == 2 && (c & 1) == 1) return c;
    return static_cast<char16_t>(c + r.delta);
  }
  return c;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string DecodeLine(std::string_view bytes, IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::Utf16Le: {
      std::u16string out;
      out.reserve(bytes.size() / 2 + 1);
      std::size_t i = 0;
      for (; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
      if (i < bytes.size()) out.push_back(u'\uFFFD');  // odd trailing byte
      return out;
    }
    case IniEncoding::Utf8:
      return text::Utf8ToUtf16(bytes);
    case IniEncoding::Ansi:
      break;
  }
  return text::Cp932ToUtf16(bytes);
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = FoldChar(c);
  return out;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

IniFile::IniFile(IniEncoding encoding) : encoding_(encoding) {
  if (encoding == IniEncoding::Utf16Le) bom_ = "\xFF\xFE";
  if (encoding == IniEncoding::Utf8) bom_ = "\xEF\xBB\xBF";
}

void IniFile::ConvertTo(IniEncoding encoding) {
  if (encoding == encoding_) return;
  encoding_ = encoding;
  bom_ = IniFile(encoding).bom_;
  for (Line& line : lines_) line.raw.clear();
}

IniFile IniFile::Parse(std::string_view bytes) {
  IniEncoding encoding = IniEncoding::Ansi;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
    encoding = IniEncoding::Utf16Le;
  else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    encoding = IniEncoding::Utf8;
  IniFile file(encoding);
  std::string_view body = bytes.substr(file.bom_.size());

  const std::size_t unit = encoding == IniEncoding::Utf16Le ? 2 : 1;
  std::size_t start = 0;
  while (start < body.size()) {
    // Find the LF that ends this line. In UTF-16 it is the code unit 0x000A; in CP932
    // byte 0x0A is never a trail byte, so a plain byte search is safe.
    std::size_t lf = std::string_view::npos;
    if (unit == 1) {
      lf = body.find('\n', start);
    } else {
      for (std::size_t i = start; i + 1 < body.size(); i += 2)
        if (body[i] == '\n' && body[i + 1] == '\0') {
          lf = i;
          break;
        }
    }
    const bool hasLineEnd = lf != std::string_view::npos;
    const std::size_t contentEnd = hasLineEnd ? lf : body.size();
    const std::size_t next = hasLineEnd ? lf + unit : body.size();

    Line line;
    line.raw.assign(body.substr(start, next - start));
    line.text = DecodeLine(body.substr(start, contentEnd - start), encoding);
    if (!line.text.empty() && line.text.back() == u'\r') line.text.pop_back();
    line.hasLineEnd = hasLineEnd;
    Classify(line);
    file.lines_.push_back(std::move(line));
    start = next;
  }
  file.Reindex();
  return file;
}

std::string IniFile::Serialize() const {
  std::string out = bom_;
  const std::string crlf = Encode(u"\r\n");
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.raw.empty()) {
      out += Encode(line.text);
      out += crlf;
      continue;
    }
    if (line.hasLineEnd || i + 1 == lines_.size()) {
      out += line.raw;
      continue;
    }
    // The old last line gets a line end now that lines follow it. A dangling odd byte
    // of a UTF-16 file is dropped so that the lines after it stay aligned; a CR that
    // ends the line only needs its LF.
    std::string_view raw = line.raw;
    if (encoding_ == IniEncoding::Utf16Le && raw.size() % 2 != 0) raw.remove_suffix(1);
    out += raw;
    const std::string cr = Encode(u"\r");
    out += raw.ends_with(cr) ? crlf.substr(cr.size()) : crlf;
  }
  return out;
}

std::string IniFile::Encode(std::u16string_view text) const {
  switch (encoding_) {
    case IniEncoding::Utf16Le: {
      std::string out;
      out.reserve(text.size() * 2);
      for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
      }
      return out;
    }
    case IniEncoding::Utf8:
      return text::Utf16ToUtf8(text);
    case IniEncoding::Ansi:
      break;
  }
  return text::Utf16ToCp932(text);
}

IniFile::Line IniFile::MakeLine(std::u16string text) {
  Line line;
  line.text = std::move(text);
  Classify(line);
  return line;
}

void IniFile::Classify(Line& line) {
  const std::u16string& t = line.text;
  std::size_t b = 0, e = t.size();
  while (b < e && IsBlank(t[b])) ++b;
  while (e > b && IsBlank(t[e - 1])) --e;
  line.hasValue = false;
  if (b == e) {
    line.kind = LineKind::Blank;
    return;
  }
  if (t[b] == u';') {
    line.kind = LineKind::Comment;
    return;
  }
  auto trimmed = [&](std::size_t from, std::size_t to, std::size_t& outBegin, std::size_t& outEnd) {
    while (from < to && IsBlank(t[from])) ++from;
    while (to > from && IsBlank(t[to - 1])) --to;
    outBegin = from;
    outEnd = to;
  };
  if (t[b] == u'[') {
    std::size_t close = t.rfind(u']', e - 1);
    if (close == std::u16string::npos || close <= b) {
      line.kind = LineKind::Malformed;
      return;
    }
    line.kind = LineKind::Header;
    trimmed(b + 1, close, line.keyBegin, line.keyEnd);
    return;
  }
  line.kind = LineKind::Entry;
  std::size_t eq = t.find(u'=', b);
  if (eq == std::u16string::npos || eq >= e) {
    line.keyBegin = b;
    line.keyEnd = e;
    return;
  }
  trimmed(b, eq, line.keyBegin, line.keyEnd);
  trimmed(eq + 1, e, line.valueBegin, line.valueEnd);
  line.hasValue = true;
}

void IniFile::Reindex() {
  sections_.clear();
  sectionIndex_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == LineKind::Header) {
      if (!sections_.empty()) sections_.back().end = i;
      Section s;
      s.name.assign(KeyOf(line));
      s.header = i;
      sectionIndex_.emplace(FoldName(s.name), sections_.size());
      sections_.push_back(std::move(s));
    } else if (line.kind == LineKind::Entry && !sections_.empty() && line.keyEnd > line.keyBegin) {
      sections_.back().keys.emplace(FoldName(KeyOf(line)), i);
    }
  }
  if (!sections_.empty()) sections_.back().end = lines_.size();
}

const IniFile::Section* IniFile::Find(std::u16string_view section) const {
  auto it = sectionIndex_.find(FoldName(TrimBlanks(section)));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool IniFile::HasSection(std::u16string_view section) const { return Find(section) != nullptr; }

std::optional<std::u16string_view> IniFile::FindValue(std::u16string_view section,
                                                      std::u16string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  auto it = s->keys.find(FoldName(TrimBlanks(key)));
  if (it == s->keys.end()) return std::nullopt;
  const Line& line = lines_[it->second];
  if (!line.hasValue) return std::nullopt;
  return ValueOf(line);
}

std::vector<std::u16string> IniFile::SectionNames() const {
  std::vector<std::u16string> names;
  for (const Section& s : sections_)
    if (!s.name.empty()) names.push_back(s.name);
  return names;
}

std::vector<IniFile::Entry> IniFile::Entries(std::u16string_view section) const {
  std::vector<Entry> entries;
  const Section* s = Find(section);
  if (!s) return entries;
  for (std::size_t i = s->header + 1; i < s->end; ++i) {
    const Line& line = lines_[i];
    if (line.kind != LineKind::Entry || line.keyEnd == line.keyBegin) continue;
    entries.push_back(Entry{i, KeyOf(line), ValueOf(line), line.hasValue});
  }
  return entries;
}

std::vector<std::u16string> IniFile::SectionLines(std::u16string_view section) const {
  std::vector<std::u16string> out;
  for (const Entry& e : Entries(section)) {
    std::u16string text(e.key);
    if (e.hasValue) {
      text += u'=';
      text += e.value;
    }
    out.push_back(std::move(text));
  }
  return out;
}

std::size_t IniFile::LastContentLine(const Section& s) const {
  std::size_t i = s.end;
  while (i > s.header + 1 && lines_[i - 1].kind == LineKind::Blank) --i;
  return i - 1;
}

void IniFile::InsertLines(std::size_t at, std::vector<Line> lines) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
}

void IniFile::EraseLines(std::size_t from, std::size_t to) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.begin() + static_cast<std::ptrdiff_t>(to));
}

bool IniFile::SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string_view k = TrimBlanks(key);
  const Section* s = Find(section);
  if (!s) {
    std::vector<Line> added;
    added.push_back(MakeLine(u"[" + std::u16string(TrimBlanks(section)) + u"]"));
    added.push_back(MakeLine(std::u16string(k) + u"=" + std::u16string(value)));
    InsertLines(lines_.size(), std::move(added));
    Reindex();
    return true;
  }
  auto it = s->keys.find(FoldName(k));
  if (it != s->keys.end()) {
    const Line& line = lines_[it->second];
    if (line.hasValue && ValueOf(line) == value) return false;
    ReplaceLine(it->second, std::u16string(KeyOf(line)) + u"=" + std::u16string(value));
    return true;
  }
  const std::size_t at = LastContentLine(*s) + 1;
  std::vector<Line> added;
  added.push_back(MakeLine(std::u16string(k) + u"=" + std::u16string(value)));
  InsertLines(at, std::move(added));
  Reindex();
  return true;
}

bool IniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  const Section* s = Find(section);
  if (!s) return false;
  auto it = s->keys.find(FoldName(TrimBlanks(key)));
  if (it == s->keys.end()) return false;
  EraseLine(it->second);
  return true;
}

bool IniFile::DeleteSection(std::u16string_view section) {
  const Section* s = Find(section);
  if (!s) return false;
  EraseLines(s->header, s->end);
  Reindex();
  return true;
}

bool IniFile::ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines) {
  const Section* s = Find(section);
  std::vector<Line> added;
  if (!s) {
    added.push_back(MakeLine(u"[" + std::u16string(TrimBlanks(section)) + u"]"));
    for (const std::u16string& l : lines) added.push_back(MakeLine(l));
    InsertLines(lines_.size(), std::move(added));
    Reindex();
    return true;
  }
  const std::size_t bodyBegin = s->header + 1;
  const std::size_t bodyEnd = LastContentLine(*s) + 1;
  if (bodyEnd - bodyBegin == lines.size() &&
      std::equal(lines.begin(), lines.end(), lines_.begin() + static_cast<std::ptrdiff_t>(bodyBegin),
                 [](const std::u16string& a, const Line& b) { return a == b.text; }))
    return false;
  for (const std::u16string& l : lines) added.push_back(MakeLine(l));
  EraseLines(bodyBegin, bodyEnd);
  InsertLines(bodyBegin, std::move(added));
  Reindex();
  return true;
}

void IniFile::ReplaceLine(std::size_t line, std::u16string text) {
  if (line >= lines_.size()) return;
  lines_[line] = MakeLine(std::move(text));
  Reindex();
}

void IniFile::EraseLine(std::size_t line) {
  if (line >= lines_.size()) return;
  EraseLines(line, line + 1);
  Reindex();
}

void IniFile::AppendToSection(std::u16string_view section, std::u16string text) {
  const Section* s = Find(section);
  std::vector<Line> added;
  std::size_t at = lines_.size();
  if (!s)
    added.push_back(MakeLine(u"[" + std::u16string(TrimBlanks(section)) + u"]"));
  else
    at = LastContentLine(*s) + 1;
  added.push_back(MakeLine(std::move(text)));
  InsertLines(at, std::move(added));
  Reindex();
}

bool IniFile::AddSection(std::u16string_view section) {
  if (Find(section)) return false;
  std::vector<Line> added;
  added.push_back(MakeLine(u"[" + std::u16string(TrimBlanks(section)) + u"]"));
  InsertLines(lines_.size(), std::move(added));
  Reindex();
  return true;
}

}  // namespace profile
