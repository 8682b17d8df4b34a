// The anchor and link setting dialog (dialog 1900): the item ID of an anchor (the name
// other links jump to) and, in link mode, where it links to: an item of the document, a
// web address, a mail address, or nowhere.
//
// The dialog changes no document. It hands back the three values the anchor gets and,
// after Mutual Link, which target's href is to become the new item ID, so the command can
// make both changes as one undo step.
//
// What must stay true:
//  - an item ID already held by another anchor of the document, or one that breaks the
//    ID rule (an ASCII letter, then letters, digits, "_" or "-"), is refused with the
//    field focused, and the dialog stays open;
//  - "Show" and "Mail Test" hand the desktop only http, https and mailto links; the mail
//    subject is percent-encoded in the link and decoded when an existing link is shown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ui/DialogRs.h"
#include "platform/win/types.h"

namespace anchor_setting {

enum ControlId : int {
  kIdItemId = 1902,
  kIdSelectTarget = 1904,
  kIdSetId = 1905,
  kIdHelp = 1911,
  kIdTargets = 1922,
  kIdUrl = 1932,
  kIdShow = 1933,
  kIdMutual = 1940,
  kIdMailAddress = 1942,
  kIdMailSubject = 1944,
  kIdMailTest = 1945,
  // The four link kinds, in the order of the kind names below.
  kIdKindDocument = 1960,
  kIdKindUrl = 1961,
  kIdKindMail = 1962,
  kIdKindNone = 1963,
};

// The link kinds in control order; link_type is "URL" or "Mail", empty for the others.
enum class LinkKind : int { Document, Url, Mail, None };

// An anchor of the document with an id, offered as a target.
struct Target {
  std::u16string id;
  std::u16string href;
};

// An anchor's values as the document stores them.
struct AnchorValues {
  std::u16string id;
  std::u16string href;
  std::u16string linkType;
};

// The kind an anchor opens with: an href with "mailto:" is a mail, one with a colon a
// URL, one without a document link; without an href, no link when it has an id (or the
// dialog only sets an id), else a document link.
LinkKind InitialKind(const AnchorValues& current, bool anchorMode);
// The ID rule: not empty, an ASCII letter first, then ASCII letters, digits, "_" and "-".
bool IsValidItemId(std::u16string_view id);
// "mailto:" + address, with "?subject=" and the percent-encoded subject when there is one.
std::u16string MailLink(std::u16string_view address, std::u16string_view subject);

}  // namespace anchor_setting

class CAnchorSettingDialog : public CDialogRs {
 public:
  // current: the anchor's values (empty for a new one); targets: every other anchor of
  // the document with an id; anchorMode: only the item ID is set.
  CAnchorSettingDialog(QWidget* parent, anchor_setting::AnchorValues current,
                       std::vector<anchor_setting::Target> targets, bool anchorMode);
  // Once run, remembers the address typed on the URL or mail page at the front of its
  // history (Settings\AnchorSetting\URL or \Mail in the library's profile).
  ~CAnchorSettingDialog() override;

  // After IDOK: the values for the anchor, and the target Mutual Link chose (-1 when none).
  const anchor_setting::AnchorValues& Result() const { return result_; }
  int MutualTarget() const { return mutualTarget_; }

 protected:
  bool OnInitDialog() override;

 private:
  void ShowKind(anchor_setting::LinkKind kind);
  anchor_setting::LinkKind Kind() const;
  void Finish(bool mutual);
  bool Refuse(int focus, int text);
  void OpenLink(const std::u16string& link);

  anchor_setting::AnchorValues current_;
  anchor_setting::AnchorValues result_;
  std::vector<anchor_setting::Target> targets_;
  bool anchorMode_;
  int mutualTarget_ = -1;
  std::array<std::vector<QWidget*>, 4> pages_;  // each link kind's controls with their labels
};

// Runs the dialog over owner: true with the results on OK.
bool RunAnchorSettingDialog(HWND owner, const anchor_setting::AnchorValues& current,
                            const std::vector<anchor_setting::Target>& targets, bool anchorMode,
                            anchor_setting::AnchorValues* result, int* mutualTarget);
