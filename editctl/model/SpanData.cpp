#include "editctl/model/SpanData.h"

CSpanData::CSpanData(CCharNode* owner, const CSpanData& other)
    : owner_(owner), values_(other.values_), html_(other.html_), voice_(other.voice_), yomi_(other.yomi_) {
  anchor_ = HasValue("type", u"anchor");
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
