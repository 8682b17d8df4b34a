// The borders and text position page of the cell settings dialog (page 132). The caller
// presets the fields before the dialog runs and reads them after OK; the page only collects.
//
// Line kinds are the model's (0 solid to 4 dash-dot-dot, 5 none) plus 6 (mixed: the selected
// cells differ) and -1 (not applicable: that side's button is disabled). A side button takes
// the current kind of the line kind list, or none when it already has it. Alignment flags are
// the model's: horizontal 1 left, 2 centre, 4 right; vertical 16 top, 32 middle, 64 bottom.
//
// The side buttons, the line kind list and the previews are drawn here; each side button's
// accessible name says its side and its kind ("Top border: dashed"), in the interface language.
#pragma once

#include <array>
#include <string>

#include "editctl/tables/TableModel.h"
#include "platform/ui/Dialog.h"

namespace cell_format {

enum ControlId : int {
  kIdLeftAlign = 1008,
  kIdCentreAlign = 1009,
  kIdRightAlign = 1010,
  kIdTopAlign = 1011,
  kIdMiddleAlign = 1012,
  kIdBottomAlign = 1013,
  kIdLineKind = 1014,
  kIdTopSide = 1064,
  kIdInnerHorzSide = 1065,
  kIdBottomSide = 1066,
  kIdLeftSide = 1067,
  kIdRightSide = 1068,
  kIdInnerVertSide = 1069,
};

// The sides, in the order of the kind and colour fields.
enum Side : int { kLeft, kTop, kRight, kBottom, kInnerHorz, kInnerVert, kSideCount };

inline constexpr int kKindNone = 5;
inline constexpr int kKindMixed = 6;
inline constexpr int kKindNotApplicable = -1;
inline constexpr int kLineKindCount = 6;  // the list's entries: 0 to 5

// The button id of a side.
int SideButton(Side side);
// The alignment flags of the position indices (-1: none) and back.
int AlignmentOf(int horizontalIndex, int verticalIndex);
int HorizontalIndexOf(int alignment);
int VerticalIndexOf(int alignment);

}  // namespace cell_format

class CCellFormatSettingDlg : public ui::Dialog {
 public:
  explicit CCellFormatSettingDlg(QWidget* parent = nullptr);

  std::array<int, cell_format::kSideCount> kinds{5, 5, 5, 5, 6, 6};
  std::array<ColorRef, cell_format::kSideCount> colors;  // the window-text colour at first
  ColorRef chosenColor;
  bool colorChosen = false;  // the colour button is hidden, so this stays false from the page
  int currentKind = cell_format::kKindNone;
  int alignment = 0;         // preset by the caller
  int horizontalIndex = -1;  // 0 left, 1 centre, 2 right
  int verticalIndex = -1;    // 0 top, 1 middle, 2 bottom

  // The results: the alignment flags of the indices, and the outer sides' kinds and colours
  // (the inner kinds are kinds[kInnerHorz] and kinds[kInnerVert]).
  int ResultAlignment() const { return cell_format::AlignmentOf(horizontalIndex, verticalIndex); }
  CellBorders ResultBorders() const;

  // What a click on the side's button does.
  void ClickSide(cell_format::Side side);
  // The accessible name of a side's button in the interface language.
  std::u16string SideName(cell_format::Side side) const;

 protected:
  bool OnInitDialog() override;

 private:
  void RefreshSides();
  void RepaintPreviews();

  QWidget* bordersPreview_ = nullptr;
  QWidget* positionPreview_ = nullptr;
};
