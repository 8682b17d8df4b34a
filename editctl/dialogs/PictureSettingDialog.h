// The picture settings dialog (dialog 114): the placement of the picture in its line,
// its display size in a chosen unit with a fixed aspect ratio, its title and alternative
// text, and its reading, edited as a small document in an embedded edit control whose
// spoken form can be tried. A button replaces the picture by another file.
//
// The dialog edits the node's own picture: "画像の変更" changes it at once (the change is
// seen behind the dialog) and Cancel puts back the copy taken when the dialog was built.
// OK writes the size, texts, reading and alignment into the picture.
//
// Sizes are held as up-down positions in hundredths of the chosen unit. The fields show
// exactly the position that OK applies, and a fixed ratio computes the partner from that
// same exact value. A picture without a known original size keeps its partner size.
//
// Japanese user interface: the resizable Japanese form; otherwise the fixed English
// form, which has no reading editor.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/DialogRs.h"
#include "platform/win/UiText.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

class CCharNode;
class CPictureData;
class ReadingEditorHost;
class QSpinBox;
namespace win {
class QtWindowHost;
}

namespace picture_setting {

enum ControlId : int {
  kIdPlacementGroup = 1130,
  kIdSizeGroup = 1131,
  kIdTextGroup = 1132,
  kIdPlacementList = 1140,
  kIdWidth = 1147,
  kIdWidthUpDown = 1148,
  kIdHeight = 1149,
  kIdHeightUpDown = 1150,
  kIdUnit = 1151,
  kIdFixedRatio = 1156,
  kIdAltText = 1157,
  kIdTitle = 1158,
  kIdReadText = 1159,
  kIdReadingEditor = 1160,
  kIdVoiceLabel = 1162,
  kIdChangePicture = 1163,
  kIdReadTest = 1164,
  kIdTextMode = 1165,
  kIdMathMode = 1166,
  kIdChemMode = 1167,
  kIdVoice = 4105,
};

// Item data of the placements; minus kPlacementTop it is the picture's alignment.
inline constexpr int kPlacementTop = 1141;
inline constexpr int kPlacementMiddle = 1142;
inline constexpr int kPlacementBottom = 1143;
inline constexpr int kPlacementLeft = 1144;
inline constexpr int kPlacementRight = 1145;

enum SizeUnitKey : int { kUnitPoint = 0, kUnitMillimetre = 1, kUnitInch = 2, kUnitPixel = 3 };

struct SizeUnit {
  UiText name;
  const char16_t* suffix;
  int decimals;
  double unitsPerInch;
  int low, high;  // up-down range, hundredths of the unit
};
// The unit of a key (an unknown key: millimetres).
const SizeUnit& UnitOfKey(int key);
// Position / 100 with the unit's decimals and suffix ("52.83mm"), in the C locale.
std::u16string FormatSizePosition(int position, int unitKey);

}  // namespace picture_setting

class CPictureSettingDlg : public CDialogRs {
 public:
  // parent: the control's window (owner); picture: the node's own picture, edited in
  // place; owner: the node that owns the picture node's sequence (unused).
  CPictureSettingDlg(HWND parent, CPictureData* picture, CCharNode* owner);
  ~CPictureSettingDlg() override;

  bool IsJapaneseForm() const { return japanese_; }
  int UnitKey() const { return unitKey_; }
  // The reading editor's window (null in the English form).
  HWND ReadingEditor() const { return editor_; }

  // What the reading editor reports to its parent window.
  void OnEditorCommand(int code);

 protected:
  bool OnInitDialog() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void CreateReadingEditor();
  void FillPlacements();
  void LoadReading();
  void SetPositions(int width, int height);
  void NewPosition(bool width, int position);
  void CommitSizeEdit(bool width);
  void ChangeUnit();
  void ChooseMode(int id);
  void ModeChangedByEditor();
  void ReadingChanged();
  void SpeakReading();
  void ChangePicture();
  void OnOK();
  void OnCancel();
  void Changed();
  bool SizeEditHasFocus() const;
  QSpinBox* UpDown(bool width) const;

  HWND parent_;
  CPictureData* picture_;
  std::unique_ptr<CPictureData> original_;  // for Cancel
  bool japanese_;
  int unitKey_ = picture_setting::kUnitMillimetre;
  std::u16string alt_, title_, readText_;
  bool settingModes_ = false;  // the dialog itself switches the editor's mode
  bool filling_ = false;       // the dialog fills its controls: nothing counts as a change
  bool readingEdited_ = false; // the reading editor reported a change
  bool changed_ = false;
  std::unique_ptr<ReadingEditorHost> reading_;  // the reading editor and its window
  HWND editor_ = nullptr;  // the reading editor (OrvaneMathEditorControl)
  win::QtWindowHost* host_ = nullptr;
};

// Runs the dialog modally for the picture; true when it ended with OK.
bool ShowPictureSettingDialog(HWND parent, CPictureData* picture, CCharNode* owner);

// The reading editor's first line as a `p` element (p) and as its reading text (text);
// true when anything was produced. The speech library's separate-mode words are off
// while the reading is made and come back on every way out.
bool ReadEditorToMarkup(HWND editor, xml::Node* p, std::u16string* text);

// A new reading document whose body holds one `p` with the text; false for an empty text
// or when no document can be made.
bool TextToReadingDocument(std::u16string_view text, xml::Document* document);
