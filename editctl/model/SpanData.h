// CSpanData: the attributes of a span node (or of a ruby node): the markup attributes
// of its `span` element as a map from narrow key to wide value.
//
// Keys compare exactly. The system interprets `yomi` (reading), `voice`, `silent`,
// `type` ("html", "anchor"), `id`, `href`, `link_type`, `anchor_setting`, `class` and
// `style`; every other key is kept verbatim. Four flags follow the keys: anchor (only
// the constructors set it, from `type` = "anchor"), html, voice and yomi (a non-empty
// reading). The owning node owns the object; `owner` points back to it.
#pragma once

#include <map>
#include <string>
#include <string_view>

class CCharNode;

class CSpanData {
 public:
  explicit CSpanData(CCharNode* owner) : owner_(owner) {}
  // A copy of other for a new owner (a node copy, move or reassignment).
  CSpanData(CCharNode* owner, const CSpanData& other);
  virtual ~CSpanData() = default;
  CSpanData(const CSpanData&) = delete;
  CSpanData& operator=(const CSpanData&) = delete;

  CCharNode* GetOwner() const { return owner_; }
  void SetOwner(CCharNode* owner) { owner_ = owner; }

  bool HasKey(std::string_view name) const;
  // The key is present and its value equals value exactly.
  bool HasValue(std::string_view name, std::u16string_view value) const;
  // The value, or null when the key is absent.
  const std::u16string* GetValue(std::string_view name) const;
  // Sets (non-empty value) or removes (empty value) a key; nothing for an empty name.
  // `yomi`, `voice` and `type` = "html" switch the flags as they are set.
  void SetValue(std::string_view name, std::u16string_view value);
  // Removes a key without touching the flags; true when it was present.
  bool RemoveKey(std::string_view name);
  // Same pairs (two empty objects are equal).
  bool IsEqual(const CSpanData& other) const;
  int GetCount() const { return static_cast<int>(values_.size()); }
  const std::map<std::string, std::u16string, std::less<>>& Values() const { return values_; }

  bool IsAnchor() const { return anchor_; }
  bool IsHtml() const { return html_; }
  bool HasVoice() const { return voice_; }
  bool HasYomiFlag() const { return yomi_; }

 private:
  CCharNode* owner_ = nullptr;
  std::map<std::string, std::u16string, std::less<>> values_;
  bool anchor_ = false;
  bool html_ = false;
  bool voice_ = false;
  bool yomi_ = false;
};
