#include "converter/StretchedDelimiters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codetable/Glyphbank.h"
#include "converter/OmlMath.h"
#include "platform/text/Encoding.h"

namespace converter {
namespace {

// The delimiter pairs by entity name; a bar is its own partner.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kPairs{{
    {"leftpar", "rightpar"},
    {"bigleftpar", "bigrightpar"},
    {"middleleftpar", "middlerightpar"},
    {"langle", "rangle"},
    {"lfloor", "rfloor"},
    {"lceil", "rceil"},
    {"vert", "vert"},
    {"Vert", "Vert"},
}};

bool IsBar(std::string_view name) { return name == "vert" || name == "Vert"; }

bool IsCloser(std::string_view name) {
  return !name.empty() && std::any_of(kPairs.begin(), kPairs.end(), [&](const auto& p) { return name == p.second; });
}

// The entity name of a unit, else empty.
std::string EntityName(const xml::Node& node) {
  if (node.nodeType() != xml::NodeType::Element || !IsUnit(node) || !IsEntityUnit(node)) return {};
  return text::Utf16ToUtf8(OwnSymbol(node));
}

// A delimiter unit's entity name (a closing one may carry a script), else empty.
std::string DelimiterName(const xml::Node& node) {
  const std::string name = EntityName(node);
  for (const auto& [open, close] : kPairs) {
    if (name == open || name == close) return name;
  }
  return {};
}

bool IsTex(const xml::Node& node) { return node.nodeType() == xml::NodeType::Element && node.isElementNamed(u"tex"); }

// Whether a TeX run just before the node sizes it ("\Bigl(", "\bigr]", "\middle|").
bool SizedByTex(const xml::Node& node) {
  xml::Node before = node.previousSibling();
  while (before && before.nodeType() != xml::NodeType::Element) before = before.previousSibling();
  if (!before || !IsTex(before)) return false;
  std::string source = text::Utf16ToUtf8(before.text());
  while (!source.empty() && std::strchr(" \t\r\n", source.back()) != nullptr) source.pop_back();
  if (!source.empty() && std::strchr("lrm", source.back()) != nullptr) source.pop_back();
  for (const std::string_view size : {"\\big", "\\Big", "\\bigg", "\\Bigg", "\\middle"}) {
    if (source.ends_with(size)) return true;
  }
  return false;
}

// Whether a TeX run breaks an alignment row or cell ("\\" or "&" of an environment
// around it), opens or ends an environment, or opens or closes a group: a \left and its
// \right must stand in one cell of one environment and one group, so no pair is
// stretched across such a run.
bool BreaksAlignment(const xml::Node& node) {
  if (!IsTex(node)) return false;
  const std::string source = text::Utf16ToUtf8(node.text());
  int braces = 0;
  int environments = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\\') {
      const std::string_view rest = std::string_view(source).substr(i + 1);
      if (rest.starts_with("begin")) {
        ++environments;
      } else if (rest.starts_with("end")) {
        if (environments == 0) return true;
        --environments;
      } else if (rest.starts_with("\\") && braces == 0 && environments == 0) {
        return true;
      }
      ++i;
    } else if (c == '{') {
      ++braces;
    } else if (c == '}') {
      // A run that closes a group it did not open ends the group a \left stands in.
      if (braces == 0) return true;
      --braces;
    } else if (c == '&' && braces == 0 && environments == 0) {
      return true;
    }
  }
  // A run that leaves a group open ("_" "{" kept as TeX) starts one.
  return environments > 0 || braces > 0;
}

// How many environments a TeX run opens (negative: closes), "\\begin" against "\\end".
int EnvironmentsOpened(const xml::Node& node) {
  if (!IsTex(node)) return 0;
  const std::string source = text::Utf16ToUtf8(node.text());
  int opened = 0;
  for (std::size_t i = source.find('\\'); i != std::string::npos; i = source.find('\\', i + 2)) {
    const std::string_view rest = std::string_view(source).substr(i + 1);
    if (rest.starts_with("begin{")) ++opened;
    else if (rest.starts_with("end{")) --opened;
  }
  return opened;
}

// The run that closes the environment `first` opens (the sibling after which as many
// environments are open as before it), else null.
xml::Node EnvironmentEnd(const xml::Node& first) {
  int open = EnvironmentsOpened(first);
  for (xml::Node node = first.nextSibling(); node; node = node.nextSibling()) {
    open += EnvironmentsOpened(node);
    if (open <= 0) return node;
  }
  return {};
}

bool HasMiddle(const xml::Node& node) {
  return IsTex(node) && text::Utf16ToUtf8(node.text()).find("\\middle") != std::string::npos;
}

}  // namespace

