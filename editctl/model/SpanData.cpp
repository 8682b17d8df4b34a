#include "editctl/model/SpanData.h"

#include <vector>

#include "platform/text/Encoding.h"
#include "platform/xml/NodeList.h"

CSpanData::CSpanData(CCharNode* owner, const CSpanData& other)
    : owner_(owner), values_(other.values_), html_(other.html_), voice_(other.voice_), yomi_(other.yomi_) {
  anchor_ = HasValue("type", u"anchor");
}

CSpanData::CSpanData(CCharNode* owner, const xml::Node& span) : owner_(owner) {
  xml::NodeList attributes = span.attributes();
  for (std::size_t i = 0; i < attributes.length(); ++i) {
    xml::Node attribute = attributes.item(i);
    std::string name = text::Utf16ToUtf8(attribute.nodeName());
    std::u16string value = attribute.nodeValue();
    if (name == "yomi") {
      if (value.empty()) continue;
      yomi_ = true;
    } else if (name == "voice") {
      voice_ = true;
    } else if (name == "type") {
      if (value == u"html") html_ = true;
      if (value == u"anchor") anchor_ = true;
    }
    values_.insert_or_assign(std::move(name), std::move(value));
  }
}

bool CSpanData::HasKey(std::string_view name) const { return values_.find(name) != values_.end(); }

bool CSpanData::HasValue(std::string_view name, std::u16string_view value) const {
  auto found = values_.find(name);
  return found != values_.end() && found->second == value;
}

const std::u16string* CSpanData::GetValue(std::string_view name) const {
  auto found = values_.find(name);
  return found == values_.end() ? nullptr : &found->second;
}

void CSpanData::SetValue(std::string_view name, std::u16string_view value) {
  if (name.empty()) return;
  if (name == "yomi") {
    html_ = false;
    voice_ = false;
    yomi_ = !value.empty();
  } else if (name == "voice") {
    html_ = false;
    yomi_ = false;
    voice_ = !value.empty();
  } else if (name == "type" && value == u"html") {
    html_ = true;
    voice_ = false;
    yomi_ = false;
  }
  if (value.empty()) {
    RemoveKey(name);
    return;
  }
  auto found = values_.find(name);
  if (found != values_.end()) {
    found->second = value;
  } else {
    values_.emplace(std::string(name), std::u16string(value));
  }
}

bool CSpanData::RemoveKey(std::string_view name) {
  auto found = values_.find(name);
  if (found == values_.end()) return false;
  values_.erase(found);
  return true;
}

bool CSpanData::IsEqual(const CSpanData& other) const { return values_ == other.values_; }

bool CSpanData::IsSafeKey(std::string_view query) const {
  while (true) {
    std::size_t comma = query.find(',');
    std::string_view item = query.substr(0, comma);
    std::size_t equals = item.find('=');
    auto found = values_.find(item.substr(0, equals));
    if (found != values_.end()) {
      if (equals == std::string_view::npos) {
        if (!found->second.empty()) return true;
      } else if (found->second == text::Utf8ToUtf16(item.substr(equals + 1))) {
        return true;
      }
    }
    if (comma == std::string_view::npos) return false;
    query.remove_prefix(comma + 1);
  }
}

bool CSpanData::WriteToElement(const xml::Node& element, bool clearFirst) const {
  if (element.isNull()) return false;
  xml::Node target = element;
  if (clearFirst) {
    // One pass over a snapshot: a loop "until none is left" would never end on an
    // attribute the DOM keeps.
    xml::NodeList attributes = target.attributes();
    for (std::size_t i = 0; i < attributes.length(); ++i) target.removeAttributeNode(attributes.item(i));
  }
  for (const auto& [key, value] : values_) {
    if (!key.empty() && !value.empty()) {
      target.setAttribute(std::u16string_view(text::Utf8ToUtf16(key)), std::u16string_view(value));
    }
  }
  return true;
}
