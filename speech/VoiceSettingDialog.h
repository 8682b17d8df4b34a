// The voice settings dialog: whether text and mathematics are spoken at different
// pitches of the screen reader's voice, and the two pitches (1 to 9). Its values are the
// speech output's ChangeTextMath, Pitch1 (text) and Pitch2 (mathematics).
//
// Nothing is applied or written until OK has found both pitches valid: a pitch outside
// 1 to 9 (or no number) is refused with a message and the dialog stays open with the
// library's voice as it was. OK applies the values and writes them to the library's
// settings ([Parlora] ChangeTextMath, Pitch1, Pitch2), which the library's start reads
// back, so a confirmed choice outlives a restart. Test speaks a sample at the dialog's
// values and puts the library's own back; Cancel changes nothing.
#pragma once

#include "platform/ui/Dialog.h"

namespace voice_setting {

enum ControlId : int {
  kIdChangeTextMath = 4015,  // check box
  kIdTextSpin = 4019,
  kIdMathSpin = 4020,
  kIdGroup = 4021,
  kIdTest = 4030,
  kIdTextLabel = 4040,
  kIdMathLabel = 4041,
  kIdTextPitch = 4300,
  kIdMathPitch = 4301,
};

inline constexpr int kLowestPitch = 1;
inline constexpr int kHighestPitch = 9;

// The settings section and keys of the voice values.
inline constexpr char16_t kSection[] = u"Parlora";
inline constexpr char16_t kChangeTextMathKey[] = u"ChangeTextMath";
inline constexpr char16_t kPitch1Key[] = u"Pitch1";
inline constexpr char16_t kPitch2Key[] = u"Pitch2";

// Sets ChangeTextMath, Pitch1 and Pitch2 from the library's settings: off, 0 and 0 when
// missing; a stored pitch outside 1 to 9 counts as missing (0: the voice's own pitch).
void ReadVoiceSettings();
// Writes the three values to the library's settings.
void WriteVoiceSettings();

}  // namespace voice_setting

class CParloraSetting : public ui::Dialog {
 public:
  explicit CParloraSetting(QWidget* parent = nullptr);

  bool ChangeTextMathChecked() const { return check_; }
  int TextPitch() const { return textPitch_; }
  int MathPitch() const { return mathPitch_; }

 protected:
  bool OnInitDialog() override;

 private:
  void BuildControls();
  // Enables the group, the labels, the edits and the arrows by the check box value.
  void EnablePitchControls();
  // Reads the check box and both pitches; false (after telling the user, with the focus
  // on the wrong pitch) when a pitch is not a number from 1 to 9: the members then stay.
  bool TakeValues();
  void OnCheck();
  void OnTest();
  void OnOK();

  bool check_ = false;
  int textPitch_ = 0;
  int mathPitch_ = 0;
};
