// A small dialog of the shape the program's dialogs take, for the dialog layer's tests: a
// title edit with size and italic controls that are enabled only while there is a title, a
// paper list whose choice is described in a static text, an orientation radio group, a
// button that asks a question in a message box, and OK and Cancel.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class QLabel;

namespace test_dialog {

enum : int {
  kTitleGroup = 1078,
  kTitle = 1010,
  kSize = 1011,
  kItalic = 1014,
  kPaper = 1005,
  kPaperInfo = 1018,
  kPortrait = 1020,
  kLandscape = 1021,
  kClearTitle = 1030,
};

struct TitleSettings {
  std::u16string title;
  int size = 4;  // index into the five size names
  bool italic = false;
  int paper = 1;  // index into the paper table
  bool landscape = false;
};

inline constexpr const char16_t* kPaperNames[] = {u"B4", u"A4", u"A5"};

class TitleDialog : public ui::Dialog {
 public:
  // Without settings the dialog ends with IDCANCEL as soon as it opens.
  explicit TitleDialog(TitleSettings* settings, QWidget* parent = nullptr);

  // How many runs have started (OnInitDialog calls).
  int InitCount() const { return initCount_; }

 protected:
  bool OnInitDialog() override;

 private:
  void ShowPaperInfo();
  void ClearTitle();
  void Accept();

  TitleSettings* settings_;
  int initCount_ = 0;
};

}  // namespace test_dialog
