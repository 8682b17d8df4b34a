// CSpanData: the attributes of a span node (or of a ruby node): the markup attributes
// of its `span` element as a map from narrow key to wide value.
//
// Keys compare exactly. The system interprets `yomi` (reading), `voice`, `silent`,
// `type` ("html", "anchor"), `id`, `href`, `link_type`, `anchor_setting`, `class` and
// `style`; every other key is kept verbatim. Four flags follow the keys: anchor (only
// the constructors set it, from `type` = "anchor"), html, voice and yomi (a non-empty
// reading). The owning node owns the object; `owner` points back to it.
//
// Pairs are kept and written back in key order. Drawing (SpanDraw.cpp) decorates the
// rows the span covers (CCharRects) after its content is drawn.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "editctl/model/SpanDrawing.h"
#include "platform/xml/Node.h"

class CCharNode;

class CSpanData {
 public:
  explicit CSpanData(CCharNode* owner) : owner_(owner) {}
  // A copy of other for a new owner (a node copy, move or reassignment).
  CSpanData(CCharNode* owner, const CSpanData& other);
  // The attributes of a `span` element, in document order: an empty `yomi` is dropped,
  // `voice` sets the voice flag whatever its value, `type` sets html or anchor for
  // exactly "html" or "anchor"; every attribute else is kept as it stands. Throws
  // xml::DomError on DOM failures.
  CSpanData(CCharNode* owner, const xml::Node& span);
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
  // `yomi`, `voice` and `type` = "html" switch the flags as they are set; an empty
  // `yomi` or `voice` removes the key and leaves its flag clear with it.
  void SetValue(std::string_view name, std::u16string_view value);
  // query: items separated by ",", each "key" or "key=value" (split at the first "=").
  // True when some pair matches some item: the same key and, for "key=value", the same
  // value; a bare key asks for a non-empty value. Nothing else is special: "yomi=!NoRead"
  // asks for the literal reading "!NoRead". Keys and values compare exactly.
  bool IsSafeKey(std::string_view query) const;
  // Removes a key without touching the flags; true when it was present.
  bool RemoveKey(std::string_view name);
  // Same pairs (two empty objects are equal).
  bool IsEqual(const CSpanData& other) const;
  // Sets one attribute per pair whose key and value are non-empty, after removing every
  // attribute of the element when clearFirst is set. False for a null element. DOM
  // failures throw xml::DomError.
  bool WriteToElement(const xml::Node& element, bool clearFirst) const;
  int GetCount() const { return static_cast<int>(values_.size()); }
  const std::map<std::string, std::u16string, std::less<>>& Values() const { return values_; }

  // Draws the owner's content with the span's colours (its `style` over inherited, which
  // may be null), then decorates the rows it covers by the first key that applies:
  // yomi, silent, voice, type html, type anchor (with its link icon), class phrase,
  // else a red dotted underline unless a style is set. The DC is left as it was found.
  void Draw(ISpanDrawPass& pass, const SpanColors* inherited) const;
  // Draws every child sequence of the owner, in link order, with colors.
  void DrawContent(ISpanDrawPass& pass, const SpanColors* colors) const;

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

// Applies the `color` and `background-color` declarations of a span's style text to
// colors; other properties and unreadable values leave them as they are.
//
//   style = decl { ";" decl }        decl = property ":" value   (trimmed of " \n\t\r")
//   value = "#" 3 hexdigit            each digit doubled (#abc is #aabbcc)
//         | "#" 0..6 hexdigit         0xRRGGBB ("#" alone is black; more digits: ignored)
//         | "rgb(" int "," int "," int   any case; the low byte of each number
//         | name                      LookupColorName; an unknown name unsets the colour
void ApplySpanStyleColors(std::u16string_view style, SpanColors& colors);

// The link icon an anchor span shows (the index in the control's link icon list):
// 7 with `anchor_setting`; else by `id` (non-empty) and `href` (non-empty) with its
// `link_type`: with an id 5 URL, 6 Mail, 4 another link, 0 none; without one 2 URL,
// 3 Mail, 1 another link, 0 none.
int SpanLinkIconIndex(const CSpanData& data);
