// The sound settings a document carries in its head, applied while it is open.
//
// A document may carry either form the speech library reads (the class form
// `sound_settings` or the parameter form `sound_setting`). While the document is open its
// read mode, highlight splits and pause words are in force; when it is closed or replaced
// the user's own settings come back, so that one document's choices never leak into the
// next document or into the settings the speech library writes at its end.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/xml/Document.h"
#include "speech/SoundSettings.h"

namespace app {

class DocumentSoundSettings {
 public:
  DocumentSoundSettings() = default;
  DocumentSoundSettings(const DocumentSoundSettings&) = delete;
  DocumentSoundSettings& operator=(const DocumentSoundSettings&) = delete;
  ~DocumentSoundSettings() { Restore(); }

  // Restores what an earlier document applied, then applies this one's settings. True
  // when the document carried settings that were applied.
  bool Apply(const xml::Document& document);
  // Puts the user's settings back; nothing when nothing is applied.
  void Restore();
  bool Applied() const { return classForm_.HoldsSettings() || saved_.has_value(); }

 private:
  struct Saved {
    std::uint32_t separateFlags = 0;
    int readMode = 1;
  };
  COmlxSoundSetting classForm_;
  std::optional<Saved> saved_;  // what the parameter form replaced
};

}  // namespace app