bool StretchedDelimiters::Tall(const xml::Node& node) {
  if (node.nodeType() != xml::NodeType::Element) return false;
  if (IsArray(node)) return true;
  if (IsTex(node)) {
    // TeX source of an environment or a fraction the import kept as it was; "\middle"
    // too, which needs the \left and \right around it.
    static constexpr std::array<std::string_view, 12> kTallCommands{
        "begin", "frac", "dfrac", "tfrac", "cfrac", "binom", "dbinom", "tbinom", "over", "choose", "atop", "middle"};
    const std::string source = text::Utf16ToUtf8(node.text());
    for (std::size_t i = source.find('\\'); i != std::string::npos; i = source.find('\\', i + 1)) {
      std::size_t end = i + 1;
      while (end < source.size() && std::isalpha(static_cast<unsigned char>(source[end])) != 0) ++end;
      const std::string_view word = std::string_view(source).substr(i + 1, end - i - 1);
      if (std::find(kTallCommands.begin(), kTallCommands.end(), word) != kTallCommands.end()) return true;
      if (end == i + 1) ++i;  // a control symbol ("\{") is passed whole
    }
    return false;
  }
  if (node.isElementNamed(u"span")) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (Tall(child)) return true;
    }
    return false;
  }
  const std::string name = EntityName(node);
  if (name.empty()) return false;
  const tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, nullptr, 0);
  return record != nullptr && (record->IsFractional() || record->IsBigSymbol());
}

StretchedDelimiters::Unpaired StretchedDelimiters::Mark(const xml::Node& parent) {
  return MarkRange(parent.firstChild(), xml::Node());
}

StretchedDelimiters::Unpaired StretchedDelimiters::MarkRange(const xml::Node& first, const xml::Node& stop) {
  struct Open {
    xml::Node node;
    std::string close;
    bool tall = false;        // a tall node follows it inside the pair
    bool tallBefore = false;  // a tall node stands before it outside any pair
  };
  std::vector<Open> open;
  Unpaired unpaired;
  bool tallOutside = false;  // a tall node outside any pair so far
  bool broken = false;       // an alignment break or environment edge seen
  const auto pop = [&] {
    const Open pair = open.back();
    open.pop_back();
    if (!open.empty()) open.back().tall = open.back().tall || pair.tall;
    else tallOutside = tallOutside || pair.tall;
    return pair;
  };
  for (xml::Node child = first; child && !(child == stop); child = child.nextSibling()) {
    if (EnvironmentsOpened(child) > 0) {
      if (const xml::Node end = EnvironmentEnd(child)) {
        // An environment the import kept as TeX source ("\\begin{array}{cc} .. \\end{array}")
        // stands whole between delimiters, as tall as an array; its cells have their own.
        MarkRange(child.nextSibling(), end);
        if (!open.empty()) open.back().tall = true;
        else tallOutside = true;
        child = end;
        continue;
      }
    }
    if (BreaksAlignment(child)) {
      // Brackets open across the break stay as written, unstretched; a closing one after
      // it has no \left. at the start to answer it.
      open.clear();
      tallOutside = false;
      broken = true;
      continue;
    }
    const std::string name = SizedByTex(child) ? std::string() : DelimiterName(child);
    const bool closer = IsCloser(name);
    // A lone bar inside a pair ("(a|b)") is none of its delimiters.
    if (closer && !IsBar(name)) {
      while (!open.empty() && IsBar(open.back().close)) pop();
    }
    // A bar closes the pair its like opened before it opens one; a bracket closes the
    // pair it stands in even when unlike its opening one (the interval "[0,1)").
    if (!open.empty() && (name == open.back().close || (closer && !IsBar(name)))) {
      const Open pair = pop();
      if (pair.tall) {
        left_.push_back(pair.node);
        right_.push_back(child);
      }
      continue;
    }
    const auto opening = std::find_if(kPairs.begin(), kPairs.end(), [&](const auto& p) { return name == p.first; });
    if (!name.empty() && opening != kPairs.end()) {
      open.push_back({child, std::string(opening->second), false, open.empty() && tallOutside});
      continue;
    }
    if (closer && open.empty() && tallOutside && !broken) {
      right_.push_back(child);
      ++unpaired.closing;
    } else if (Tall(child)) {
      if (!open.empty()) {
        open.back().tall = true;
      } else {
        tallOutside = true;
        // A "\middle" outside any pair had TeX's empty delimiters around it.
        if (HasMiddle(child) && !broken) {
          ++unpaired.closing;
          ++unpaired.opening;
        }
      }
    }
  }
  // Left open at the end: stretched to the end of the sequence, or, for a bar with a tall
  // node before it and none after, the closing bar of an evaluation.
  while (!open.empty()) {
    const Open pair = open.back();
    open.pop_back();
    if (pair.tall) {
      left_.push_back(pair.node);
      ++unpaired.opening;
      if (!open.empty()) open.back().tall = true;
    } else if (open.empty() && pair.tallBefore && IsBar(pair.close)) {
      right_.push_back(pair.node);
      ++unpaired.closing;
    }
  }
  return unpaired;
}

const char* StretchedDelimiters::CommandFor(const xml::Node& unit) const {
  if (std::find(left_.begin(), left_.end(), unit) != left_.end()) return "\\left";
  if (std::find(right_.begin(), right_.end(), unit) != right_.end()) return "\\right";
  return "";
}

}  // namespace converter
