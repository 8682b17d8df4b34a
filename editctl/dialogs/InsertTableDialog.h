// The new-table dialog (dialog 3500): rows, columns, header rows and header columns of a
// new table and the header's background colour. Its two insert buttons also choose the
// kind of table the control inserts: 1079 a table for the table editor (array-table
// mode off), 3 a table edited in the line (mode on).
//
// The values live in section "Settings" of the library's own profile and are written
// only by an insert button. The header counts stay below the row and column counts.
// Rows and columns are limited to the largest table the control builds and edits
// (kMaxTableRows x kMaxTableColumns): a larger count is refused with a message and the
// dialog stays open, since a table of millions of cells would stall the control.
#pragma once

#include <cstdint>

#include "platform/ui/DialogRs.h"

namespace insert_table {

enum ControlId : int {
  kIdRowsSpin = 1000,
  kIdColumnsSpin = 1001,
  kIdRows = 1002,
  kIdColumns = 1003,
  kIdInsertForEditor = 1079,
  kIdInsertInLine = 3,
  kIdHeaderRowsLabel = 3601,
  kIdHeaderRows = 3602,
  kIdHeaderRowsSpin = 3603,
  kIdHeaderColumnsLabel = 3604,
  kIdHeaderColumns = 3605,
  kIdHeaderColumnsSpin = 3606,
  kIdUseBackground = 3607,
  kIdColorGroup = 3608,
  kIdColorSample = 3609,
  kIdChooseColor = 3610,
  kIdUseHalftone = 3611,
};

inline constexpr char16_t kSection[] = u"Settings";
inline constexpr char16_t kColumnsKey[] = u"TableCreateCols";
inline constexpr char16_t kRowsKey[] = u"TableCreateRows";
inline constexpr char16_t kHeaderColumnsKey[] = u"TableCreateHeaderCols";
inline constexpr char16_t kHeaderRowsKey[] = u"TableCreateHeaderRows";
inline constexpr char16_t kUseBackgroundKey[] = u"TableCreateHeaderUseBackground";
inline constexpr char16_t kUseHalftoneKey[] = u"TableCreateHeaderUseHalftone";
inline constexpr char16_t kColorKey[] = u"TableCreateHeaderBackgroundColor";
inline constexpr std::uint32_t kDefaultColor = 0xAADDFF;  // red 170, green 221, blue 255

}  // namespace insert_table

class CInsertTableDialog : public CDialogRs {
 public:
  explicit CInsertTableDialog(QWidget* parent = nullptr);

  // What the dialog ended with (IDOK); before that, the stored values.
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int HeaderRows() const { return headerRows_; }
  int HeaderColumns() const { return headerColumns_; }
  bool UseBackground() const { return useBackground_; }
  bool UseHalftone() const { return useHalftone_; }
  std::uint32_t BackgroundColor() const { return color_; }  // 0xRRGGBB

 protected:
  bool OnInitDialog() override;

 private:
  void HeaderCheck();
  void ReadControls();
  void Insert(bool inLine);
  void ChooseColor();
  int CountIn(int id) const;  // rows or columns as typed; 1 for a missing or zero value
  bool HeadersOn() const;

  int rows_;
  int columns_;
  int headerRows_;
  int headerColumns_;
  bool useBackground_;
  bool useHalftone_;
  std::uint32_t color_;
  bool initialised_ = false;
  bool checking_ = false;  // the header check changes edits, which report changes again
};
