/*
 * Puts a document's own sound settings in force, trying the class form first and the parameter
 * form second, and takes them back on Restore, which also runs before each attempt so that saved_
 * holds the user's values, not an earlier document's.
 */
#include "app/DocumentSoundSettings.h"

#include "speech/SpeechLibrary.h"

namespace app {

bool DocumentSoundSettings::Apply(const xml::Document& document) {
  Restore();
  if (document.isNull()) return false;
  try {
    if (classForm_.Initialize(document)) return true;
    const xml::Node head = document.selectSingleNode(u"/OrvaneDocument/head");
    if (head.isNull() || head.selectSingleNode(u"sound_setting").isNull()) return false;
    const std::uint32_t* flags = OrvaneVXR_GetReadSeparateMode();
    // Read before the call below overwrites them, and kept only once it succeeds.
    Saved saved{flags != nullptr ? flags[0] : 0u, OrvaneVXR_GetReadMode()};
    if (OrvaneVXR_OmlxParamToSettings(head) == 0) return false;
    saved_ = saved;
    return true;
  } catch (const xml::DomError&) {
    // A head the library cannot read is a document without settings of its own.
    Restore();
    return false;
  }
}

void DocumentSoundSettings::Restore() {
  classForm_.Release();
  if (!saved_.has_value()) return;
  OrvaneVXR_SetReadSeparateMode(saved_->separateFlags);
  OrvaneVXR_SetReadMode(saved_->readMode, 0);
  saved_.reset();
}

}  // namespace app
