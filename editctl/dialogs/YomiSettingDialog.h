// The reading dialog (dialog 148) and what it shares with the ruby dialog: the
// characters the annotation is for, shown as text a screen reader reads; the text typed
// (the reading the speech engine says instead, or the ruby); and the buttons that put
// it on the target (Apply, Enter), on the target and then find the next place with the
// same characters (Apply and Next), only find it (Find Next), put it on every such place
// of the document (Apply All), or close without a change (Cancel, Escape).
//
// The dialog changes no document: its owner does, through AnnotationActions, and
// answers what each step did. Apply All ends with a message of how many places changed.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/DialogRs.h"

class QGridLayout;

namespace annotation_setting {

enum ControlId : int {
  kIdTextLabel = 1170,
  kIdText = 1171,
  kIdCharactersLabel = 1079,
  kIdCharacters = 1080,
  kIdStatus = 1001,
  kIdApply = 1077,
  kIdApplyNext = 1076,
  kIdFindNext = 1075,
  kIdApplyAll = 3,
};

// What the buttons do to the document. apply: false when nothing could be done (the
// dialog stays open); findNext: false when no further place holds the characters (the
// dialog closes); applyAll: the number of places changed. The text is the one typed.
struct AnnotationActions {
  std::function<bool(const std::u16string& text)> apply;
  std::function<bool()> findNext;
  std::function<int(const std::u16string& text)> applyAll;
};

}  // namespace annotation_setting

// The part the reading and ruby dialogs share.
class CAnnotationSettingDialog : public CDialogRs {
 public:
  // After IDOK: the text typed.
  const std::u16string& Text() const { return text_; }
  void SetActions(annotation_setting::AnnotationActions actions) { actions_ = std::move(actions); }

 protected:
  // textLabel: the label of the typed text; the caption and the Apply All messages
  // (nothingChanged, changed with %d) are the dialog's own.
  struct Texts {
    std::u16string caption, textLabel, nothingChanged, changed;
  };
  CAnnotationSettingDialog(int templateId, const Texts& texts, std::u16string characters, std::u16string text,
                           QWidget* parent);
  bool OnInitDialog() override;
  // The grid of labelled fields, for a dialog's own rows after the shared ones.
  QGridLayout* Fields() const { return fields_; }

 private:
  void ApplyAndNext();
  void FindNext();
  void ApplyAll();
  void Status(std::u16string_view text);

  Texts texts_;
  std::u16string characters_;
  std::u16string text_;
  annotation_setting::AnnotationActions actions_;
  QGridLayout* fields_ = nullptr;
};

class CYomiSettingDialog : public CAnnotationSettingDialog {
 public:
  // characters: the text the reading is for, as shown; reading: the one it has now;
  // accent: its accent control, kept as it is.
  CYomiSettingDialog(std::u16string characters, std::u16string reading, QWidget* parent = nullptr, bool accent = true);

  const std::u16string& Reading() const { return Text(); }
  bool Accent() const;
};

namespace yomi_setting {
using namespace annotation_setting;
constexpr int kIdReadingLabel = kIdTextLabel;
constexpr int kIdReading = kIdText;
constexpr int kIdAccent = 1088;
}  // namespace yomi_setting
