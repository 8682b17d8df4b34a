// The about box (dialog 100, CAboutDlg): the program's name, its version, the markup
// version documents are written in, the rights holders with the licences of the
// libraries the program links, and a link to the maker's web site.
//
// Its hidden switch of the markup version: a double click in the box with Ctrl held turns
// 2.6 into 2.5 and anything else into 2.6; the box's context menu (where the window's
// system menu held it) offers "Oml Version" with "Version 2.5" and "Version 2.6". A new
// version is made current in the edit-control library, stored as the "Oml Version"
// setting and shown and said at once. A double click with Shift alone would show the
// utility library's module window, a library this system does not have: nothing happens.
#pragma once

#include <string>

#include "platform/profile/AppProfile.h"
#include "platform/ui/Dialog.h"

class QMenu;
namespace ui {
class HyperLinkControl;
}

namespace app {

inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int kAboutTemplate = 100;
inline constexpr int kAboutVersionText = 9000;
inline constexpr int kAboutIcon = 1212;
inline constexpr int kAboutNotice = 1211;
inline constexpr int kAboutLink = 1205;
inline constexpr int kAboutName = 1210;  // the centred name (a static of the box)
// The system commands of the version submenu: 5488-5503 choose 2.5, 5504-5519 choose 2.6.
inline constexpr int ID_OML_VERSION_25 = 5488;
inline constexpr int ID_OML_VERSION_26 = 5504;

// The program's version (the build's project version) as the version block gave it.
std::u16string ProgramFileVersion();
std::u16string ProgramProductVersion();
// "Version %s\n(Build %s)\n%s": file version, product version and "OML Version 2.4",
// "2.5" or "2.6" for the markup version 240, 250 or 260 (empty for any other).
std::u16string AboutVersionText(int omlVersion);
// The rights holders and the licences of the libraries the program links, in the language.
std::u16string AboutNoticeText(bool japanese);
// The maker's web address the link opens.
inline constexpr char16_t kMakerAddress[] = u"https://www.brisvale.example/sayvane/";

}  // namespace app

class CAboutDlg : public ui::Dialog {
 public:
  CAboutDlg(QWidget* owner, profile::AppProfile& settings, bool japanese);

  // A system command of the version submenu (5488-5519); false for any other.
  bool OnSysCommand(int id);
  // The double click in the box with the modifiers held (Qt::KeyboardModifiers bits).
  void OnDoubleClick(unsigned qtModifiers);
  // The version submenu as it shows now (its items checked for the current version).
  QMenu* VersionMenu();

 protected:
  bool OnInitDialog() override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ChooseVersion(int version);
  void ShowVersionText();

  profile::AppProfile& settings_;
  bool japanese_;
  QMenu* versionMenu_ = nullptr;
};
