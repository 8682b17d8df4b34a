// A document's own sound settings: the highlight splits, the read mode and the words put
// around operator categories that a document may carry in its head, applied to the
// library's settings and written back.
//
// Two forms live below a document's `head`; every value is the attribute `value` of an
// element `param` named by its attribute `name`:
//
//   parameter form (read and written by the two functions below)
//     sound_setting  param version (written as 1, not read)
//       japanese     param mode ("detail", "plain", "smooth"), highlight: ten split params
//       english      highlight: nine split params (no split_space)
//       math         highlight: six split params
//     Split parameters are "true" or "false"; a missing one leaves its bit of
//     ReadSeparateFlags as it is.
//
//   class form (read by COmlxSoundSetting at /OrvaneDocument/head/sound_settings)
//     japanese, english   param mode; voice (params name, speed, pitch, volume);
//                         highlight (the ten split params)
//     math                voice; params speech_mode, use_default_setting; highlight
//                         (six split params); pause: binary_operator, equals,
//                         parentheses, dots, functions, alphabets, each with params
//                         before and after
//     A flag is "true", "on", "1" or "false", "off", "0" in any case; anything else
//     keeps the flag as it was. A missing text is empty; a missing number stays -1.
//
// What the class form applies (the Japanese and math splits, the Japanese read mode, the
// pause words as the twelve category option strings) is put back when the object that
// applied it is released; the voices, the English part, the math speech mode and "use
// default setting" are kept for hosts and applied to nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

// Applies the parameter form: element is the `head` (its `sound_setting` is read) or the
// `sound_setting` itself. 1 when applied; 0 for a null or non-element argument or a
// head without `sound_setting`. Bit 26 of ReadSeparateFlags is cleared whenever a
// document is applied. DOM failures throw xml::DomError.
int OrvaneVXR_OmlxParamToSettings(const xml::Node& element);
// Writes the current splits and read mode into the element's `sound_setting` (made when
// missing, each new element followed by a line break). 1 when written; 0 for a null
// argument or when the element takes no `sound_setting`.
int OrvaneVXR_SettingsToOmlxParam(const xml::Node& element);

// A voice: a name and three numbers, -1 when not given.
class COMLXSSVOICE {
 public:
  explicit COMLXSSVOICE(const xml::Node& node = xml::Node());
  // Reads the node's child `voice`; false (everything cleared) when there is none.
  bool Initialize(const xml::Node& node);
  void Release();

  std::optional<std::u16string> name;  // none until read
  double speed = -1.0;
  double pitch = -1.0;
  double volume = -1.0;
};

// The ten highlight splits of a language, all on until read.
class COMLXSSHIGHLIGHT {
 public:
  explicit COMLXSSHIGHLIGHT(const xml::Node& node = xml::Node());
  // Reads the node's child `highlight`; false (all on) when there is none.
  bool Initialize(const xml::Node& node);
  void Release();

  bool splitComma = true;
  bool splitPeriod = true;
  bool splitItalic = true;
  bool splitBold = true;
  bool splitSpace = true;
  bool splitMultispaces = true;
  bool splitBeginParenthesis = true;
  bool splitEndParenthesis = true;
  bool splitBeforeImage = true;
  bool splitAfterImage = true;
};

// The words said before and after one operator category.
class COMLXSSPAUSE {
 public:
  explicit COMLXSSPAUSE(const xml::Node& group = xml::Node());
  // Reads the group's params `before` and `after`; false for a null group.
  bool Initialize(const xml::Node& group);
  void Release();

  std::optional<std::u16string> before;  // none until read
  std::optional<std::u16string> after;
};

// The six categories of the math pauses; all cleared on construction.
struct tagCOMLXSSPAUSES {
  COMLXSSPAUSE binaryOperator;
  COMLXSSPAUSE equals;  // relative operators
  COMLXSSPAUSE parentheses;
  COMLXSSPAUSE dots;  // points
  COMLXSSPAUSE functions;
  COMLXSSPAUSE alphabets;
};

// The Japanese or the English part.
class COMLXSSLANG {
 public:
  explicit COMLXSSLANG(const xml::Node& node = xml::Node());
  // True when the node has both a `voice` and a `highlight`.
  bool Initialize(const xml::Node& node);
  void Release();

  COMLXSSVOICE voice;
  COMLXSSHIGHLIGHT highlight;
  std::optional<std::u16string> mode;  // none until read; empty when the param is missing
};

// The math part.
class COMLXSSMATH {
 public:
  explicit COMLXSSMATH(const xml::Node& node = xml::Node());
  // True when the node has a `voice`, a `highlight` and a `pause`.
  bool Initialize(const xml::Node& node);
  // Turns the seven flags on again (the texts stay).
  void Release();

  COMLXSSVOICE voice;
  std::optional<std::u16string> speechMode;
  bool useDefaultSetting = true;
  bool splitBeforeEquation = true;
  bool splitAfterEquation = true;
  bool split2ColmnOperator = true;
  bool splitEquals = true;
  bool splitParetheses = true;
  bool splitSpace = true;
  tagCOMLXSSPAUSES pauses;
};

// A document's class-form sound settings, applied to the library while the object holds
// them. Initialize saves the category option strings, word 0 of ReadSeparateFlags and
// the read mode before it changes them; Release (and the destructor) put them back. A
// copy holds a copy of the saved settings and puts them back on its own release, so with
// several objects alive the settings left are those of the last one released.
class COmlxSoundSetting {
 public:
  COmlxSoundSetting();
  explicit COmlxSoundSetting(const xml::Document& document);
  COmlxSoundSetting(const COmlxSoundSetting&) = default;
  COmlxSoundSetting& operator=(const COmlxSoundSetting&) = default;
  ~COmlxSoundSetting();

  // Forgets (without restoring) what an earlier document changed, reads the document's
  // sound_settings and applies them. False, and nothing applied, when it has none or a
  // part is incomplete.
  bool Initialize(const xml::Document& document);
  void Release();
  // Whether settings are saved to be put back.
  bool HoldsSettings() const { return saved_.has_value(); }

  COMLXSSLANG japanese;
  COMLXSSLANG english;
  COMLXSSMATH math;

 private:
  struct SavedSettings {
    std::array<std::u16string, 12> categoryOptions;
    std::uint32_t separateFlags = 0;  // word 0 of ReadSeparateFlags
    int readMode = 1;
  };
  std::optional<SavedSettings> saved_;
};
