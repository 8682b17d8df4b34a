// The group box style dialog (dialog 169): the line width, corner radius and line colour of the frame
// drawn round a group of lines, kept as the `groupstyle` text of the group's first line
// ("width:%s;radius:%s;color:%s;"). It starts from the last confirmed choice (the library's profile,
// section "Settings"), overridden by the keys a given style text holds; OK stores the choice again.
#pragma once

#include <string>

#include "platform/ui/DialogRs.h"

namespace group_box_style {

enum ControlId : int {
  kIdWidth = 1117,
  kIdRadius = 1118,
  kIdColor = 1119,
};

inline constexpr char16_t kSection[] = u"Settings";
inline constexpr char16_t kWidthKey[] = u"GroupBoxStrokWidth";
inline constexpr char16_t kRadiusKey[] = u"GroupBoxCornerRound";
inline constexpr char16_t kColorKey[] = u"GroupBoxStrokColor";

// The colour of an entry text: one leading "#", then one leading "x", then hexadecimal RRGGBB;
// false when no digit is read.
bool ParseEntryColor(std::string_view text, unsigned* rgb);

}  // namespace group_box_style

class CGroupBoxStyleDialog : public CDialogRs {
 public:
  // style: the group's current style text, or null for a new group.
  explicit CGroupBoxStyleDialog(QWidget* parent = nullptr, const char* style = nullptr);

  // What the controls show after IDOK; at first the starting choice.
  const std::string& Width() const { return width_; }
  const std::string& Radius() const { return radius_; }
  const std::string& Color() const { return color_; }
  // The style text of the choice: "width:%s;radius:%s;color:%s;".
  std::string StyleText() const;

 protected:
  bool OnInitDialog() override;

 private:
  void Confirm();

  std::string width_;
  std::string radius_;
  std::string color_;
};

// Runs the dialog over owner from style (null: the stored choice); the new style text on OK, empty on
// Cancel.
std::string AskGroupBoxStyle(HWND owner, const char* style);
