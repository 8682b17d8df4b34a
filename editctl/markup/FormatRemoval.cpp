#include "editctl/markup/FormatRemoval.h"

#include <string>
#include <vector>

#include "platform/xml/NodeList.h"

namespace format_removal {
namespace {

constexpr char16_t kAudioReadingPrefix[] = u"%a{";
constexpr char16_t kSilentAreas[] = u".//span[(@silent='1') && not(text()='\u3000')]";
constexpr char16_t kSilentSpaces[] = u".//span[(@silent='1') && (text()='\u3000')]";
constexpr char16_t kShortPauses[] = u".//tex/char[( not(@pause) || not(@pause='long') ) && text()='HalfSpace']";
constexpr char16_t kLongPauses[] = u".//mblock//tex/char[@pause='long' && text()='HalfSpace']";

// The selection is taken whole before anything moves, so that a change never hides or repeats an element of
// the list.
std::vector<xml::Node> Select(const xml::Node& root, std::u16string_view pattern) {
  std::vector<xml::Node> found;
  for (const xml::Node& node : root.selectNodes(pattern)) found.push_back(node);
  return found;
}

bool Unwrap(const xml::Node& element) {
  xml::Node parent = element.parentNode();
  if (parent.isNull()) return false;
  while (!element.firstChild().isNull()) parent.insertBefore(element.firstChild(), element);
  parent.removeChild(element);
  return true;
}

bool Remove(const xml::Node& element) {
  xml::Node parent = element.parentNode();
  if (parent.isNull()) return false;
  parent.removeChild(element);
  return true;
}

int UnwrapAll(const xml::Node& root, std::u16string_view pattern) {
  int count = 0;
  for (const xml::Node& element : Select(root, pattern)) count += Unwrap(element) ? 1 : 0;
  return count;
}

int RemoveAll(const xml::Node& root, std::u16string_view pattern) {
  int count = 0;
  for (const xml::Node& element : Select(root, pattern)) count += Remove(element) ? 1 : 0;
  return count;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i];
    char16_t b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

// Which reading kind a reading span is: an audio clip, or spoken with or without accent.
Kind ReadingKind(const xml::Node& span) {
  if (StartsWithNoCase(span.getAttribute(std::u16string_view(u"yomi")), kAudioReadingPrefix)) return kYomiAudio;
  const std::u16string accent = span.getAttribute(std::u16string_view(u"accent_control"));
  int value = 1;
  try {
    if (!accent.empty()) value = std::stoi(std::string(accent.begin(), accent.end()));
  } catch (const std::exception&) {
    value = 1;  // a switch that reads as no number counts as missing
  }
  return value != 0 ? kYomiAccentOn : kYomiAccentOff;
}

int RemoveReadings(const xml::Node& root, std::uint32_t mask) {
  int count = 0;
  for (const xml::Node& span : Select(root, u".//span[@yomi]")) {
    if ((mask & ReadingKind(span)) != 0 && Unwrap(span)) ++count;
  }
  return count;
}

// A ruby gives way to its base text; one without a base goes with its annotation.
int RemoveRubies(const xml::Node& root) {
  int count = 0;
  for (const xml::Node& ruby : Select(root, u".//ruby")) {
    xml::Node parent = ruby.parentNode();
    if (parent.isNull()) continue;
    const xml::Node base = ruby.selectSingleNode(std::u16string_view(u"./rb"));
    if (!base.isNull()) {
      while (!base.firstChild().isNull()) parent.insertBefore(base.firstChild(), ruby);
    }
    parent.removeChild(ruby);
    ++count;
  }
  return count;
}

// A pause character goes; a `tex` it leaves empty goes too, and with levels > 1 so does the element holding
// that `tex` when nothing else is left in it.
int RemovePauses(const xml::Node& root, std::u16string_view pattern, int levels) {
  int count = 0;
  for (const xml::Node& pause : Select(root, pattern)) {
    xml::Node holder = pause.parentNode();
    if (holder.isNull()) continue;
    holder.removeChild(pause);
    ++count;
    for (int level = 0; level < levels && !holder.isNull() && !holder.hasChildNodes(); ++level) {
      xml::Node up = holder.parentNode();
      if (up.isNull() || up.nodeType() != xml::NodeType::Element) break;
      up.removeChild(holder);
      holder = up;
    }
  }
  return count;
}

int RemoveLineAttribute(const xml::Node& root, std::u16string_view name) {
  int count = 0;
  std::u16string pattern = u".//p[@";
  pattern += name;
  pattern += u"]";
  for (xml::Node p : Select(root, pattern)) {
    p.removeAttribute(name);
    ++count;
  }
  return count;
}

}  // namespace

int RemoveFormats(const xml::Node& root, std::uint32_t mask) {
  if (root.isNull() || mask == 0) return 0;
  int count = 0;
  std::vector<std::u16string_view> unwrap;
  std::vector<std::u16string_view> attributes;
  if ((mask & kAlign) != 0) attributes.push_back(u"align");
  const std::pair<Kind, std::u16string_view> wrappers[] = {
      {kBold, u".//b"},      {kItalic, u".//i"}, {kUnderline, u".//u"},
      {kStrikeout, u".//s"}, {kBox, u".//box"},  {kPhrase, u".//span[@class='phrase']"},
  };
  for (const auto& [bit, pattern] : wrappers) {
    if ((mask & bit) != 0) unwrap.push_back(pattern);
  }
  if ((mask & kYomiKinds) != 0) count += RemoveReadings(root, mask);
  if ((mask & kRuby) != 0) count += RemoveRubies(root);
  if ((mask & kSilentArea) != 0) unwrap.push_back(kSilentAreas);
  if ((mask & kSilentSpace) != 0) count += RemoveAll(root, kSilentSpaces);
  if ((mask & kVoice) != 0) unwrap.push_back(u".//span[@voice]");
  if ((mask & kHighlightSplit) != 0) count += RemoveAll(root, u".//char[text()='HighlightSplit']");
  if ((mask & kHighlightCombine) != 0) count += RemoveAll(root, u".//char[text()='HighlightCombine']");
  if ((mask & kShortPause) != 0) count += RemovePauses(root, kShortPauses, 1);
  if ((mask & kLongPause) != 0) count += RemovePauses(root, kLongPauses, 2);
  if ((mask & kLineStyle) != 0) attributes.push_back(u"style");
  if ((mask & kLineReadMode) != 0) attributes.push_back(u"read_mode");
  for (const std::u16string_view pattern : unwrap) count += UnwrapAll(root, pattern);
  for (const std::u16string_view name : attributes) count += RemoveLineAttribute(root, name);
  return count;
}

void UnwrapPhraseAndVoiceSpans(const xml::Node& node) {
  if (!node.isNull()) UnwrapAll(node, u".//span[(@class='phrase')||(@voice)]");
}

}  // namespace format_removal
